// Reading tavrel.inf: where it is looked for, how lines are cut and listed, and
// how each kind of value is converted, malformed values included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "config/config_file.h"
#include "config/settings.h"
#include "support/temp_dir.h"

namespace {

// Saves and restores one environment variable.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name)) {
            had_ = true;
            value_ = v;
        }
    }
    ~SavedVariable()
    {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

// Program directory, user folder, home and system folder all inside one
// temporary directory, so no real configuration is ever read.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        std::snprintf(program_dir, sizeof program_dir, "%s", dir.make_dir("prog").c_str());
        system_dir = dir.make_dir("etc/tavrel");
        system_config_dir = system_dir.c_str();
        setenv("XDG_CONFIG_HOME", dir.file("xdg").c_str(), 1);
        setenv("HOME", dir.file("home").c_str(), 1);
    }
    void TearDown() override
    {
        system_config_dir = "/etc/tavrel";
        reset_settings();
    }

    // Write the program directory's tavrel.inf and load it.
    void load(const std::string& text)
    {
        ASSERT_TRUE(dir.write("prog/tavrel.inf", text));
        ASSERT_EQ(load_settings(), 0);
    }

    TempDir dir;
    std::string system_dir;
    SavedVariable saved_xdg{"XDG_CONFIG_HOME"};
    SavedVariable saved_home{"HOME"};
};

// Each value read through an accessor, as a number.
double level() { return reporting_level(); }
double spelling() { return spelling_preference(); }
double usage() { return word_usage_severity(); }
double prepositions() { return preposition_limit(); }
double strict() { return strict_words() ? 1 : 0; }
double reading() { return encoding(); }
double target() { return target_reader_level(); }
double markup() { return markup_setting(); }
double voice_weight() { return active_voice_weight(); }
double voice_limit() { return active_voice_limit(); }
double context_fg() { return context_colors().fg; }
double alert_bg() { return alert_colors().bg; }

}  // namespace

