// The one Settings record, the program's directory, and the accessors and
// setters through which every other part of the program reads and changes them.
#include "config/settings.h"

Settings settings;
char program_dir[PATH_CAPACITY] = "";

void reset_settings() { settings = Settings{}; }

void set_reporting_level(int n)
{
    if (n < 0)
        n = 0;
    if (n > 9)
        n = 9;
    settings.REPORTING_LEVEL = static_cast<int16_t>(n);
}

void set_target_reader_level(double x)
{
    // A NaN compares false both ways; it must not survive as the target.
    if (!(x >= 1.0))
        x = 1.0;
    if (x > 20.0)
        x = 20.0;
    settings.TARGET_READER_LEVEL = static_cast<float>(x);
}

uint16_t reporting_level() { return static_cast<uint16_t>(settings.REPORTING_LEVEL); }
int spelling_preference() { return settings.SPELLING_PREFERENCE; }
uint16_t word_usage_severity() { return static_cast<uint16_t>(settings.WORD_USAGE_SEVERITY); }
uint16_t punctuation_severity() { return static_cast<uint16_t>(settings.PUNCTUATION_SEVERITY); }
uint16_t spelling_severity() { return static_cast<uint16_t>(settings.SPELLING_SEVERITY); }
uint16_t preposition_limit() { return static_cast<uint16_t>(settings.PREPOSITION_LIMIT); }
bool strict_words() { return settings.STRICT_WORDS != 0; }
float target_reader_level() { return settings.TARGET_READER_LEVEL; }
int active_voice_limit() { return settings.ACTIVE_VOICE_LIMIT; }
float active_voice_weight() { return settings.ACTIVE_VOICE_WEIGHT; }
float word_economy_weight() { return settings.WORD_ECONOMY_WEIGHT; }
float readability_weight() { return settings.READABILITY_WEIGHT; }
float diction_weight() { return settings.DICTION_WEIGHT; }

// Colour numbers are handed on as read; the console keeps the bits it can show.
ColorPair context_colors() { return {settings.CONTEXT_FG_COLOR, settings.CONTEXT_BG_COLOR}; }
ColorPair problem_colors() { return {settings.PROBLEM_FG_COLOR, settings.PROBLEM_BG_COLOR}; }
ColorPair progress_colors() { return {settings.PROGRESS_FG_COLOR, settings.PROGRESS_BG_COLOR}; }
ColorPair fkey_colors() { return {settings.FKEY_FG_COLOR, settings.FKEY_BG_COLOR}; }
ColorPair alert_colors() { return {settings.ALERT_FG_COLOR, settings.ALERT_BG_COLOR}; }

const char* filename_pattern() { return settings.FILENAME_PATTERN; }
const char* printer_target() { return settings.PRINTER; }
int encoding() { return settings.ENCODING; }
