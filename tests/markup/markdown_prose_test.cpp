// Markdown read as prose, one construct a row: a small document checked
// through the check driver and the problems it gives, with the file's lines
// and columns, and the sentences the summary counts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "markup/markup_source.h"
#include "phrases/phrase_table.h"
#include "report/report_file.h"
#include "text/check_counters.h"
#include "text/check_files.h"

namespace {

// "LINE:COLUMN Description [PROBLEM]" for each line of -l, the name, the level,
// the suggestion and the rule left out.
std::string problems_of(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    std::string result;
    while (std::getline(lines, line)) {
        size_t name = line.find(':');
        size_t column = line.find(": ", name + 1);
        size_t level = line.find(": ", column + 2);
        size_t description = line.find(": ", level + 2);
        size_t problem = line.rfind(" [");
        size_t rule = line.rfind(" (");
        if (name == std::string::npos || column == std::string::npos ||
            level == std::string::npos || description == std::string::npos ||
            problem == std::string::npos || rule == std::string::npos || rule < problem) {
            result += "?" + line + "\n";
            continue;
        }
        result += line.substr(name + 1, column - name - 1) + " " +
                  line.substr(level + 2, description - level - 2) +
                  line.substr(problem, rule - problem) + "\n";
    }
    return result;
}

class MarkdownProse : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_check_state(true);
        phrase_table.count = 0;
        rebuild_letter_index();
        run_output = &OUTPUT_LINES;
    }
    void TearDown() override { run_output = &OUTPUT_SCREEN; }

    std::string check(const std::string& text, MarkupKind kind = MARKUP_MARKDOWN)
    {
        testing::internal::CaptureStdout();
        check_document_text("doc.md", reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int64_t>(text.size()), kind);
        flush_report_output();
        return problems_of(testing::internal::GetCapturedStdout());
    }
};

struct Row {
    const char* construct;
    const char* document;
    const char* problems;
    uint32_t sentences;  // as the summary counts them
};

// What is prose and what is markup.
const Row PROSE_ROWS[] = {
    {"paragraph", "Use x.y here.\n", "1:5 Missing or incorrect spacing [x.y]\n", 1},
    {"heading", "# Set a,b now\n", "1:7 Missing or incorrect spacing [a,b]\n", 1},
    {"emphasis, after its marks", "It is *very,good* and **x.y**.\n",
     "1:8 Missing or incorrect spacing [very,good]\n1:25 Missing or incorrect spacing [x.y]\n", 1},
    {"strikethrough", "~~a,b~~ here.\n", "1:3 Missing or incorrect spacing [a,b]\n", 1},
    {"block quote", "> It is the the end.\n", "1:9 Doubled word [the the]\n", 1},
    {"list item and task", "- [ ] Add x,y now\n", "1:11 Missing or incorrect spacing [x,y]\n", 1},
    {"table cell", "| Key | Value |\n|---|---|\n| Some x,y | Other |\n",
     "3:8 Missing or incorrect spacing [x,y]\n", 4},
    {"link text", "See [x.y](http://a.b/c,d \"q.r\") now.\n",
     "1:6 Missing or incorrect spacing [x.y]\n", 1},
    {"fenced code", "Text here.\n\n```sh\nmake x.y a,b\n```\n", "", 1},
    {"unclosed fence", "Text here.\n\n~~~\nmake x.y a,b\n", "", 1},
    {"indented code", "Text here.\n\n    make x.y a,b\n", "", 1},
    {"code span", "Use `x.y` and ``a,b`` now.\n", "", 1},
    {"inline HTML", "A <span class=\"a,b\">word</span> here.\n", "", 1},
    {"block HTML", "Text here.\n\n<div>\nx.y a,b\n</div>\n", "", 1},
    {"autolink", "See <http://a.b/c,d> now.\n", "", 1},
    {"bare URL and www", "See http://a.b/c,d and www.a.b/x,y now.\n", "", 1},
    {"e-mail address", "Write to a.b@c.d now.\n", "", 1},
    {"reference definition", "See [docs] now.\n\n[docs]: http://a.b/c,d \"x.y\"\n", "", 1},
    {"YAML front matter", "---\ntitle: x.y\n---\nSome a,b here.\n",
     "4:6 Missing or incorrect spacing [a,b]\n", 1},
    {"TOML front matter", "+++\ntitle = \"x.y\"\n+++\nFine.\n", "", 1},
    {"math", "Take $x.y$ and $$a,b$$ now.\n", "", 1},
    {"character reference in a word", "It is don&rsquo;t and a,b.\n",
     "1:23 Missing or incorrect spacing [a,b.]\n", 1},
    {"no-break space", "It was one&nbsp;one time.\n", "1:8 Doubled word [one one]\n", 1},
    {"backslash escape", "A \\*star\\* here.\n", "", 1},
};

