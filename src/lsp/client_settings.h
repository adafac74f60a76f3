// The settings of a document checked for an editor: the configuration of the
// program, then what the client sent in its "tavrel" section (initialization
// options, workspace/didChangeConfiguration) on top.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "config/settings.h"
#include "markup/markup_map.h"

// What the client set; a value below 0 was not set.
struct ClientSettings {
    int reporting_level = -1;    // "reportingLevel": 0-9
    double target_level = -1.0;  // "targetReaderLevel": 1.0-20.0
    int spelling = -1;           // "spelling": "american" 0, "british" 1
    int markup = -1;             // "markup": "plaintext", "markdown", "html" (else by the document)
};

// Take the values of a "tavrel" section (an object); values of the wrong type
// or unknown words are passed over, and the rest keep what they had.
void read_client_settings(const nlohmann::json& section, ClientSettings& client);

// Make the settings in force those of the document at path (a file path, or
// empty for a document that is no file): the configuration's, its folder's
// .tavrel.inf, then the client's.
void apply_document_settings(const std::string& path, const ClientSettings& client);

// The markup of a document: the client's setting, else its language id
// ("markdown", "html", "plaintext"), else the MARKUP setting and its file name.
MarkupKind document_markup(const ClientSettings& client, const std::string& language_id,
                           const std::string& path);
