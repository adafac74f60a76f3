// Every tunable value of the program with its built-in default, and the values
// kept beside them (the program's directory). Fields carry the names of their
// configuration keys.
#pragma once
#include <cstdint>

constexpr int PATH_CAPACITY = 4096;  // the system's path limit, terminator included
constexpr int PATTERN_CAPACITY = 128;

struct ColorPair {
    int fg;
    int bg;
};

struct Settings {
    int16_t REPORTING_LEVEL = 5;
    int16_t SPELLING_PREFERENCE = 0;  // 0 American preferred, 1 British preferred
    int16_t WORD_USAGE_SEVERITY = 5;
    int16_t PUNCTUATION_SEVERITY = 5;
    int16_t SPELLING_SEVERITY = 5;
    int16_t PREPOSITION_LIMIT = 3;
    int16_t ACTIVE_VOICE_LIMIT = 60;
    int16_t STRICT_WORDS = 1;
    float TARGET_READER_LEVEL = 10.0f;
    float ACTIVE_VOICE_WEIGHT = 40.0f;
    float WORD_ECONOMY_WEIGHT = 20.0f;
    float DICTION_WEIGHT = 20.0f;
    float READABILITY_WEIGHT = 10.0f;
    int16_t CONTEXT_FG_COLOR = 7;
    int16_t CONTEXT_BG_COLOR = 1;
    int16_t PROBLEM_FG_COLOR = 1;
    int16_t PROBLEM_BG_COLOR = 3;
    int16_t PROGRESS_FG_COLOR = 4;
    int16_t PROGRESS_BG_COLOR = 8;
    int16_t FKEY_FG_COLOR = 1;
    int16_t FKEY_BG_COLOR = 7;
    int16_t ALERT_FG_COLOR = 14;
    int16_t ALERT_BG_COLOR = 4;
    char FILENAME_PATTERN[PATTERN_CAPACITY] = "*.*";
    // Where printed reports go: empty for the spooler (lpr), "|command" for a
    // command, anything else a file or device to append to.
    char PRINTER[PATH_CAPACITY] = "";
    // How documents are read: by their file name's extension (AUTO), or all as
    // plain text, Markdown or HTML.
    int16_t MARKUP = 0;
    // How a document's bytes are read (ENCODING_*).
    int16_t ENCODING = 0;
};

enum : int16_t {
    // UTF-8 when the document's first 64 KiB are valid UTF-8 and hold a byte
    // from 0x80 up, else code page 437.
    ENCODING_AUTO = 0,
    // Letters of every script are letters, curly quotes, dashes, the ellipsis
    // and the no-break space count as their ASCII forms.
    ENCODING_UTF8 = 1,
    // Only ASCII letters are letters; every byte from 0x80 up separates words.
    ENCODING_CP437 = 2,
};

extern Settings settings;
// The directory of the running program, without a trailing slash.
extern char program_dir[PATH_CAPACITY];

// Every setting back to its default (start-up state; used by tests).
void reset_settings();

// The values of MARKUP.
enum MarkupSetting : int16_t {
    MARKUP_SETTING_AUTO,
    MARKUP_SETTING_TEXT,
    MARKUP_SETTING_MARKDOWN,
    MARKUP_SETTING_HTML,
};

// Command-line setters: the level clamped to 0..9, the target to 1.0..20.0.
// Each value set is also kept as chosen by the user for the rest of the run.
void set_reporting_level(int n);
void set_target_reader_level(double x);
// The MARKUP value named by text (AUTO, TEXT, MARKDOWN or HTML, in any case):
// false, with value unchanged, for any other text.
bool markup_setting_of_name(const char* text, int16_t& value);
void set_markup_setting(int16_t value);

// The levels the user chose in this run (on the command line or in the options
// dialog): they win over every configuration file, the project files included.
struct ChosenLevels {
    bool reporting;
    int16_t reporting_level;
    bool target;
    float target_level;
    bool markup;  // --markup
    int16_t markup_kind;
};
extern ChosenLevels chosen_levels;
// Put the chosen levels into the settings (after a project file was applied).
void apply_chosen_levels();

// The current values, as the configuration file, the command line and the
// options dialog left them. Colour numbers are given as read.
uint16_t reporting_level();
int spelling_preference();
uint16_t word_usage_severity();
uint16_t punctuation_severity();
uint16_t spelling_severity();
uint16_t preposition_limit();
bool strict_words();
float target_reader_level();
int active_voice_limit();
float active_voice_weight();
float word_economy_weight();
float readability_weight();
float diction_weight();
ColorPair context_colors();
ColorPair problem_colors();
ColorPair progress_colors();
ColorPair fkey_colors();
ColorPair alert_colors();
// Wildcard pattern of the file selection dialog, "*.*" by default.
const char* filename_pattern();
// The PRINTER setting: "" for lpr, "|command", or a file or device.
const char* printer_target();
// How documents are read (a MarkupSetting).
int16_t markup_setting();
// The ENCODING setting (ENCODING_AUTO, ENCODING_UTF8 or ENCODING_CP437).
int encoding();
