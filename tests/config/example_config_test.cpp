// examples/tavrel.inf holds every key the program reads, each with its
// built-in default: loading it changes no setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// The phrase file name as the program starts with it, before any test sets one.
const std::string initial_pattern_file = pattern_file();

std::string describe(const std::set<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += " " + name;
    return out.empty() ? " (none)" : out;
}

TEST(ExampleConfiguration, HoldsEveryKeyTheLoaderReads)
{
    // The keys the loader looks up, as its source names them.
    std::string source = file_bytes(TAVREL_SOURCE_DIR "/src/config/config_file.cpp");
    std::regex lookup(R"re((?:apply_[a-z_]+|find_config_value)\(\s*"([A-Z0-9_]+)")re");
    std::set<std::string> known;
    for (std::sregex_iterator it(source.begin(), source.end(), lookup), end; it != end; ++it)
        known.insert((*it)[1]);
    EXPECT_GE(known.size(), 25u);
    // Read for older files only (ENCODING says it now), so not shown as an example.
    EXPECT_EQ(known.erase("UTF8_PUNCTUATION"), 1u);

    std::istringstream example(file_bytes(TAVREL_SOURCE_DIR "/examples/tavrel.inf"));
    std::set<std::string> listed;
    std::string line;
    while (std::getline(example, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        EXPECT_TRUE(listed.insert(line.substr(0, equals)).second) << "listed twice: " << line;
    }
    EXPECT_EQ(listed, known) << "examples/tavrel.inf:" << describe(listed)
                             << "\nread by the program:" << describe(known);
}

TEST(ExampleConfiguration, LoadingItKeepsEveryDefault)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("tavrel.inf", file_bytes(TAVREL_SOURCE_DIR "/examples/tavrel.inf")));
    char saved_dir[PATH_CAPACITY];
    std::memcpy(saved_dir, program_dir, sizeof saved_dir);
    std::snprintf(program_dir, sizeof program_dir, "%s", dir.path().c_str());
    reset_settings();
    const Settings defaults = settings;
    // Each setting starts away from its default, so a key that is missing,
    // misspelt or given another value shows.
    settings.REPORTING_LEVEL = 1;
    settings.SPELLING_PREFERENCE = 1;
    settings.WORD_USAGE_SEVERITY = 1;
    settings.PUNCTUATION_SEVERITY = 1;
    settings.SPELLING_SEVERITY = 1;
    settings.PREPOSITION_LIMIT = 1;
    settings.ACTIVE_VOICE_LIMIT = 1;
    settings.STRICT_WORDS = 0;
    settings.TARGET_READER_LEVEL = 1;
    settings.ACTIVE_VOICE_WEIGHT = 1;
    settings.WORD_ECONOMY_WEIGHT = 1;
    settings.DICTION_WEIGHT = 1;
    settings.READABILITY_WEIGHT = 1;
    settings.CONTEXT_FG_COLOR = 15;
    settings.CONTEXT_BG_COLOR = 5;
    settings.PROBLEM_FG_COLOR = 15;
    settings.PROBLEM_BG_COLOR = 5;
    settings.PROGRESS_FG_COLOR = 15;
    settings.PROGRESS_BG_COLOR = 5;
    settings.FKEY_FG_COLOR = 15;
    settings.FKEY_BG_COLOR = 5;
    settings.ALERT_FG_COLOR = 15;
    settings.ALERT_BG_COLOR = 5;
    std::snprintf(settings.FILENAME_PATTERN, sizeof settings.FILENAME_PATTERN, "%s", "x*");
    std::snprintf(settings.PRINTER, sizeof settings.PRINTER, "%s", "|cat");
    settings.ENCODING = ENCODING_UTF8;
    settings.MARKUP = MARKUP_SETTING_HTML;

    EXPECT_EQ(load_settings(), 0);
    std::memcpy(program_dir, saved_dir, sizeof saved_dir);

#define EXPECT_DEFAULT(field) EXPECT_EQ(settings.field, defaults.field) << #field
    EXPECT_DEFAULT(REPORTING_LEVEL);
    EXPECT_DEFAULT(SPELLING_PREFERENCE);
    EXPECT_DEFAULT(WORD_USAGE_SEVERITY);
    EXPECT_DEFAULT(PUNCTUATION_SEVERITY);
    EXPECT_DEFAULT(SPELLING_SEVERITY);
    EXPECT_DEFAULT(PREPOSITION_LIMIT);
    EXPECT_DEFAULT(ACTIVE_VOICE_LIMIT);
    EXPECT_DEFAULT(STRICT_WORDS);
    EXPECT_DEFAULT(TARGET_READER_LEVEL);
    EXPECT_DEFAULT(ACTIVE_VOICE_WEIGHT);
    EXPECT_DEFAULT(WORD_ECONOMY_WEIGHT);
    EXPECT_DEFAULT(DICTION_WEIGHT);
    EXPECT_DEFAULT(READABILITY_WEIGHT);
    EXPECT_DEFAULT(CONTEXT_FG_COLOR);
    EXPECT_DEFAULT(CONTEXT_BG_COLOR);
    EXPECT_DEFAULT(PROBLEM_FG_COLOR);
    EXPECT_DEFAULT(PROBLEM_BG_COLOR);
    EXPECT_DEFAULT(PROGRESS_FG_COLOR);
    EXPECT_DEFAULT(PROGRESS_BG_COLOR);
    EXPECT_DEFAULT(FKEY_FG_COLOR);
    EXPECT_DEFAULT(FKEY_BG_COLOR);
    EXPECT_DEFAULT(ALERT_FG_COLOR);
    EXPECT_DEFAULT(ALERT_BG_COLOR);
    EXPECT_DEFAULT(ENCODING);
    EXPECT_DEFAULT(MARKUP);
#undef EXPECT_DEFAULT
    EXPECT_STREQ(settings.FILENAME_PATTERN, defaults.FILENAME_PATTERN);
    EXPECT_STREQ(settings.PRINTER, defaults.PRINTER);
    // The phrase file it names is the one the program starts with.
    ASSERT_NE(configured_pattern_file(), nullptr);
    EXPECT_EQ(configured_pattern_file(), initial_pattern_file);
    reset_settings();
}

}  // namespace
