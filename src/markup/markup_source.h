// A markup document as the reader gets it: read whole into memory, its map
// found by the parser of its kind, and every byte that is not prose turned into
// a blank (line ends kept), so that offsets, lines and columns stay the file's.
// The ends of blocks become the reader's sentence breaks.
#pragma once
#include <cstdint>
#include <vector>

#include "markup/markup_map.h"

struct MarkupDocument {
    std::vector<unsigned char> bytes;  // the document as read, then its prose
    bool read_failed;                  // a read error ended the bytes early
    MarkupMap map;
    std::vector<int64_t> breaks;  // just after the last character of each block's prose
    std::vector<int64_t> hidden;  // where markup with a letter or digit begins between prose
};

extern MarkupDocument markup_document;

// Turn the document of kind in bytes into its prose, in place: the map is found,
// the turning off by comments applied, the character references given their
// reading, and breaks filled from the block ends.
// hidden gets where each stretch of markup that holds a letter or digit begins.
void make_prose(MarkupKind kind, unsigned char* bytes, int64_t length, MarkupMap& map,
                std::vector<int64_t>& breaks, std::vector<int64_t>& hidden);

// Read the file at path whole and open its prose for the reader as the document
// path (kind is Markdown or HTML): true when it cannot be opened. A read error
// keeps the bytes before it, and the reader meets the error there.
bool open_markup_file(const char* path, MarkupKind kind);
// The same for what can be read from fd up to its end (standard input, a pipe
// included) under name; input_failed tells a read error that cut it short.
void open_markup_stream(const char* name, int fd, MarkupKind kind, bool& input_failed);
// The same for length bytes in memory (copied).
void open_markup_memory(const char* name, const unsigned char* bytes, int64_t length,
                        MarkupKind kind);
// The sentence breaks of the open markup document (none after release).
const std::vector<int64_t>& markup_breaks();
// Where its markup that stands for words begins.
const std::vector<int64_t>& markup_hidden_words();
// The memory of the markup document given back, once the reader has closed it.
void release_markup_document();