TEST_F(ConfigFile, ConvertsEachKindOfValue)
{
    struct Case {
        const char* text;
        double (*get)();
        double expected;
    } cases[] = {
        {"REPORTING_LEVEL=7\n", level, 7},
        {"REPORTING_LEVEL=12\n", level, 5},
        {"REPORTING_LEVEL=-1\n", level, 5},
        {"REPORTING_LEVEL=65543\n", level, 5},  // not 7 after a cut to 16 bits
        {"REPORTING_LEVEL=3 is plenty\n", level, 3},
        {"REPORTING_LEVEL=  +4\n", level, 4},
        {"REPORTING_LEVEL=abc\n", level, 0},
        {"REPORTING_LEVEL =7\n", level, 5},
        {"REPORTING_LEVEL= 7\n", level, 7},
        {" REPORTING_LEVEL=7\n", level, 5},
        {"reporting_level=7\n", level, 5},
        {"#REPORTING_LEVEL=7\n", level, 5},
        {"REPORTING_LEVEL\n", level, 5},
        {"SPELLING_PREFERENCE=British\n", spelling, 1},
        {"SPELLING_PREFERENCE=british\n", spelling, 0},
        {"SPELLING_PREFERENCE=B\nSPELLING_PREFERENCE=A\n", spelling, 1},
        {"STRICT_WORDS=No\n", strict, 0},
        {"STRICT_WORDS=1\n", strict, 0},
        {"STRICT_WORDS=\n", strict, 0},
        {"STRICT_WORDS=true\n", strict, 1},
        {"STRICT_WORDS=y\n", strict, 1},
        {"UTF8_PUNCTUATION=Yes\n", reading, ENCODING_UTF8},
        {"UTF8_PUNCTUATION=no\n", reading, ENCODING_CP437},
        {"ENCODING=utf-8\n", reading, ENCODING_UTF8},
        {"ENCODING=UTF8\n", reading, ENCODING_UTF8},
        {"ENCODING=CP437  \n", reading, ENCODING_CP437},
        {"ENCODING=latin1\n", reading, ENCODING_AUTO},
        {"UTF8_PUNCTUATION=Y\nENCODING=CP437\n", reading, ENCODING_CP437},
        {"ENCODING=AUTO\nUTF8_PUNCTUATION=Y\n", reading, ENCODING_AUTO},
        {"MARKUP=markdown\n", markup, MARKUP_SETTING_MARKDOWN},
        {"MARKUP=HTML\n", markup, MARKUP_SETTING_HTML},
        {"MARKUP=Text\n", markup, MARKUP_SETTING_TEXT},
        {"MARKUP=md\n", markup, MARKUP_SETTING_AUTO},
        {"MARKUP=MARKDOWN \n", markup, MARKUP_SETTING_AUTO},
        {"WORD_USAGE_SEVERITY=7\n", usage, 7},
        {"WORD_USAGE_SEVERITY=-1\n", usage, 65535},
        {"WORD_USAGE_SEVERITY=70000\n", usage, 70000 - 65536},
        {"WORD_USAGE_SEVERITY=99999999999999999999\n", usage, 65535},
        {"WORD_USAGE_SEVERITY=-99999999999999999999\n", usage, 0},
        {"PREPOSITION_LIMIT=2\nPREPOSITION_LIMIT=4\n", prepositions, 2},
        {"ACTIVE_VOICE_LIMIT=75%\n", voice_limit, 75},
        {"TARGET_READER_LEVEL=30\n", target, 30},
        {"TARGET_READER_LEVEL=0.5\n", target, 0.5},
        {"TARGET_READER_LEVEL= 2.5e1x\n", target, 25},
        {"TARGET_READER_LEVEL=1e39\n", target, 10},
        {"TARGET_READER_LEVEL=-1e400\n", target, 10},
        {"TARGET_READER_LEVEL=nan\n", target, 0},
        {"TARGET_READER_LEVEL=inf\n", target, 0},
        {"TARGET_READER_LEVEL=0x10\n", target, 0},
        {"TARGET_READER_LEVEL=.5\n", target, 0.5},
        {"ACTIVE_VOICE_WEIGHT=none\n", voice_weight, 0},
        {"CONTEXT_FG_COLOR=255\n", context_fg, 255},
        {"ALERT_BG_COLOR=2\n", alert_bg, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reset_settings();
        load(c.text);
        EXPECT_DOUBLE_EQ(c.get(), c.expected);
    }
}

TEST_F(ConfigFile, CopiesTextValuesWhole)
{
    load("FILENAME_PATTERN=*.txt \nPATTERN_FILE=my phrases.tvp\nPRINTER=|lpr -P office");
    EXPECT_STREQ(filename_pattern(), "*.txt ");
    EXPECT_STREQ(configured_pattern_file(), "my phrases.tvp");
    EXPECT_STREQ(printer_target(), "|lpr -P office");
}

TEST_F(ConfigFile, CutsALongPatternToItsField)
{
    load("FILENAME_PATTERN=" + std::string(200, 'p') + "\n");
    EXPECT_EQ(std::string(filename_pattern()), std::string(PATTERN_CAPACITY - 1, 'p'));
}

TEST_F(ConfigFile, AcceptsCarriageReturnLineEnds)
{
    load("REPORTING_LEVEL=8\r\nFILENAME_PATTERN=*.md\r\n#c\r\n\r\n");
    EXPECT_EQ(reporting_level(), 8);
    EXPECT_STREQ(filename_pattern(), "*.md");
    EXPECT_EQ(config_line_count(), 2);
}

TEST_F(ConfigFile, KeepsALoneCarriageReturnInTheValue)
{
    load("FILENAME_PATTERN=a\rb\n");
    EXPECT_STREQ(filename_pattern(), "a\rb");
}

TEST_F(ConfigFile, ReadsALastLineWithoutLineEnd)
{
    load("REPORTING_LEVEL=2\nFILENAME_PATTERN=*.doc");
    EXPECT_STREQ(filename_pattern(), "*.doc");
}

TEST_F(ConfigFile, TakesLongLinesInPiecesOf255)
{
    // The second piece of the long line is a line of its own and sets the level.
    load(std::string(255, 'x') + "REPORTING_LEVEL=7\n" + std::string(300, 'y') + "\n");
    ASSERT_EQ(config_line_count(), 4);
    EXPECT_EQ(std::strlen(config_line(0)), 255u);
    EXPECT_STREQ(config_line(1), "REPORTING_LEVEL=7");
    EXPECT_EQ(std::strlen(config_line(3)), 45u);
    EXPECT_EQ(reporting_level(), 7);
}

TEST_F(ConfigFile, ALineOfExactly255CharactersLeavesNoEmptyPiece)
{
    load(std::string(255, 'x') + "\nREPORTING_LEVEL=1\n");
    EXPECT_EQ(config_line_count(), 2);
    EXPECT_EQ(reporting_level(), 1);
}

TEST_F(ConfigFile, KeepsTheFirst128ListedLines)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "# a comment that is not listed\n";
    for (int i = 0; i < CONFIG_LINE_MAX - 1; ++i)
        text += "FILLER" + std::to_string(i) + "=1\n";
    text += "PREPOSITION_LIMIT=6\nREPORTING_LEVEL=7\n";
    load(text);
    EXPECT_EQ(config_line_count(), CONFIG_LINE_MAX);
    EXPECT_EQ(preposition_limit(), 6);
    EXPECT_EQ(reporting_level(), 5);
}

