// Typographic punctuation of UTF-8 documents: in UTF-8 reading, curly
// quotes, dashes, the ellipsis and the no-break space count as their ASCII
// forms for every rule, tally and statistic; in code page 437 reading, nothing changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "support/temp_dir.h"
#include "text/document_bytes.h"
#include "text/document_reader.h"
#include "text/utf8_harness.h"

namespace {

#define LSQUO "\xE2\x80\x98"
#define RSQUO "\xE2\x80\x99"
#define LDQUO "\xE2\x80\x9C"
#define RDQUO "\xE2\x80\x9D"
#define NDASH "\xE2\x80\x93"
#define MDASH "\xE2\x80\x94"
#define HELLIP "\xE2\x80\xA6"
#define NBSP "\xC2\xA0"

struct ReadWord {
    std::string text;
    std::string norm;
    int64_t start;
    int64_t end;
};

class Utf8Reader : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        settings.STRICT_WORDS = 0;  // every raw token is a word
        settings.ENCODING = ENCODING_UTF8;
    }
    void TearDown() override
    {
        close_document();
        reset_settings();
    }
    std::vector<ReadWord> read_all(const std::string& bytes)
    {
        EXPECT_TRUE(dir.write("doc.txt", bytes));
        EXPECT_FALSE(open_document(dir.file("doc.txt").c_str()));
        reset_reader_state();
        std::vector<ReadWord> words;
        Token token;
        while (read_token(token))
            words.push_back({token.text, token.norm, token.start, token.end});
        return words;
    }
    TempDir dir;
};

std::string describe(const std::vector<ReadWord>& words)
{
    std::string out;
    for (const ReadWord& w : words) {
        if (!out.empty())
            out += " ";
        out += w.text + "/" + w.norm + "@" + std::to_string(w.start) + "-" + std::to_string(w.end);
    }
    return out;
}

TEST_F(Utf8Reader, TakesTheMarksAsTheirAsciiFormsWithFileOffsets)
{
    struct Case {
        const char* bytes;
        const char* words;  // text/norm@start-end, blank-separated
    };
    const Case cases[] = {
        {"don" RSQUO "t", "don't/don't@0-7"},
        {LSQUO "tis " LDQUO "Stop," RDQUO " he said.",
         "'tis/'tis@0-6 \"Stop,\"/stop@7-18 he/he@19-21 said./said@22-27"},
        {"well" MDASH "known and " NDASH " so",
         "well/well@0-4 known/known@7-12 and/and@13-16 so/so@21-23"},
        {"wait" HELLIP " then", "wait.../wait@0-7 then/then@8-12"},
        {"a" NBSP "b", "a/a@0-1 b/b@3-4"},
        // Characters from 0x80 up that are no letters stay separators, as do
        // broken sequences.
        {"caf\xC2\xA9 x\xE2\x80 y\xE2", "caf/caf@0-3 x/x@6-7 y/y@10-11"},
        {"dogs" RSQUO, "dogs'/dogs@0-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(describe(read_all(c.bytes)), c.words);
    }
}

TEST_F(Utf8Reader, MarkAcrossTheBufferEndIsOneCharacter)
{
    // The three bytes of the apostrophe straddle the end of the first buffer.
    for (int blanks = READER_BUFFER_SIZE - 6; blanks <= READER_BUFFER_SIZE; ++blanks) {
        SCOPED_TRACE(blanks);
        std::string doc(static_cast<size_t>(blanks), ' ');
        doc += "don" RSQUO "t go";
        std::vector<ReadWord> words = read_all(doc);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].text, "don't");
        EXPECT_EQ(words[0].start, blanks);
        EXPECT_EQ(words[0].end, blanks + 7);
        EXPECT_EQ(words[1].text, "go");
        EXPECT_EQ(words[1].start, blanks + 8);
    }
}

TEST_F(Utf8Reader, LongRunsKeepThirtyNineCharacters)
{
    std::string letters38(38, '1');  // digits: a norm of 39 letters would not be a word
    std::string letters39(39, '2');
    // An ellipsis cut by the limit ends the word; a mark as the 40th character is dropped.
    std::vector<ReadWord> cut = read_all(letters38 + HELLIP "x");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].text, letters38 + ".");
    EXPECT_EQ(cut[0].end, 41);
    EXPECT_EQ(cut[1].text, "x");
    std::vector<ReadWord> dropped = read_all(letters39 + RSQUO "s");
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].text, letters39);
    EXPECT_EQ(dropped[0].end, 39);
    EXPECT_EQ(dropped[1].text, "s");
    EXPECT_EQ(dropped[1].start, 42);
}

