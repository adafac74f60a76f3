// Batch outputs on standard output: the -b report text (the very bytes the
// report file would hold), its buffering and failure, and the -l problem lines.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "check/outputs.h"
#include "report/output_fixture.h"
#include "report/report_file.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

const char* const LETTER = "Dear friend, the the letter came.\nIt was was late.\n(Unclosed\n";

// What the problem dialog and the summary do when the user saves everything,
// to the report file or, as -b does, to standard output.
void save_everything(ReportDestination to)
{
    begin_check("letter.txt", LETTER);
    read_words(4);
    (void)write_problem_block(to, "the the ", "Doubled word", "Delete one");
    read_words(4);
    (void)write_problem_block(to, "was was ", "Doubled word", "Delete one");
    read_words(1);
    close_document();
    (void)write_problem_block(to, "--", "Unbalanced parentheses", "Close them");
    if (to == REPORT_STDOUT) {
        (void)write_report_stdout("Summary for letter.txt\n");
    } else if (open_report_file()) {
        (void)write_report("Summary for letter.txt\n");
        close_report_file();
    }
    finish_printing();
}

class BatchReport : public OutputFixture {};

TEST_F(BatchReport, StandardOutputHoldsTheBytesOfTheReportFile)
{
    save_everything(REPORT_FILE);
    std::string file = read_file("letter.T01");
    ASSERT_NE(file, "<missing>");
    ASSERT_EQ(unlink("letter.T01"), 0);

    run_output = &OUTPUT_REPORT;
    testing::internal::CaptureStdout();
    save_everything(REPORT_STDOUT);
    save_everything(REPORT_STDOUT);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, file + file);
    EXPECT_FALSE(exists("letter.T01")) << "batch runs create no report file";
}

TEST_F(BatchReport, OutputWaitsInTheBufferUntilTheDocumentEnds)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    int saved = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(ends[1], STDOUT_FILENO), STDOUT_FILENO);
    run_output = &OUTPUT_REPORT;
    begin_check("doc.txt", "Some words here.\n");
    bool written = write_problem_block(REPORT_STDOUT, "p", "d", "s");
    char bytes[4096];
    ssize_t before = read(ends[0], bytes, sizeof bytes);
    int before_errno = errno;
    finish_printing();
    ssize_t after = read(ends[0], bytes, sizeof bytes);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(ends[0]);
    close(ends[1]);
    EXPECT_TRUE(written);
    EXPECT_EQ(before, -1);
    EXPECT_EQ(before_errno, EAGAIN);
    ASSERT_GT(after, 0);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(after)).rfind(report_header("doc.txt"), 0),
              0u);
}

TEST_F(BatchReport, FullStandardOutputIsAFailureToldOnce)
{
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    int saved = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(full, STDOUT_FILENO), STDOUT_FILENO);
    close(full);
    run_output = &OUTPUT_REPORT;
    testing::internal::CaptureStderr();
    save_everything(REPORT_STDOUT);
    save_everything(REPORT_STDOUT);
    std::string err = testing::internal::GetCapturedStderr();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_TRUE(report_output_failed());
    size_t first = err.find("Error saving problem report.");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("Error saving problem report.", first + 1), std::string::npos) << err;
}

TEST_F(BatchReport, ControlBytesReachATerminalOnlyAsQuestionMarks)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);  // no line-end translation, so the bytes arrive as written
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    int saved = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(slave, STDOUT_FILENO), STDOUT_FILENO);
    run_output = &OUTPUT_REPORT;
    reset_report_output();
    begin_check("a\x1b]0;X\a.txt", "Words.\n");
    // ESC, BEL, DEL and the UTF-8 form of CSI; an accented letter stays whole.
    bool written = write_problem_block(REPORT_STDOUT, "p", "\x1b[2J\x7f",
                                       "\xc2\x9b"
                                       "1m caf\xc3\xa9");
    finish_printing();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    char bytes[4096];
    ssize_t n = read(master, bytes, sizeof bytes);
    close(master);
    close(slave);
    ASSERT_TRUE(written);
    ASSERT_GT(n, 0);
    std::string shown(bytes, static_cast<size_t>(n));
    EXPECT_NE(shown.find("Document: a?]0;X?.txt\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("    Description: ?[2J?\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("    Suggestion:  ?1m caf\xc3\xa9\n"), std::string::npos) << shown;
}

// What one write of the batch output shows on a terminal: standard output is
// a pseudo-terminal in raw mode while it runs, so the bytes arrive as written.
std::string shown_on_terminal(const Output* mode, const std::string& name)
{
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return "";
    }
    int saved = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    run_output = mode;
    reset_report_output();
    begin_check(name, "Words.\n");
    if (mode == &OUTPUT_LINES)
        write_problem_line(ProblemReport{RULE_UNBALANCED_PARENTHESIS, 5, "--",
                                         "Unbalanced parentheses", "Close them"});
    else
        EXPECT_TRUE(write_problem_block(REPORT_STDOUT, "p", "d", "s"));
    finish_printing();
    close_document();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    char bytes[4096];
    ssize_t n = read(master, bytes, sizeof bytes);
    close(master);
    close(slave);
    return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : "";
}