// Where the structure ends sentences.
const Row STRUCTURE_ROWS[] = {
    {"heading then small letter", "# Installation\n\nthe tool runs.\n", "", 2},
    {"list items", "- first item\n- second item\n- third\n", "", 3},
    {"no doubled word across blocks", "# Hello\n\nhello there.\n", "", 2},
    {"preposition at a heading's end", "# Things to think of\n\nText.\n",
     "1:19 Last word of sentence is a preposition [of]\n", 2},
    {"a sentence that begins with code", "Text here. `x` is fine.\n", "", 2},
    {"a mark of its own still counts", "Done.\n\n- next item\n",
     "1:1 Sentence starts with small letter [Done. next]\n", 2},
    {"soft line break is no end", "One line\nand the next.\n", "", 1},
    {"nested list", "- outer item\n  - inner item\n", "", 2},
};

TEST_F(MarkdownProse, ChecksOnlyTheProseAtTheFilesPositions)
{
    for (const Row& row : PROSE_ROWS) {
        EXPECT_EQ(check(row.document), row.problems) << row.construct;
        EXPECT_EQ(counters.sentences, row.sentences) << row.construct;
    }
}

TEST_F(MarkdownProse, BlockEndsEndSentencesButNeedAMarkForTheSmallLetterRule)
{
    for (const Row& row : STRUCTURE_ROWS) {
        EXPECT_EQ(check(row.document), row.problems) << row.construct;
        EXPECT_EQ(counters.sentences, row.sentences) << row.construct;
    }
}

TEST_F(MarkdownProse, CommentsTurnCheckingOffAndOn)
{
    const struct {
        const char* document;
        const char* problems;
    } rows[] = {
        {"The the a.\n<!-- tavrel off -->\nThe the b.\n<!-- tavrel on -->\nThe the c.\n",
         "1:1 Doubled word [The the]\n5:1 Doubled word [The the]\n"},
        // Left open, it holds to the end.
        {"The the a.\n\n<!-- tavrel off -->\n\nThe the b.\n\nThe the c.\n",
         "1:1 Doubled word [The the]\n"},
        {"<!-- tavrel off-next-line -->\nThe the b.\nThe the c.\n", "3:1 Doubled word [The the]\n"},
        {"<!--  TAVREL   Off -->\nThe the b.\n", ""},
        {"<!-- tavrel offside -->\nThe the b.\n", "2:1 Doubled word [The the]\n"},
        // A comment in code is code, not a switch.
        {"`<!-- tavrel off -->`\n\nThe the b.\n", "3:1 Doubled word [The the]\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(check(row.document), row.problems) << row.document;
}

TEST_F(MarkdownProse, PlainTextKindReadsTheMarkupAsText)
{
    EXPECT_EQ(check("Use `x.y` now.\n", MARKUP_TEXT), "1:5 Missing or incorrect spacing [`x.y`]\n");
}

// The bytes the reader is given: the file's length and line ends, markup blank.
TEST(MarkupProse, KeepsLengthAndLineEndsAndReadsReferencesInPlace)
{
    std::string text = "# T&amp;C\r\n\n`a`\n\ncaf&eacute;s&nbsp;x &#8217;y&#x2019;\n&bogus; z\n";
    std::string prose = text;
    MarkupMap map;
    std::vector<int64_t> breaks;
    std::vector<int64_t> hidden;
    make_prose(MARKUP_MARKDOWN, reinterpret_cast<unsigned char*>(prose.data()),
               static_cast<int64_t>(prose.size()), map, breaks, hidden);
    // Each reading in its reference's place, the rest of the word moved up to
    // it; an unknown name stays as written.
    EXPECT_EQ(prose,
              "  T&C    \r\n\n   \n\ncaf\xC3\xA9s            x 'y'             \n&bogus; z\n");
    // Just after "T&C" and "z": the ends of the blocks' prose (the code span's
    // paragraph has none).
    EXPECT_EQ(breaks, (std::vector<int64_t>{5, 63}));
    EXPECT_EQ(hidden, (std::vector<int64_t>{9}));  // the markup from the heading's end to the code
}

}  // namespace
