// Reading, validating and writing the phrase file.
#pragma once
#include "config/settings.h"
#include "phrases/phrase_table.h"
#include <cstddef>
#include <cstdio>

constexpr int PHRASE_LINE_MAX = 120;
constexpr const char* TEMP_PHRASE_FILE = "tavrel.$$$";

struct PhraseFileState {
    char name[PATH_CAPACITY];          // the phrase file; completed with program_dir at load
    bool quiet;                        // keep messages for phrase_error instead of showing them
    char error[PHRASE_TEXT_CAPACITY];  // the last message, its lines joined by blanks
    const char* reason;                // why the last parse_phrase_line failed
};

extern PhraseFileState phrase_file_state;

// Set the phrase file name (the PATTERN_FILE setting).
void set_pattern_file(const char* name);
// The phrase file name, as completed by the last load.
const char* pattern_file();
// Returns 0 when the file was read, 1 when it cannot be opened or a line fails to parse.
int load_phrase_file();
// Returns 0, or 1 after showing its own message.
int parse_phrase_line(const char* line, PhraseEntry& entry);
// The phrase file being read: a block of it at a time, unscrambled in memory.
struct PhraseFileReader {
    int fd;
    std::size_t size;  // bytes in block
    std::size_t at;    // the next byte to take
    int key_position;  // the key byte the next block's first byte was scrambled with
    bool failed;       // a read failed: the file's end was not reached
    unsigned char block[65536];
};
// Takes the next line of at most 120 characters (buffer: 121 bytes) without its
// line end; false at the end of the file (or a read error), when the buffer is not
// to be used.
bool next_phrase_line(PhraseFileReader& file, char* buffer);
// Writes the scrambled line and a scrambled line end; true when the stream is in error.
bool write_phrase_line(const char* line, std::FILE* stream);
// Returns 0 on success, 1 after showing a message; the old file survives every failure.
int save_phrase_file();

// Gives the next line to write into line (size bytes); false after the last one.
using PhraseLineSource = bool (*)(void* context, char* line, std::size_t size);
// Replaces the named file by the source's lines, scrambled, through the temporary file
// beside it. Returns 0, or 1 after showing a message; the old file survives every failure.
int write_phrase_file(const char* name, PhraseLineSource source, void* context);

// While on, messages of the phrase file operations are kept for phrase_error, not shown.
void set_phrase_messages_quiet(bool quiet);
// The last message kept or shown by the phrase file operations, its lines joined.
const char* phrase_error();
// Why the last parse_phrase_line failed, in a few words (for the phrase tool).
const char* parse_failure_reason();
