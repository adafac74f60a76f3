// Reading the phrase file: the parser's word and field rules, the scrambler, and
// the loader's line rules and failures.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/settings.h"
#include "phrase_fixture.h"
#include "phrases/phrase_file.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include "support/scrambled.h"
#include "support/temp_dir.h"

namespace {

// The bound is tested first because a phrase of eight words has no empty word to end the loop.
std::vector<std::string> words_of(const PhraseEntry& entry)
{
    std::vector<std::string> words;
    for (int i = 0; i < PHRASE_WORDS && phrase_word(entry, i)[0] != '\0'; ++i)
        words.push_back(phrase_word(entry, i));
    return words;
}

}  // namespace

using ParsePhraseLine = PhraseTest;

// Commas, dots and the digit of "1st" are dropped between words, quotes and hyphens stay only
// inside a word, and "*" and "?" are kept.
TEST_F(ParsePhraseLine, ReadsWordsFieldsAndSeverity)
{
    struct Case {
        const char* line;
        std::vector<std::string> words;
        const char* description;  // as stored
        const char* suggestion;
        // Only the low 8 bits are kept: 300 becomes 300 - 256 = 44 and -1 becomes 255. Blanks and
        // a sign may lead, and reading stops at the first other character, so "  +9z" gives 9.
        int severity;
    } cases[] = {
        {"a lot|^W|many|3", {"a", "lot"}, "^W", "many", 3},
        {"Irregardless||regardless|5", {"irregardless"}, "", "regardless", 5},
        {"a 1st|x|y|1", {"a", "st"}, "x", "y", 1},
        {"students'|x|y|1", {"students"}, "x", "y", 1},
        {"well-|x|y|1", {"well"}, "x", "y", 1},
        {"can't stand|x|y|1", {"can't", "stand"}, "x", "y", 1},
        {"well-known|x|y|1", {"well-known"}, "x", "y", 1},
        {"a, lot ... of|x|y|1", {"a", "lot", "of"}, "x", "y", 1},
        {"colo*r an?|x|y|1", {"colo*r", "an?"}, "x", "y", 1},
        {"a lot |x|y|1", {"a", "lot"}, "x", "y", 1},
        {"a|x|y|300", {"a"}, "x", "y", 44},
        {"a|x|y|-1", {"a"}, "x", "y", 255},
        {"a|x|y|", {"a"}, "x", "y", 0},
        {"a|x|y|7|extra", {"a"}, "x", "y", 7},
        {"a|x|y|  +9z", {"a"}, "x", "y", 9},
        {"a|x|y|99999999999999999999", {"a"}, "x", "y", 255},  // 10^20 - 1, low 8 bits
        {"one two three four five six seven eight |d|s|2",
         {"one", "two", "three", "four", "five", "six", "seven", "eight"},
         "d",
         "s",
         2},
        {"one two three four five six seven eight|d|s|2",
         {"one", "two", "three", "four", "five", "six", "seven", "eight"},
         "d",
         "s",
         2},
        {"a|%s%n|%x|4", {"a"}, "%s%n", "%x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PhraseEntry entry = {};
        ASSERT_EQ(parse_phrase_line(c.line, entry), 0) << phrase_error();
        EXPECT_EQ(words_of(entry), c.words);
        EXPECT_STREQ(pool_text(entry.description), c.description);
        EXPECT_STREQ(pool_text(entry.suggestion), c.suggestion);
        EXPECT_EQ(entry.severity, c.severity);
        EXPECT_EQ(entry.ignored, 0);
    }
}

TEST_F(ParsePhraseLine, RefusesBadLinesWithTheLineInTheMessage)
{
    // Each line breaks at least one rule: fewer than three bars, a first character that is not a
    // letter, or more than eight words.
    const char* lines[] = {
        "a lot|x|y", "1st time|x|y|1", "     ",
        "",          " a lot|x|y|1",   "'a|x|y|1",
        "a lot",     "a lot|x",        "one two three four five six seven eight nine|x|y|1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        PhraseEntry entry = {};
        std::string messages = messages_of([&] { EXPECT_EQ(parse_phrase_line(line, entry), 1); });
        // An empty line of a message box is left out of the batch line.
        EXPECT_EQ(messages, std::string("tavrel: The phrase starting with ") + line +
                                (line[0] ? " " : "") + "is formed incorrectly.\n");
    }
}

TEST_F(ParsePhraseLine, ReportsAFullPoolAsOutOfMemory)
{
    // The line needs eight bytes, so storing runs out at different points, with 0 at the first
    // word; next must stay within POOL_SIZE however far it came.
    for (int free : {0, 2, 4, 6}) {
        SCOPED_TRACE(free);
        leave_in_pool(free);
        PhraseEntry entry = {};
        std::string messages =
            messages_of([&] { EXPECT_EQ(parse_phrase_line("a|x|y|1", entry), 1); });
        EXPECT_EQ(messages, "tavrel: Out of memory.\n");
        EXPECT_LE(static_cast<int>(string_pool.next), POOL_SIZE);
    }
    leave_in_pool(8);  // "a", the empty word, "x" and "y" fit exactly
    PhraseEntry entry = {};
    EXPECT_EQ(parse_phrase_line("a|x|y|1", entry), 0);
}

TEST_F(ParsePhraseLine, QuietModeKeepsTheMessageAndTheReason)
{
    // Quiet holds back only the output; message and reason stay readable through phrase_error and
    // parse_failure_reason. The next SetUp turns it off again.
    set_phrase_messages_quiet(true);
    PhraseEntry entry = {};
    std::string messages =
        messages_of([&] { EXPECT_EQ(parse_phrase_line("9 lives|x|y|1", entry), 1); });
    EXPECT_EQ(messages, "");
    EXPECT_STREQ(phrase_error(), "The phrase starting with 9 lives|x|y|1 is formed incorrectly.");
    EXPECT_STREQ(parse_failure_reason(), "the line does not begin with a letter");
}

TEST(ScrambleChar, RoundTripsEveryByteAndHidesText)
{
    std::string plain;
    // Three rounds put each byte value at three key positions, as 256 is no multiple of 20: byte 0
    // meets positions 0, 16 and 12.
    for (int i = 0; i < 3 * 256; ++i)
        plain.push_back(static_cast<char>(i % 256));
    std::string once = scrambled(plain);
    EXPECT_NE(once, plain);
    // Scrambling is its own inverse, provided each call of scrambled starts at the same key
    // position.
    EXPECT_EQ(scrambled(once), plain);
    // The key runs over twenty positions: the same byte scrambles differently in a row.
    std::string same = scrambled(std::string(20, 'a'));
    EXPECT_NE(same[0], same[1]);
    EXPECT_EQ(scrambled(std::string(21, 'a'))[20], same[0]);
}

// scramble_char, which moves scramble_state on by one key position a byte, is the reference for
// unscramble_bytes, which takes its position as an argument and returns the next one. From
// position 5, 81 bytes lead to (5 + 81) % 20 = 6.
TEST(UnscrambleBytes, AgreesWithTheKeyByteByByteFromEveryPosition)
{
    std::string plain;
    for (int i = 0; i < 300; ++i)
        plain.push_back(static_cast<char>(i * 7 % 256));
    for (int position = 0; position < SCRAMBLE_KEY_SIZE; ++position) {
        for (std::size_t size : {0u, 1u, 19u, 20u, 79u, 80u, 81u, 100u, 161u, 300u}) {
            SCOPED_TRACE(::testing::Message() << "position " << position << ", size " << size);
            scramble_state.position = position;
            std::string expected;
            for (std::size_t i = 0; i < size; ++i)
                expected.push_back(
                    static_cast<char>(scramble_char(static_cast<unsigned char>(plain[i]))));
            std::string bytes = plain.substr(0, size);
            int next =
                unscramble_bytes(reinterpret_cast<unsigned char*>(bytes.data()), size, position);
            EXPECT_EQ(bytes, expected);
            EXPECT_EQ(next, scramble_state.position);
        }
    }
    // scramble_state outlives the test, so it is put back for whatever scrambles next.
    reset_scramble();
}

// Makes the temporary directory the program's directory, so the bare name that load sets is
// completed to the file it has just written.
class LoadPhraseFile : public PhraseTest {
protected:
    TempDir dir;
    void SetUp() override
    {
        PhraseTest::SetUp();
        std::snprintf(program_dir, sizeof program_dir, "%s", dir.path().c_str());
    }
    void TearDown() override
    {
        // program_dir outlives the fixture and must not go on naming this test's directory.
        program_dir[0] = '\0';
        PhraseTest::TearDown();
    }
    // Writes the plain text scrambled as tavrel.tvp and loads it.
    int load(const std::string& plain)
    {
        EXPECT_TRUE(dir.write("tavrel.tvp", scrambled(plain)));
        set_pattern_file("tavrel.tvp");
        return load_phrase_file();
    }
};

TEST_F(LoadPhraseFile, CompletesANameWithoutSlashWithTheProgramDirectory)
{
    EXPECT_EQ(load("a lot|^W|many|3\n"), 0);
    // The load puts the completed path back into the setting, so pattern_file afterwards names the
    // file that was read.
    EXPECT_EQ(pattern_file(), dir.file("tavrel.tvp"));
    EXPECT_EQ(phrase_count(), 1);
    EXPECT_EQ(description_at(0), "Wordy");
}

TEST_F(LoadPhraseFile, UsesANameWithASlashAsItStands)
{
    dir.write("sub/list.tvp", scrambled("b|x|y|1\n"));
    std::string name = dir.file("sub/list.tvp");
    set_pattern_file(name.c_str());
    EXPECT_EQ(load_phrase_file(), 0);
    EXPECT_EQ(pattern_file(), name);
    EXPECT_EQ(text_at(0), "b  ");
}

// A line counts only once its line end is read, so an unended last line is dropped without an
// error. "#" starts a comment only as the first character. The 130-character line is cut into two
// phrases.
TEST_F(LoadPhraseFile, ReadsLinesByTheFileRules)
{
    std::string long_line = "a|x|y|1" + std::string(113, ' ');  // 120 characters
    struct Case {
        const char* name;
        std::string plain;
        int count;
    } cases[] = {
        {"empty file", "", 0},
        {"only line not ended", "a lot|^W|many|3", 0},
        {"last line not ended", "a lot|^W|many|3\nb|x|y|1", 1},
        {"comments and empty lines", "# a comment\n\n#x\na lot|x|y|1\n\n", 1},
        {"a 120-character line", long_line + "\nb|x|y|2\n", 2},
        {"a 130-character line", long_line + "Xb|x|y|2  \n", 2},
        {"a hash inside", "a|#|#|1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(load(c.plain), 0);
        EXPECT_EQ(phrase_count(), c.count);
    }
}

TEST_F(LoadPhraseFile, LosesTheCharacterAfterTheHundredAndTwentieth)
{
    // Character 121 ("X") is lost and 122 to 130 begin the next line.
    std::string line = "a|x|y|1" + std::string(113, ' ') + "Xb|x|y|2  \n";
    ASSERT_EQ(line.size(), 131u);  // 130 characters and the line end
    EXPECT_EQ(load(line), 0);
    ASSERT_EQ(phrase_count(), 2);
    EXPECT_EQ(text_at(1), "b  ");
    EXPECT_EQ(phrase_severity(*phrase_at(1)), 2);
}

TEST_F(LoadPhraseFile, CutsALongLineWhereverTheReadsEnd)
{
    // The 130-character line of the test above, its start placed so that the
    // first read of 65536 bytes ends inside it, at its 120th character, at the
    // lost 121st, or just after it.
    const std::string line = "a|x|y|1" + std::string(113, ' ') + "Xb|x|y|2  \n";
    for (std::size_t before_end : {1u, 119u, 120u, 121u, 122u}) {
        SCOPED_TRACE(before_end);
        SetUp();
        // Puts the line's start before_end bytes ahead of the first read's end: with 121, the
        // filler is 65415 bytes and the read ends on the "X".
        std::size_t filler = 65536 - before_end;
        std::string plain;
        // Each comment line is 60 bytes. Stopping at 62 or fewer leaves at least 3 for the last
        // one, so its length less 2 cannot drop below zero: for before_end 1, 1092 lines leave 15
        // bytes, "#", 13 letters and the line end.
        while (filler - plain.size() > 62)
            plain += "# " + std::string(57, 'c') + "\n";
        plain += "#" + std::string(filler - plain.size() - 2, 'c') + "\n";
        ASSERT_EQ(plain.size(), filler);
        ASSERT_EQ(load(plain + line + "c|x|y|3\n"), 0);
        ASSERT_EQ(phrase_count(), 3);
        EXPECT_EQ(text_at(1), "b  ");
        EXPECT_EQ(phrase_severity(*phrase_at(1)), 2);
        EXPECT_EQ(phrase_severity(*phrase_at(2)), 3);
    }
}

TEST_F(LoadPhraseFile, ReadsAFileLargerThanOneReadAsOneText)
{
    // Comments up to just before the 65536th byte, then phrases, so that
    // lines and the scrambling key run on across the reads.
    std::string plain;
    // The loop ends at 1092 lines of 60 bytes, 65520 in all. The first phrase line takes 11, so
    // the read ends 5 bytes into the second, after "w1x|d".
    while (plain.size() < 65500)
        plain += "# " + std::string(57, 'c') + "\n";
    for (int i = 0; i < 300; ++i)
        plain += "w" + std::to_string(i) + "x|d" + std::to_string(i) + "|s|1\n";
    ASSERT_EQ(load(plain), 0);
    ASSERT_EQ(phrase_count(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(description_at(i), "d" + std::to_string(i)) << i;
}

// The five surplus lines are ignored and the load still succeeds, while add_phrase already refuses
// at PHRASE_MAX - 1.
TEST_F(LoadPhraseFile, StopsAfterFifteenHundredPhrases)
{
    std::string plain;
    for (int i = 0; i < PHRASE_MAX + 5; ++i)
        plain += "w|d|s|1\n";
    EXPECT_EQ(load(plain), 0);
    EXPECT_EQ(phrase_count(), PHRASE_MAX);
}

// One bad line drops the good ones before it as well, and the letter index is cleared with them.
// Two messages result, the parser's about the line, then the loader's about the file.
TEST_F(LoadPhraseFile, ABadThirdLineEmptiesTheTable)
{
    std::string messages;
    messages = messages_of([&] { EXPECT_EQ(load("a|x|y|1\nb|x|y|1\n3rd|x|y|1\n"), 1); });
    EXPECT_EQ(phrase_count(), 0);
    EXPECT_EQ(phrase_table.letter_index[0], -1);
    EXPECT_EQ(messages, "tavrel: The phrase starting with 3rd|x|y|1 is formed incorrectly.\n"
                        "tavrel: Phrase file " +
                            dir.file("tavrel.tvp") +
                            " is invalid or is not compatible with this version of Tavrel.\n");
}

TEST_F(LoadPhraseFile, AFileThatCannotBeOpenedGivesNoMessage)
{
    // The directory and the device do exist, so existence alone is not enough; /dev/zero has no
    // end, and reading it through would never finish.
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", dir.file("missing.tvp")},
        {"a directory", dir.make_dir("folder.tvp")},
        {"a device", "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An entry put in before each load shows that a failed one empties the table as well.
        fill_table({"a|x|y|1"});
        set_pattern_file(c.path.c_str());
        std::string messages = messages_of([&] { EXPECT_EQ(load_phrase_file(), 1); });
        EXPECT_EQ(messages, "");
        EXPECT_EQ(phrase_count(), 0);
    }
}

// Nobody opens the pipe for writing, and a plain blocking open for reading waits for a writer, so
// a regression would hang the test rather than fail it.
TEST_F(LoadPhraseFile, AFifoNeverBlocks)
{
    std::string fifo = dir.file("fifo.tvp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    set_pattern_file(fifo.c_str());
    EXPECT_EQ(load_phrase_file(), 1);
}
