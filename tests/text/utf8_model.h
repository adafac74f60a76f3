// A plain model of UTF-8 reading, written from its rules character by
// character with utf8proc asked directly: what read_token must give from any
// position of a document read as UTF-8. Shared by the model test and the fuzz
// target of UTF-8 reading.
#pragma once
#include <cstdint>
#include <string>

struct Utf8ModelRead {
    bool found = false;
    std::string text, norm;
    int64_t start = 0, end = 0, after = 0;
    int consumed = 0;
    int syllables = 1;
    bool sentence_end = false;
};

// The word that read_token gives from position here of doc, read as UTF-8.
Utf8ModelRead utf8_model_read(const std::string& doc, int64_t here, bool strict);
// Whether the bytes are valid UTF-8 as a whole.
bool utf8_model_valid(const std::string& bytes);