TEST_F(ConfigFile, ReadsNoFurtherThanTheSizeLimit)
{
    std::string comment = "#" + std::string(99, 'c') + "\n";
    std::string text = "PREPOSITION_LIMIT=6\n";
    while (text.size() < static_cast<std::size_t>(CONFIG_READ_LIMIT))
        text += comment;
    text += "REPORTING_LEVEL=7\n";
    load(text);
    EXPECT_EQ(preposition_limit(), 6);
    EXPECT_EQ(reporting_level(), 5);
}

TEST_F(ConfigFile, BinaryGarbageIsHarmless)
{
    std::string text;
    unsigned state = 12345;
    for (int i = 0; i < 8000; ++i) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>(state >> 16);
    }
    text += "\nREPORTING_LEVEL=";
    text += '\0';
    text += "7\nSPELLING_PREFERENCE=B\n";
    text += std::string(3, '\0') + "\n";
    load(text);
    EXPECT_LE(config_line_count(), CONFIG_LINE_MAX);
    EXPECT_EQ(spelling_preference(), 1);
}

TEST_F(ConfigFile, ANulByteEndsTheValue)
{
    load(std::string("REPORTING_LEVEL=\0"
                     "7\n",
                     20));
    EXPECT_EQ(reporting_level(), 0);
}

TEST_F(ConfigFile, ProgramDirectoryWinsOverTheOtherPlaces)
{
    ASSERT_TRUE(dir.write("prog/tavrel.inf", "REPORTING_LEVEL=1\n"));
    ASSERT_TRUE(dir.write("xdg/tavrel/tavrel.inf", "REPORTING_LEVEL=2\n"));
    ASSERT_TRUE(dir.write("etc/tavrel/tavrel.inf", "REPORTING_LEVEL=3\n"));
    EXPECT_EQ(load_settings(), 0);
    EXPECT_EQ(reporting_level(), 1);
}

TEST_F(ConfigFile, UserFolderComesBeforeTheSystemFolder)
{
    ASSERT_TRUE(dir.write("xdg/tavrel/tavrel.inf", "REPORTING_LEVEL=2\n"));
    ASSERT_TRUE(dir.write("etc/tavrel/tavrel.inf", "REPORTING_LEVEL=3\nPREPOSITION_LIMIT=9\n"));
    EXPECT_EQ(load_settings(), 0);
    EXPECT_EQ(reporting_level(), 2);
    EXPECT_EQ(preposition_limit(), 3);  // only one file is ever read
}

