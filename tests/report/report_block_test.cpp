// Problem blocks: the rule, the context lines around the reading position
// wrapped at 60 columns, the three texts written whole, and the header that
// stands once at the top of each destination per check.
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "report/output_fixture.h"
#include "report/report_file.h"
#include "text/document_reader.h"

namespace {

const std::string RULE(57, '-');
const std::string LABEL = "    Context:     ";
const std::string INDENT(17, ' ');

std::string texts_part(const std::string& problem, const std::string& description,
                       const std::string& suggestion)
{
    return "    Problem:     " + problem + "\n" + "    Description: " + description + "\n" +
           "    Suggestion:  " + suggestion + "\n\n";
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class WriteProblemBlock : public OutputFixture {};

TEST_F(WriteProblemBlock, TwoSavesAndASummaryGiveOneHeaderThenEverythingInOrder)
{
    begin_check("letter.txt", "Dear friend, the the letter came.\n");
    read_words(4);
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "the the ", "Doubled word", "Delete one"));
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "--", "Second", "Again"));
    ASSERT_TRUE(open_report_file());
    ASSERT_TRUE(write_report("Summary line\n"));
    close_report_file();
    const std::string context = LABEL + "friend, the the letter came. \n";
    EXPECT_EQ(read_file("letter.T01"), report_header("letter.txt") + RULE + "\n" + context +
                                           texts_part("the the ", "Doubled word", "Delete one") +
                                           RULE + "\n" + context +
                                           texts_part("--", "Second", "Again") + "Summary line\n");
}

TEST_F(WriteProblemBlock, ContextLinesStopBeforeSixtyColumns)
{
    // After the label and a 39-character word with its blank a line holds 57
    // columns: a 2-letter word still fits (60 with its blank), a 3-letter one
    // would reach 60 before its blank and goes to the next line.
    const std::string long_word = "abcdefghijklmnopqrstuvwxyzabcd,,,,,,,,,";
    ASSERT_EQ(long_word.size(), 39u);
    struct WrapCase {
        const char* after;
        const char* first_line_end;
        const char* second_line;
    };
    const WrapCase cases[] = {
        {"by a tail", " by ", "a tail "},
        {"xyz a tail", " ", "xyz a tail "},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.after);
        begin_check("doc.txt", "Dropped " + long_word + " " + c.after + "\n");
        read_words(2);
        ASSERT_TRUE(write_problem_block(REPORT_FILE, "p", "d", "s"));
        std::vector<std::string> lines = split_lines(read_file(report_file_name()));
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[5], LABEL + long_word + c.first_line_end);
        EXPECT_EQ(lines[6], INDENT + c.second_line);
        EXPECT_EQ(lines[7], "    Problem:     p");
        close_document();
    }
}

TEST_F(WriteProblemBlock, ContextOfFortyWordsFromAboutOneHundredSixtyBytesBack)
{
    // Words "ta00" to "ta59", five bytes each: word k starts at byte 5k.
    std::string document;
    for (int k = 0; k < 60; ++k)
        document += "ta" + std::string(k < 10 ? "0" : "") + std::to_string(k) + " ";
    begin_check("doc.txt", document);
    read_words(40);  // the reading position is now 200, past the blank after ta39
    ASSERT_EQ(tell_position(), 200);
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "p", "d", "s"));
    // 200 - 160 = 40 is the start of ta08: that word is dropped all the same.
    std::vector<std::string> lines = split_lines(read_file("doc.T01"));
    std::string context;
    for (size_t i = 5; i < lines.size() && lines[i].rfind("    Problem:", 0) != 0; ++i) {
        EXPECT_LE(lines[i].size(), 60u) << lines[i];
        context += lines[i].substr(17);
    }
    std::string expected;
    for (int k = 9; k < 49; ++k)
        expected += "ta" + std::string(k < 10 ? "0" : "") + std::to_string(k) + " ";
    EXPECT_EQ(context, expected);
    // The reader is back where it was: the next word is the one after ta39.
    Token next;
    ASSERT_TRUE(read_token(next));
    EXPECT_STREQ(next.text, "ta40");
}

