// The JSON of what the server sends: the answers to requests, its errors, the
// capabilities, the diagnostics of a document, its code actions and its summary.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/open_documents.h"

// The protocol's error codes.
constexpr int ERROR_PARSE = -32700;
constexpr int ERROR_INVALID_REQUEST = -32600;
constexpr int ERROR_METHOD_NOT_FOUND = -32601;
constexpr int ERROR_INVALID_PARAMS = -32602;
constexpr int ERROR_INTERNAL = -32603;
constexpr int ERROR_SERVER_NOT_INITIALIZED = -32002;
constexpr int ERROR_REQUEST_CANCELLED = -32800;

nlohmann::json result_message(const nlohmann::json& id, nlohmann::json result);
nlohmann::json error_message(const nlohmann::json& id, int code, const std::string& text);
nlohmann::json notification_message(const char* method, nlohmann::json params);

// The answer to initialize.
nlohmann::json initialize_result();
// The publishDiagnostics notification of the document's problems, as its text.
std::string diagnostics_notification(const OpenDocument& document);
// The code actions of the problems that touch the bytes from start to end.
nlohmann::json code_actions(const OpenDocument& document, ProblemSpan bytes);
// The summary of the document checked last: its text and its figures.
nlohmann::json summary_result();

// The commands of workspace/executeCommand.
constexpr const char* COMMAND_SUMMARY = "tavrel.summary";
constexpr const char* COMMAND_IGNORE = "tavrel.ignore";
