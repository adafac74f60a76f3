// The one Settings record, the program's directory, and the accessors and
// setters through which every other part of the program reads and changes them.
#include "config/settings.h"

#include <strings.h>

Settings settings;
char program_dir[PATH_CAPACITY] = "";

ChosenLevels chosen_levels;

void reset_settings()
{
    settings = Settings{};
    chosen_levels = ChosenLevels{};
}

void set_reporting_level(int n)
{
    if (n < 0)
        n = 0;
    if (n > 9)
        n = 9;
    settings.REPORTING_LEVEL = static_cast<int16_t>(n);
    chosen_levels.reporting = true;
    chosen_levels.reporting_level = settings.REPORTING_LEVEL;
}

void set_target_reader_level(double x)
{
    // A NaN compares false both ways; it must not survive as the target.
    if (!(x >= 1.0))
        x = 1.0;
    if (x > 20.0)
        x = 20.0;
    settings.TARGET_READER_LEVEL = static_cast<float>(x);
    chosen_levels.target = true;
    chosen_levels.target_level = settings.TARGET_READER_LEVEL;
}

void apply_chosen_levels()
{
    if (chosen_levels.reporting)
        settings.REPORTING_LEVEL = chosen_levels.reporting_level;
    if (chosen_levels.target)
        settings.TARGET_READER_LEVEL = chosen_levels.target_level;
    if (chosen_levels.markup)
        settings.MARKUP = chosen_levels.markup_kind;
}

bool markup_setting_of_name(const char* text, int16_t& value)
{
    static constexpr const char* NAMES[] = {"AUTO", "TEXT", "MARKDOWN", "HTML"};
    for (int16_t i = 0; i < 4; ++i) {
        if (strcasecmp(text, NAMES[i]) == 0) {
            value = i;
            return true;
        }
    }
    return false;
}

void set_markup_setting(int16_t value)
{
    if (value < MARKUP_SETTING_AUTO || value > MARKUP_SETTING_HTML)
        return;
    settings.MARKUP = value;
    chosen_levels.markup = true;
    chosen_levels.markup_kind = value;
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
int16_t markup_setting() { return settings.MARKUP; }
int encoding() { return settings.ENCODING; }
