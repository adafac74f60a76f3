// The documents the editor has open: the text it sent, edits applied to it, its
// diagnostics, and the rules ignored in it. Memory is that of the open documents
// (and one small record for each document in which a rule was ignored).
#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/document_check.h"
#include "lsp/text_positions.h"

struct OpenDocument {
    std::string uri;
    std::string path;  // the file of a file: URI, else empty
    std::string language_id;
    std::string text;
    int64_t version;
    LineIndex lines;
    IgnoredRules ignored;
    bool checked;  // found belongs to the text as it is now
    std::vector<FoundProblem> found;
};

using OpenDocuments = std::map<std::string, OpenDocument>;

// The path of a file: URI, its %XX escapes decoded; empty for any other URI.
std::string path_of_uri(const std::string& uri);

OpenDocument new_document(const std::string& uri, const std::string& language_id, std::string text,
                          int64_t version);
// Apply one entry of didChange's contentChanges: a range and its new text, or
// (without a range) the whole text. False when the entry is not of that form.
bool apply_text_change(OpenDocument& document, const nlohmann::json& change);