TEST_F(WriteProblemBlock, NearTheStartTheFirstWordIsNotShown)
{
    begin_check("doc.txt", "First second third.\n");
    read_words(2);
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "p", "d", "s"));
    std::vector<std::string> lines = split_lines(read_file("doc.T01"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[5], LABEL + "second third. ");
}

TEST_F(WriteProblemBlock, AfterTheDocumentIsClosedTheContextIsTheBareLabel)
{
    begin_check("doc.txt", "(An open bracket.\n");
    read_words(3);
    close_document();
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "--", "Unbalanced", "Close it"));
    EXPECT_EQ(read_file("doc.T01"), report_header("doc.txt") + RULE + "\n" + LABEL + "\n" +
                                        texts_part("--", "Unbalanced", "Close it"));
}

TEST_F(WriteProblemBlock, LongTextsAreWrittenWholeAndLiterally)
{
    begin_check("doc.txt", "Words.\n");
    const std::string suggestion = std::string(500, 'x') + " %s%n%x";
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "%s%s ", "%n", suggestion.c_str()));
    std::vector<std::string> lines = split_lines(read_file("doc.T01"));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[6], "    Problem:     %s%s ");
    EXPECT_EQ(lines[7], "    Description: %n");
    EXPECT_EQ(lines[8], "    Suggestion:  " + suggestion);
}

TEST_F(WriteProblemBlock, PrinterGetsItsOwnHeaderOncePerCheck)
{
    set_printer("printed");
    begin_check("doc.txt", "Words of the doc.\n");
    ASSERT_TRUE(write_problem_block(REPORT_PRINTER, "a", "b", "c"));
    ASSERT_TRUE(print_report("Summary\n"));
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "a", "b", "c"));
    finish_printing();
    const std::string block = RULE + "\n" + LABEL + "of the doc. \n" + texts_part("a", "b", "c");
    EXPECT_EQ(read_file("printed"), report_header("doc.txt") + block + "Summary\n");
    EXPECT_EQ(read_file("doc.T01"), report_header("doc.txt") + block);
    close_document();

    begin_check("other.txt", "More words here.\n");
    ASSERT_TRUE(print_report("Next\n"));
    finish_printing();
    EXPECT_EQ(read_file("printed"), report_header("doc.txt") + block + "Summary\n" +
                                        report_header("other.txt") + "Next\n");
}

// The report file and the printer get UTF-8 as it stands: the document's name, its own
// marks in the context, and the problem's texts, never mapped to the code page or dropped.
TEST_F(WriteProblemBlock, FileAndPrinterGetUtf8AsItStands)
{
    set_printer("printed");
    settings.ENCODING = ENCODING_UTF8;
    const std::string name = "caf\xc3\xa9 \xd0\x9f\xd1\x80\xd0\xb8.txt";
    begin_check(name, "He said \xe2\x80\x9cwe could of gone\xe2\x80\x9d twice.\n");
    read_words(6);
    const char* description = "Na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81";
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "could of ", description, "could have"));
    ASSERT_TRUE(write_problem_block(REPORT_PRINTER, "could of ", description, "could have"));
    finish_printing();
    const std::string block = RULE + "\n" + LABEL +
                              "said \xe2\x80\x9cwe could of gone\xe2\x80\x9d twice. \n" +
                              texts_part("could of ", description, "could have");
    EXPECT_EQ(read_file("caf\xc3\xa9 \xd0\x9f\xd1\x80\xd0\xb8.T01"), report_header(name) + block);
    EXPECT_EQ(read_file("printed"), report_header(name) + block);
}

TEST_F(WriteProblemBlock, NeverWritesThroughALinkPutAtTheReportName)
{
    write_file("victim", "precious\n");
    begin_check("doc.txt", "Words.\n");
    ASSERT_STREQ(report_file_name(), "doc.T01");
    ASSERT_EQ(symlink("victim", "doc.T01"), 0);
    ASSERT_TRUE(write_problem_block(REPORT_FILE, "a", "b", "c"));
    EXPECT_EQ(read_file("victim"), "precious\n");
    EXPECT_STREQ(report_file_name(), "doc.T02");
    EXPECT_EQ(read_file("doc.T02").rfind(report_header("doc.txt"), 0), 0u);
}

}  // namespace