// C1 controls, as the byte 0x9B (CSI to an 8-bit terminal) and as U+009B in
// UTF-8, are shown as ESC is; other characters, 0x9B inside a valid one included,
// stay as they are.
TEST_F(BatchReport, C1ControlsOfANameReachATerminalOnlyAsQuestionMarks)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"a\x9b"
         "31m.txt",
         "a?31m.txt"},
        {"a\xc2\x9b"
         "31m.txt",
         "a?31m.txt"},
        {"a\x1b[31m.txt", "a?[31m.txt"},
        {"\x85\x90\x9f.txt", "???.txt"},
        {"caf\xc3\xa9 \xdb\x9b.txt", "caf\xc3\xa9 \xdb\x9b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shown_on_terminal(&OUTPUT_LINES, c.name),
                  std::string(c.shown) +
                      ": warning: Unbalanced parentheses: Close them (unbalanced-parenthesis)\n");
        std::string block = shown_on_terminal(&OUTPUT_REPORT, c.name);
        EXPECT_NE(block.find(std::string("\nDocument: ") + c.shown + "\n"), std::string::npos)
            << block;
    }
}

class ProblemLine : public OutputFixture {};

// Read up to and including the n-th token whose text is `text`.
Token find_word(const char* text, int n = 1)
{
    Token token{};
    while (read_token(token))
        if (strcmp(token.text, text) == 0 && --n == 0)
            return token;
    ADD_FAILURE() << "no word " << text;
    return token;
}

void line_for(const Token& first, const Token& second, const char* problem)
{
    clear_problem_words();
    add_problem_word(first);
    add_problem_word(second);
    write_problem_line(ProblemReport{RULE_DOUBLED_WORD, 5, problem, "Doubled word", "Delete one"});
}

TEST_F(ProblemLine, GivesLineAndByteColumnOfTheFirstProblemWord)
{
    run_output = &OUTPUT_LINES;
    testing::internal::CaptureStdout();
    // Line ends of either kind; a two-byte character before the word counts two columns.
    begin_check("doc.txt", "Line one one.\r\nSecond line\nth\xC3\xA9 the the end.\n");
    Token one = find_word("one");
    Token one_again = find_word("one.");
    Token second = find_word("Second");
    Token line = find_word("line");
    Token the = find_word("the");
    Token the_again = find_word("the");
    line_for(the, the_again, "the the ");
    // Earlier words than the last one asked for: counted back from it.
    line_for(one, one_again, "one one. ");
    line_for(second, line, "Second line ");
    clear_problem_words();
    write_problem_line(ProblemReport{RULE_UNBALANCED_PARENTHESIS, 8, "--", "Unbalanced parentheses",
                                     "Close them"});
    finish_printing();
    close_document();

    // A new document starts counting afresh, even at an offset past the old one.
    begin_check("two.txt", "Alpha beta gamma delta epsilon zeta eta theta the the\n");
    Token second_the = find_word("the");
    Token second_the_again = find_word("the");
    line_for(second_the, second_the_again, "the the ");
    finish_printing();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "doc.txt:3:6: warning: Doubled word: Delete one [the the] (doubled-word)\n"
              "doc.txt:1:6: warning: Doubled word: Delete one [one one.] (doubled-word)\n"
              "doc.txt:2:1: warning: Doubled word: Delete one [Second line] (doubled-word)\n"
              "doc.txt: error: Unbalanced parentheses: Close them (unbalanced-parenthesis)\n"
              "two.txt:1:47: warning: Doubled word: Delete one [the the] (doubled-word)\n");
}

TEST_F(ProblemLine, LeavesTheReaderWhereItWas)
{
    run_output = &OUTPUT_LINES;
    testing::internal::CaptureStdout();
    begin_check("doc.txt", "One\ntwo two\nthree four\n");
    Token two = find_word("two");
    Token two_again = find_word("two");
    line_for(two, two_again, "two two ");
    Token next;
    ASSERT_TRUE(read_token(next));
    finish_printing();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(next.text, "three");
    EXPECT_EQ(out, "doc.txt:2:1: warning: Doubled word: Delete one [two two] (doubled-word)\n");
}

// Lines written straight into the buffer meet its end at every place and are
// split across two writes there; a line longer than the whole buffer goes
// through on its own. Either way the bytes are those of the line, and a line
// number of many digits is written whole.
TEST_F(ProblemLine, LinesAcrossTheBufferEndAndLongerThanItComeWhole)
{
    run_output = &OUTPUT_LINES;
    testing::internal::CaptureStdout();
    begin_check("doc.txt", std::string(1234566, '\n') + "Last.\n");
    std::string expected;
    const std::string long_text(70000, 'x');
    for (int i = 0; i < 3000; ++i) {
        std::string description = "Description " + std::string(static_cast<size_t>(i % 37), 'd');
        clear_problem_words();
        write_problem_line(ProblemReport{RULE_UNBALANCED_BRACE, 2, "--", description.c_str(),
                                         i == 1500 ? long_text.c_str() : "Close"});
        expected += "doc.txt: note: " + description + ": " + (i == 1500 ? long_text : "Close") +
                    " (unbalanced-brace)\n";
    }
    Token last = find_word("Last.");
    clear_problem_words();
    add_problem_word(last);
    write_problem_line(ProblemReport{RULE_DOUBLED_WORD, 9, "Last. ", "Doubled word", "Delete one"});
    finish_printing();
    expected += "doc.txt:1234567:1: error: Doubled word: Delete one [Last.] (doubled-word)\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
