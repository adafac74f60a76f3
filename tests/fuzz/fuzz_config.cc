// Fuzz target: any bytes as the configuration file in the program's directory,
// read and applied as at start-up, then the summary figures of a few fixed sets
// of counters under the settings it gave. Every setting stays in its range, and
// no summary figure is an infinity or not a number.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "check/check_driver.h"
#include "config/config_file.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "text/statistics.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace {

constexpr size_t MAX_LEN = 65536;

std::string config_path;
std::string summary;

bool collect(const char* text)
{
    summary += text;
    return true;
}

// Counters of an empty document, a sentence-less one, a common one and extremes.
constexpr CheckCounters COUNTER_SETS[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 0, 9, 1, 0, 2, 0, 1, 1},
    {480, 25, 720, 36, 7, 120, 9, 12, 9},
    {1, 1, 1, 0, 1, 1, 1, 0, 0},
    {4000000000u, 1, 4000000000u, 4000000000u, 1, 4000000000u, 4000000000u, 4000000000u,
     4000000000u},
    {3, 4000000000u, 3, 3, 4000000000u, 3, 3, 0, 0},
};

// A printed number that is not finite shows as "inf" or "nan" (any case).
bool has_non_finite(const std::string& text)
{
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        if (i > 0 && std::isalpha(static_cast<unsigned char>(text[i - 1])))
            continue;
        std::string word = text.substr(i, 3);
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool ends = i + 3 == text.size() || !std::isalpha(static_cast<unsigned char>(text[i + 3]));
        if (ends && (word == "inf" || word == "nan"))
            return true;
    }
    return false;
}

void check_lines()
{
    FUZZ_CHECK(config_line_count() >= 0 && config_line_count() <= CONFIG_LINE_MAX);
    for (int i = 0; i < config_line_count(); ++i) {
        const char* line = config_line(i);
        FUZZ_CHECK(line != nullptr);
        size_t length = strnlen(line, CONFIG_LINE_LENGTH + 1);
        FUZZ_CHECK(length >= 1 && length <= CONFIG_LINE_LENGTH);
        FUZZ_CHECK(line[0] != '#');
        FUZZ_CHECK(std::memchr(line, '\n', length) == nullptr);
    }
    FUZZ_CHECK(config_line(config_line_count()) == nullptr);
}

void check_settings()
{
    FUZZ_CHECK(settings.REPORTING_LEVEL >= 0 && settings.REPORTING_LEVEL <= 9);
    FUZZ_CHECK(settings.SPELLING_PREFERENCE == 0 || settings.SPELLING_PREFERENCE == 1);
    FUZZ_CHECK(settings.STRICT_WORDS == 0 || settings.STRICT_WORDS == 1);
    FUZZ_CHECK(settings.ENCODING >= ENCODING_AUTO && settings.ENCODING <= ENCODING_CP437);
    FUZZ_CHECK(std::isfinite(target_reader_level()));
    FUZZ_CHECK(std::isfinite(active_voice_weight()));
    FUZZ_CHECK(std::isfinite(word_economy_weight()));
    FUZZ_CHECK(std::isfinite(readability_weight()));
    FUZZ_CHECK(std::isfinite(diction_weight()));
    FUZZ_CHECK(strnlen(filename_pattern(), PATTERN_CAPACITY) < PATTERN_CAPACITY);
    FUZZ_CHECK(strnlen(printer_target(), PATH_CAPACITY) < PATH_CAPACITY);
    // Whatever the file says, the console draws only the 16 colours.
    const ColorPair pairs[] = {context_colors(), problem_colors(), progress_colors(), fkey_colors(),
                               alert_colors()};
    for (const ColorPair& pair : pairs) {
        set_colors(pair.fg, pair.bg);
        FUZZ_CHECK(screen.foreground >= 0 && screen.foreground <= 15);
        FUZZ_CHECK(screen.background >= 0 && screen.background <= 7);
    }
}

void check_summary(const CheckCounters& set)
{
    counters = set;
    float grade = reading_grade(set.words, set.sentences, set.complex_words);
    FUZZ_CHECK(std::isfinite(grade));
    int score = style_score();
    FUZZ_CHECK(score >= 0 && score <= 100);
    FUZZ_CHECK(score_band(score) != nullptr);
    summary.clear();
    write_summary(collect, "\n", '*');
    FUZZ_CHECK(!summary.empty());
    FUZZ_CHECK(!has_non_finite(summary));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_REPORT);
    config_path = fuzz_path("tavrel.inf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    fuzz_write_file(config_path, data, size);
    reset_settings();
    FUZZ_CHECK(read_config_file(config_path.c_str()) == 0);
    check_lines();
    FUZZ_CHECK(load_settings() == 0);
    check_lines();
    check_settings();
    for (const CheckCounters& set : COUNTER_SETS)
        check_summary(set);
    return 0;
}
