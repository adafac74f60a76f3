// Hostile input for the whole program in batch mode: a 5 GiB sparse document, a
// 1 GiB line, a document that changes while it is read, every byte value, names
// with escape sequences, a phrase file of 10 000 lines and long lines, a full
// string pool and a configuration file of 1 MB.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "run_support.h"
#include "support/temp_dir.h"

namespace {

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override { home = dir.make_dir("home"); }

    // build/tavrel with args, in the test directory, with its own empty home.
    RunResult tavrel(std::vector<std::string> args, int timeout_ms = 60000,
                     bool output_terminal = false)
    {
        args.insert(args.begin(), TAVREL_BINARY);
        RunOptions options;
        options.directory = dir.path();
        options.home = home;
        options.timeout_ms = timeout_ms;
        options.output_terminal = output_terminal;
        return run_program(args, options);
    }

    // The same with standard output on a terminal.
    RunResult tavrel_on_terminal(std::vector<std::string> args)
    {
        return tavrel(std::move(args), 60000, true);
    }

    // Use this configuration file (in the user's configuration folder).
    void configure(const std::string& text)
    {
        ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf", text));
    }

    TempDir dir;
    std::string home;
};

// The plain words and sentences of a batch summary.
long words_of(const RunResult& r) { return number_after(r.out, "The document contains"); }

// Phrase code for index i: "p" and four letters, in the order of i.
std::string phrase_code(int i)
{
    std::string code = "p";
    for (int n = i, k = 0; k < 4; ++k, n /= 26)
        code.insert(1, 1, static_cast<char>('a' + n % 26));
    return code;
}

struct PlainLines {
    const std::vector<std::string>* lines;
    size_t next;
};

bool next_plain_line(void* context, char* line, size_t size)
{
    PlainLines& source = *static_cast<PlainLines*>(context);
    if (source.next >= source.lines->size())
        return false;
    std::snprintf(line, size, "%s", (*source.lines)[source.next++].c_str());
    return true;
}

// Write a scrambled phrase file of exactly these plain lines with the program's writer.
void write_phrase_lines(const std::string& path, const std::vector<std::string>& lines)
{
    PlainLines source = {&lines, 0};
    set_phrase_messages_quiet(true);
    ASSERT_EQ(write_phrase_file(path.c_str(), next_plain_line, &source), 0) << phrase_error();
    set_phrase_messages_quiet(false);
}