TEST_F(ConfigFile, SystemFolderIsTheLastPlace)
{
    ASSERT_TRUE(dir.write("etc/tavrel/tavrel.inf", "REPORTING_LEVEL=3\n"));
    EXPECT_EQ(load_settings(), 0);
    EXPECT_EQ(reporting_level(), 3);
}

TEST_F(ConfigFile, UserFolderDefaultsToDotConfigInHome)
{
    ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf", "REPORTING_LEVEL=4\n"));
    struct Case {
        const char* xdg;  // nullptr: unset
    } cases[] = {{nullptr}, {""}, {"relative/path"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        reset_settings();
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(load_settings(), 0);
        EXPECT_EQ(reporting_level(), 4);
    }
}

TEST_F(ConfigFile, NoFileAnywhereKeepsTheDefaults)
{
    unsetenv("HOME");
    EXPECT_EQ(load_settings(), 1);
    EXPECT_EQ(reporting_level(), 5);
    EXPECT_STREQ(filename_pattern(), "*.*");
}

TEST_F(ConfigFile, AFifoOrDirectoryIsNotAConfigurationAndNeverBlocks)
{
    ASSERT_EQ(mkfifo(dir.file("prog/tavrel.inf").c_str(), 0644), 0);
    dir.make_dir("xdg/tavrel/tavrel.inf");
    ASSERT_TRUE(dir.write("etc/tavrel/tavrel.inf", "REPORTING_LEVEL=3\n"));
    // Run in a thread so that a blocking open fails the test instead of hanging it.
    std::promise<int> done;
    std::future<int> result = done.get_future();
    std::thread([&done] { done.set_value(load_settings()); }).detach();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "opening the configuration blocked";
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(reporting_level(), 3);
}

TEST_F(ConfigFile, AFailedReadKeepsTheLinesOfTheLastGoodOne)
{
    ASSERT_TRUE(dir.write("a.inf", "A=1\nB=2\n"));
    ASSERT_EQ(read_config_file(dir.file("a.inf").c_str()), 0);
    EXPECT_EQ(read_config_file(dir.file("missing.inf").c_str()), 1);
    EXPECT_EQ(read_config_file(dir.path().c_str()), 1);
    ASSERT_NE(find_config_value("B"), nullptr);
    EXPECT_STREQ(find_config_value("B"), "2");
    EXPECT_EQ(find_config_value("C"), nullptr);
}

TEST_F(ConfigFile, FindsTheValueAfterTheFirstEqualsSign)
{
    ASSERT_TRUE(dir.write("a.inf", "KEY=a=b\nEMPTY=\n=x\nKEYS=no\n"));
    ASSERT_EQ(read_config_file(dir.file("a.inf").c_str()), 0);
    EXPECT_STREQ(find_config_value("KEY"), "a=b");
    EXPECT_STREQ(find_config_value("EMPTY"), "");
    EXPECT_STREQ(find_config_value(""), "x");
    EXPECT_EQ(find_config_value("KE"), nullptr);
}

TEST(ReadDecimalInteger, SaturatesInsteadOfOverflowing)
{
    struct Case {
        const char* text;
        long expected;
    } cases[] = {{"42", 42},
                 {"  -17x", -17},
                 {"+8", 8},
                 {"x1", 0},
                 {"", 0},
                 {"- 5", 0},
                 {"\t9", 9},
                 {"007", 7},
                 {"99999999999999999999999", LONG_MAX},
                 {"-99999999999999999999999", LONG_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_decimal_integer(c.text), c.expected);
    }
}

TEST(ReadDecimalNumber, ReadsTheNumberAtTheStartInDecimalFormOnly)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12.5", 12.5}, {" 8", 8},      {"150.", 150}, {"-2.5x", -2.5}, {"+3", 3},
                 {"", 0},        {"x1", 0},      {".5", 0.5},   {"inf", 0},      {"0x10", 0},
                 {"2e1", 20},    {"1.5e1x", 15}, {"7e", 7},     {"-nan", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(read_decimal_number(c.text), c.value);
    }
}