TEST_F(Utf8Reader, SettingOffKeepsEveryHighByteASeparator)
{
    settings.ENCODING = ENCODING_UTF8;
    EXPECT_EQ(describe(read_all("don" RSQUO "t")), "don't/don't@0-7");
    // The setting is taken per document: a change shows at the next reset.
    settings.ENCODING = ENCODING_CP437;
    EXPECT_EQ(describe(read_all("don" RSQUO "t")), "don/don@0-3 t/t@6-7");
}

TEST_F(Utf8Reader, DocumentTextGivesTheOriginalCharacters)
{
    const std::string doc = LDQUO "Don" RSQUO "t" RDQUO " wait" HELLIP " plain";
    EXPECT_TRUE(dir.write("doc.txt", doc));
    ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
    reset_reader_state();
    const char* expected[] = {LDQUO "Don" RSQUO "t" RDQUO, "wait" HELLIP, "plain"};
    char out[TOKEN_BYTES_MAX + 1];
    Token token;
    for (const char* want : expected) {
        ASSERT_TRUE(read_token(token));
        int n = token_document_text(token, out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), want);
    }
    // Bytes that no longer read as the word give the word's own text.
    Token first;
    seek_position(0);
    ASSERT_TRUE(read_token(first));
    EXPECT_TRUE(dir.write("doc.txt", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d"));
    EXPECT_EQ(token_document_text(first, out), 7);
    EXPECT_STREQ(out, "\"Don't\"");
}

TEST_F(Utf8Reader, DocumentTextWithTheSettingOffIsTheText)
{
    settings.ENCODING = ENCODING_CP437;
    EXPECT_TRUE(dir.write("doc.txt", "it" RSQUO "s"));
    ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
    reset_reader_state();
    Token token;
    ASSERT_TRUE(read_token(token));
    char out[TOKEN_BYTES_MAX + 1];
    EXPECT_EQ(token_document_text(token, out), 2);
    EXPECT_STREQ(out, "it");
}

class Utf8Check : public ::testing::Test {
protected:
    void SetUp() override { prepare_checks(); }
    void TearDown() override { reset_settings(); }
    TempDir dir;
};

std::string joined(const std::vector<std::string>& problems)
{
    std::string out;
    for (const std::string& p : problems)
        out += (out.empty() ? "" : " | ") + p;
    return out;
}

TEST_F(Utf8Check, RulesSeeTheAsciiForms)
{
    struct Case {
        const char* bytes;
        const char* problems;
    };
    const Case cases[] = {
        {"We don" RSQUO "t go home often.", ""},
        {"She said " LDQUO "a" RDQUO " to us.", ""},
        {"She said " LDQUO "a to us.", "Unbalanced quotation marks [--]"},
        {"He said " LDQUO "stop" RDQUO ". We went.",
         "Period or comma outside quotation [\"stop\". ]"},
        {"We saw the" MDASH "the cat.", "Doubled word [the the ]"},
        {"We saw the" NBSP "the cat.", "Doubled word [the the ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(joined(check_text(dir, c.bytes, true).problems), c.problems);
    }
}

TEST_F(Utf8Check, EmDashSeparatesWordsForTheStatistics)
{
    CheckOutcome on = check_text(dir, "One" MDASH "two three.", true);
    EXPECT_EQ(on.counters.words, 3u);
    CheckOutcome apostrophe = check_text(dir, "We don" RSQUO "t.", true);
    EXPECT_EQ(apostrophe.counters.words, 2u);
}

// Random documents built from words, ASCII punctuation, the UTF-8 marks, other
// UTF-8 characters and broken sequences.
std::string random_document(unsigned seed)
{
    static const char* const WORDS[] = {"the", "The",  "don",  "t",  "a",       "of", "cat", "in",
                                        "was", "U.S.", "e.g.", "ie", "realise", "at", "Big", "go"};
    static const char* const GLUE[] = {".", ",", "(", ")",   "\"",  "'",   "[",   "]",    "{", "}",
                                       ";", ":", "?", RSQUO, LSQUO, LDQUO, RDQUO, HELLIP, "!"};
    static const char* const GAPS[] = {
        " ",   " ",   " ",        "\n",           "-",        "--",   NBSP,
        MDASH, NDASH, "\xC2\xA9", "\xE2\x82\xAC", "\xE2\x80", "\xC2", "\t"};
    std::mt19937 random(seed);
    auto pick = [&](auto& list) { return list[random() % (sizeof list / sizeof list[0])]; };
    std::string doc;
    while (doc.size() < 6000) {
        if (random() % 3 == 0)
            doc += pick(GLUE);
        doc += pick(WORDS);
        if (random() % 2 == 0)
            doc += pick(GLUE);
        doc += pick(GAPS);
    }
    return doc;
}

void expect_same(const CheckOutcome& a, const CheckOutcome& b)
{
    EXPECT_EQ(a.problems, b.problems);
    EXPECT_EQ(a.counters.words, b.counters.words);
    EXPECT_EQ(a.counters.sentences, b.counters.sentences);
    EXPECT_EQ(a.counters.syllables, b.counters.syllables);
    EXPECT_EQ(a.counters.complex_words, b.counters.complex_words);
    EXPECT_EQ(a.counters.passive_sentences, b.counters.passive_sentences);
    EXPECT_EQ(a.counters.small_words, b.counters.small_words);
    EXPECT_EQ(a.counters.problems_detected, b.counters.problems_detected);
    EXPECT_EQ(a.paren_balance, b.paren_balance);
    EXPECT_EQ(a.brace_balance, b.brace_balance);
    EXPECT_EQ(a.bracket_balance, b.bracket_balance);
    EXPECT_EQ(a.quote_count, b.quote_count);
}

TEST_F(Utf8Check, SettingOnChecksAsTheAsciiDocument)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::string doc = random_document(seed);
        CheckOutcome on = check_text(dir, doc, true);
        CheckOutcome ascii = check_text(dir, ascii_forms(doc), false);
        expect_same(on, ascii);
        EXPECT_GT(on.counters.words, 500u);
    }
}