TEST_F(HostileInput, FiveGibibyteSparseDocumentCountsItsWords)
{
    std::string path = dir.file("big.txt");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const char head[] = "One two three. ";
    const char tail[] = "Four five six.\n";
    ASSERT_EQ(write(fd, head, sizeof head - 1), static_cast<ssize_t>(sizeof head - 1));
    ASSERT_EQ(pwrite(fd, tail, sizeof tail - 1, 5LL << 30), static_cast<ssize_t>(sizeof tail - 1));
    close(fd);
    RunResult r = tavrel({"-b", "big.txt"}, 120000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(words_of(r), 6) << r.out;
    EXPECT_NE(r.out.find("contains 6 words and 2 sentences"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// One line of 1 GiB of letters, then a doubled word: the column is past 2^30 and the
// word is still found (about 6 s to check, 1 s to write).
TEST_F(HostileInput, OneGibibyteLineIsReadToItsEnd)
{
    std::string path = dir.file("line.txt");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string block(1 << 20, 'a');
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    const char tail[] = " the the end.";
    ASSERT_EQ(write(fd, tail, sizeof tail - 1), static_cast<ssize_t>(sizeof tail - 1));
    close(fd);
    RunResult r = tavrel({"-l", "line.txt"}, 120000);
    unlink(path.c_str());
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "line.txt:1:1073741826: warning: Doubled word: Delete one word [the the] "
                     "(doubled-word)\n");
    EXPECT_EQ(r.err, "");
}

// A second process truncates and appends to the document all through the check.
TEST_F(HostileInput, DocumentThatGrowsAndShrinksWhileReadEndsSanely)
{
    std::string sentence = "The cat sat on the mat and looked at the door. ";
    std::string text;
    while (text.size() < (4u << 20))
        text += sentence;
    std::string path = dir.file("moving.txt");
    ASSERT_TRUE(dir.write("moving.txt", text));
    pid_t mover = fork();
    if (mover == 0) {
        int fd = open(path.c_str(), O_WRONLY);
        std::mt19937 random(7);
        for (;;) {
            off_t size = static_cast<off_t>(random() % text.size());
            (void)!ftruncate(fd, size);
            (void)!pwrite(fd, text.data(), text.size() - static_cast<size_t>(size), size);
            usleep(500);
        }
    }
    ASSERT_GT(mover, 0);
    std::vector<RunResult> runs;
    for (const char* mode : {"-b", "-l"})
        runs.push_back(tavrel({mode, "-r", "9", "moving.txt"}, 60000));
    kill(mover, SIGKILL);
    wait_program(mover);
    for (const RunResult& r : runs) {
        SCOPED_TRACE(r.out.substr(0, 200));
        EXPECT_FALSE(r.timed_out);
        EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << r.status << r.err;
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    }
    long words = words_of(runs[0]);
    EXPECT_GE(words, 0) << runs[0].out;
    // Never more words than the longest the file ever was could hold.
    EXPECT_LE(words, static_cast<long>(text.size() / 4)) << runs[0].out;
}

TEST_F(HostileInput, ZeroBytesAndEveryByteValueGiveASummary)
{
    std::string every;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b)
            every.push_back(static_cast<char>(b));
    std::string long_lines;
    for (int line = 0; line < 100; ++line) {
        for (int w = 0; w < 2000; ++w)
            long_lines += "word ";
        long_lines.back() = '\n';
    }
    struct Case {
        const char* name;
        std::string bytes;
        long words;  // -1: any count
    } cases[] = {
        {"zero bytes between words", std::string("Alpha\0beta\0gamma.\0", 18), 3},
        {"a mebibyte of zero bytes", std::string(1 << 20, '\0'), 0},
        {"every byte value", every, -1},
        {"every byte value between words", "Start here. " + every + " End here.", -1},
        {"lines of 10 000 characters", long_lines, 200000},
        // Runs longer than 30 letters are no words.
        {"a 100 000 letter run", std::string(100000, 'x') + " and more.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dir.write("doc.txt", c.bytes));
        RunResult r = tavrel({"-b", "doc.txt"});
        EXPECT_FALSE(r.timed_out);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.err;
        EXPECT_NE(r.out.find("Finished Checking doc.txt."), std::string::npos) << r.out;
        long words = words_of(r);
        EXPECT_GE(words, 0) << r.out;
        if (c.words >= 0) {
            EXPECT_EQ(words, c.words) << r.out;
        }
        EXPECT_EQ(r.err, "");
    }
}

// Names that hold escape sequences and control characters: standard output to a pipe
// keeps the report byte for byte; standard error shows them escaped.
TEST_F(HostileInput, NamesWithEscapeSequencesAreEscapedOnStandardError)
{
    std::string folder = "d\x1b[31m\r";
    std::string name = "\x1b]0;PWNED\x07\x1b[2J\x9b"
                       "1m.txt";
    dir.make_dir(folder);
    ASSERT_TRUE(dir.write(folder + "/" + name, "The the end.\n"));
    std::string path = folder + "/" + name;
    RunResult r = tavrel({"-b", path});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Document: " + path + "\n"), std::string::npos)
        << "the report on a pipe is byte for byte";
    RunResult missing = tavrel({"-b", folder + "/missing\x1b[2J\x07.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Error opening"), std::string::npos) << missing.err;
    for (char c : missing.err) {
        unsigned char u = static_cast<unsigned char>(c);
        EXPECT_FALSE((u < 32 && u != '\n') || u == 127)
            << "raw control byte " << int(u) << " in: " << missing.err;
    }
    EXPECT_NE(missing.err.find("\\x1b"), std::string::npos) << missing.err;
}

// Names holding the byte 0x9B (CSI to an 8-bit terminal), U+009B in UTF-8 and ESC:
// on a terminal, -l and -b show each control character as '?'; standard error shows
// its bytes as \xhh; a pipe still gets the name byte for byte. Other characters,
// 0x9B within a valid one included, stay as they are everywhere.
TEST_F(HostileInput, ControlCharactersOfNamesNeverReachATerminal)
{
    struct Case {
        std::string name;
        std::string on_terminal;
        std::string on_error;
    };
    const Case cases[] = {
        {"a\x9b"
         "31m.txt",
         "a?31m.txt", "a\\x9b31m.txt"},
        {"a\xc2\x9b"
         "31m.txt",
         "a?31m.txt", "a\\xc2\\x9b31m.txt"},
        {"a\x1b[31m.txt", "a?[31m.txt", "a\\x1b[31m.txt"},
        {"caf\xc3\xa9 \xdb\x9b.txt", "caf\xc3\xa9 \xdb\x9b.txt", "caf\xc3\xa9 \xdb\x9b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on_terminal);
        ASSERT_TRUE(dir.write(c.name, "The the end.\n"));
        RunResult lines = tavrel_on_terminal({"-l", c.name});
        EXPECT_EQ(lines.status, 1) << lines.err;
        EXPECT_EQ(lines.out, c.on_terminal +
                                 ":1:1: warning: Doubled word: Delete one word [The the] "
                                 "(doubled-word)\n");
        RunResult report = tavrel_on_terminal({"-b", c.name});
        EXPECT_EQ(report.status, 1) << report.err;
        EXPECT_NE(report.out.find("Document: " + c.on_terminal + "\n"), std::string::npos)
            << report.out;
        EXPECT_NE(report.out.find("Finished Checking " + c.on_terminal + ".\n"), std::string::npos)
            << report.out;
        EXPECT_EQ(count_of(report.out, "\x9b"), count_of(report.out, "\xdb\x9b")) << report.out;
        RunResult piped = tavrel({"-b", c.name});
        EXPECT_NE(piped.out.find("Document: " + c.name + "\n"), std::string::npos) << piped.out;
        RunResult missing = tavrel({"-b", "no-" + c.name});
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.err,
                  "tavrel: Error opening no-" + c.on_error + ": No such file or directory\n");
    }
}

// 10 000 phrase lines: the first 1500 are loaded, the rest are not read.
TEST_F(HostileInput, PhraseFileOfTenThousandLinesLoadsTheFirstFifteenHundred)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i)
        lines.push_back(phrase_code(i) + " word|Listed " + std::to_string(i) + "|x|9");
    write_phrase_lines(dir.file("many.tvp"), lines);
    configure("PATTERN_FILE=" + dir.file("many.tvp") + "\n");
    ASSERT_TRUE(dir.write("doc.txt", "We saw " + phrase_code(0) + " word here. We saw " +
                                         phrase_code(1499) + " word there. We saw " +
                                         phrase_code(1500) + " word too.\n"));
    RunResult r = tavrel({"-l", "doc.txt"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Listed 0:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Listed 1499:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Listed 1500:"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// Bad phrase files are refused with their messages and the check goes on without them.
TEST_F(HostileInput, PhraseFileWithLongLinesOrTooManyTextsIsRefusedAndTheCheckGoesOn)
{
    std::vector<std::string> long_lines = {std::string(10000, 'a') + "|x|y|9", "zz|x|y|9"};
    // Each line takes some 90 bytes of the 64000-byte pool: 700 lines are too many.
    std::vector<std::string> pool_filler;
    for (int i = 0; i < 700; ++i)
        pool_filler.push_back(phrase_code(i) + " word|" + std::string(40, 'd') + "|" +
                              std::string(40, 's') + "|9");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {"lines of 10 000 characters", long_lines, "is formed incorrectly"},
        {"more texts than the pool holds", pool_filler, "Out of memory."},
    };
    ASSERT_TRUE(dir.write("doc.txt", "The the end.\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_phrase_lines(dir.file("bad.tvp"), c.lines);
        configure("PATTERN_FILE=" + dir.file("bad.tvp") + "\n");
        RunResult r = tavrel({"-l", "doc.txt"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Error opening phrase file"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("Doubled word"), std::string::npos) << r.out;
    }
}

// A table that fills the pool to its last bytes still loads and matches.
TEST_F(HostileInput, PhraseFileThatFillsThePoolLoadsAndMatches)
{
    // Find through the program's own loader how many long lines fit.
    std::vector<std::string> lines;
    auto line_for = [](int i) {
        return phrase_code(i) + " word|" + std::string(40, 'd') + "|" + std::string(39, 's') +
               std::to_string(i % 10) + "|9";
    };
    reset_string_pool();
    set_phrase_messages_quiet(true);
    PhraseEntry entry;
    while (parse_phrase_line(line_for(static_cast<int>(lines.size())).c_str(), entry) == 0)
        lines.push_back(line_for(static_cast<int>(lines.size())));
    set_phrase_messages_quiet(false);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_GT(string_pool.next, POOL_SIZE - 200) << "the pool should be all but full";
    write_phrase_lines(dir.file("full.tvp"), lines);
    configure("PATTERN_FILE=" + dir.file("full.tvp") + "\n");
    int last = static_cast<int>(lines.size()) - 1;
    ASSERT_TRUE(dir.write("doc.txt", "We saw " + phrase_code(last) + " word here.\n"));
    RunResult r = tavrel({"-l", "doc.txt"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(std::string(40, 'd')), std::string::npos) << r.out;
}

// A configuration file of 1 MB: only its first 128 lines count, nothing hangs, and
// what is past the limit changes nothing.
TEST_F(HostileInput, ConfigurationOfOneMegabyteChangesNothingPastItsLimits)
{
    ASSERT_TRUE(dir.write("doc.txt", "The the end. it was here, i.e. there.\n"));
    RunResult defaults = tavrel({"-b", "doc.txt"});
    ASSERT_EQ(defaults.status, 1) << defaults.err;
    std::string comments;
    while (comments.size() < (1u << 20))
        comments += "# a comment line that says nothing at all\n";
    std::string garbage;
    std::mt19937 random(3);
    while (garbage.size() < (1u << 20))
        garbage.push_back(static_cast<char>(random() % 256 == '\n' ? 'x' : random() % 256));
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"1 MB of comments, then a setting",
         comments + "REPORTING_LEVEL=0\nPROBLEM_FG_COLOR=99999999999\n"},
        {"one line of 1 MB", "REPORTING_LEVEL=" + std::string(1 << 20, '9') + "\n"},
        {"1 MB of random bytes", garbage},
        {"1 MB of NUL bytes", std::string(1 << 20, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.text);
        RunResult r = tavrel({"-b", "doc.txt"}, 10000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, defaults.status) << r.err;
        EXPECT_EQ(r.out, defaults.out);
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    }
}

}  // namespace