TEST_F(Utf8Check, SettingOffChecksAsIfEveryHighByteWereABlank)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::string doc = random_document(seed);
        expect_same(check_text(dir, doc, false), check_text(dir, blank_high_bytes(doc), false));
    }
}

// The report block of a problem after `words` words of the document, as the
// report file holds it; the file is removed afterwards.
std::string report_block(const TempDir& dir, const std::string& bytes, bool utf8, int words)
{
    EXPECT_TRUE(dir.write("doc.txt", bytes));
    settings.ENCODING = utf8 ? ENCODING_UTF8 : ENCODING_CP437;
    EXPECT_FALSE(open_document(dir.file("doc.txt").c_str()));
    reset_document_check();
    Token token;
    for (int i = 0; i < words; ++i)
        EXPECT_TRUE(read_token(token));
    EXPECT_TRUE(write_problem_block(REPORT_FILE, "word ", "Description", "Suggestion"));
    close_document();
    std::string name = report_file_name();
    std::string block = dir.read(name.substr(dir.path().size() + 1));
    std::remove(name.c_str());
    return block;
}

TEST_F(Utf8Check, ReportContextShowsTheDocumentsOwnCharacters)
{
    const std::string doc =
        "First. He said " LDQUO "don" RSQUO "t wait" HELLIP RDQUO " and left" MDASH "quickly.\n";
    std::string on = report_block(dir, doc, true, 4);
    EXPECT_NE(on.find("    Context:     He said " LDQUO "don" RSQUO "t wait" HELLIP RDQUO
                      " and left quickly. \n"),
              std::string::npos)
        << on;
    std::string off = report_block(dir, doc, false, 4);
    EXPECT_NE(off.find("    Context:     He said don wait and left quickly. \n"), std::string::npos)
        << off;
}

TEST_F(Utf8Check, ReportContextBreaksLinesByTheWordsText)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::string doc = random_document(seed);
        for (int words : {3, 30, 200}) {
            SCOPED_TRACE(words);
            std::string block = ascii_forms(report_block(dir, doc, true, words));
            // The context lines, with the label or its blanks taken off.
            std::vector<std::string> lines;
            size_t at = block.find("    Context:     ");
            ASSERT_NE(at, std::string::npos);
            for (size_t end; (end = block.find('\n', at)) != std::string::npos; at = end + 1) {
                std::string line = block.substr(at, end - at);
                if (line.rfind("    Problem:", 0) == 0)
                    break;
                lines.push_back(line);
            }
            // Lines of at most 60 characters in their ASCII forms, each broken only
            // where the next word would not fit.
            std::string words_shown;
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_LE(lines[i].size(), 60u) << lines[i];
                std::string rest = lines[i].substr(17);
                words_shown += rest;
                if (i + 1 < lines.size()) {
                    std::string next = lines[i + 1].substr(17);
                    EXPECT_GE(lines[i].size() + next.find(' '), 60u) << lines[i];
                }
            }
            std::string words_read;
            for (int i = 0; i < context_words.count; ++i)
                words_read += std::string(context_words.words[i].text) + " ";
            EXPECT_EQ(words_shown, words_read);
            EXPECT_GT(context_words.count, 2);
        }
    }
}

}  // namespace
