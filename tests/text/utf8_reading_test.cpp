// Documents read as UTF-8: the words, norms and syllables of letters of every
// script, the problems the rules find in them, the same documents read as code
// page 437, and the choice that ENCODING=AUTO makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/unicode_letters.h"
#include "text/utf8_harness.h"

namespace {

// "text/norm:syllables@start-end" of every word, blank-separated.
std::string read_words(const TempDir& dir, const std::string& bytes, int encoding, bool strict)
{
    EXPECT_TRUE(dir.write("doc.txt", bytes));
    reset_settings();
    settings.ENCODING = static_cast<int16_t>(encoding);
    settings.STRICT_WORDS = strict ? 1 : 0;
    reset_document_check();
    EXPECT_FALSE(open_document(dir.file("doc.txt").c_str()));
    std::string out;
    Token token;
    while (read_token(token)) {
        if (!out.empty())
            out += " ";
        out += std::string(token.text) + "/" + token.norm + ":" +
               std::to_string(count_syllables(token)) + "@" + std::to_string(token.start) + "-" +
               std::to_string(token.end);
    }
    close_document();
    return out;
}

class Utf8Reading : public ::testing::Test {
protected:
    void TearDown() override { reset_settings(); }
    TempDir dir;
};

TEST_F(Utf8Reading, LettersOfEveryScriptMakeWords)
{
    struct Case {
        std::string bytes;
        bool strict;
        std::string words;
    };
    const std::string a29(29, 'a');
    const std::string limit = "123456789" + a29 + "\xC3\xA9\xC3\xA9" + "b";
    const Case cases[] = {
        // Accented Latin; syllables by the base letters of the vowels.
        {"caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9", true,
         "caf\xC3\xA9/caf\xC3\xA9:2@0-5 na\xC3\xAFve/na\xC3\xAFve:2@6-12 "
         "r\xC3\xA9sum\xC3\xA9/r\xC3\xA9sum\xC3\xA9:3@13-21"},
        {"\xC3\x85SE \xC3\xB8l", false, "\xC3\x85SE/\xC3\xA5se:1@0-4 \xC3\xB8l/\xC3\xB8l:1@5-8"},
        // Full case folding: the German sharp s and its capital fold to "ss".
        {"Stra\xC3\x9F"
         "e GRO\xE1\xBA\x9E",
         true,
         "Stra\xC3\x9F"
         "e/strasse:2@0-7 GRO\xE1\xBA\x9E/gross:1@8-14"},
        // Greek and Cyrillic, with their vowels.
        {"\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         true,
         "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1/"
         "\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1:4@0-16 "
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82/"
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82:2@17-29"},
        // A combining accent belongs to its letter; the norm is composed.
        {"cafe\xCC\x81 x", false, "cafe\xCC\x81/caf\xC3\xA9:2@0-6 x/x:1@7-8"},
        // A combining accent after no letter is a separator.
        {"\xCC\x81"
         "ab '\xCC\x81",
         false, "ab/ab:1@2-4 '/:1@5-6"},
        // A script without vowels: a word only when strict words are off.
        {"\xE6\x97\xA5\xE6\x9C\xAC is", false,
         "\xE6\x97\xA5\xE6\x9C\xAC/\xE6\x97\xA5\xE6\x9C\xAC:1@0-6 is/is:1@7-9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC is", true, "is/is:1@7-9"},
        // Bytes that are no valid UTF-8 separate words.
        {"na\xFFve caf\xC3 x\xE2\x80y \xC0\xAFz", false,
         "na/na:1@0-2 ve/ve:1@3-5 caf/caf:1@6-9 x/x:1@11-12 y/y:1@14-15 z/z:1@18-19"},
        // A byte order mark at the start is no word and no part of one.
        {"\xEF\xBB\xBFHello there", true, "Hello/hello:2@3-8 there/there:2@9-14"},
        // Apostrophes and hyphens as in ASCII, typographic ones as their ASCII forms.
        {"l\xE2\x80\x99\xC3\xA9t\xC3\xA9 na\xC3\xAFve-ish \xC3\xA9l\xC3\xA8ves'", true,
         "l'\xC3\xA9t\xC3\xA9/l'\xC3\xA9t\xC3\xA9:2@0-9 na\xC3\xAFve/na\xC3\xAFve:2@10-16 "
         "ish/ish:1@17-20 \xC3\xA9l\xC3\xA8ves'/\xC3\xA9l\xC3\xA8ves:3@21-30"},
        // The limit counts characters: the 39th is a two-byte letter, the 40th
        // (another) is dropped whole, and reading goes on after it.
        {limit, false, "123456789" + a29 + "\xC3\xA9/" + a29 + "\xC3\xA9:1@0-40 b/b:1@42-43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(read_words(dir, c.bytes, ENCODING_UTF8, c.strict), c.words);
    }
}

TEST_F(Utf8Reading, CodePage437ReadingKeepsEveryByteFrom0x80AsASeparator)
{
    // Today's words of the same documents: the letters before and after each
    // byte from 0x80 up are words of their own.
    EXPECT_EQ(
        read_words(dir, "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9", ENCODING_CP437, false),
        "caf/caf:1@0-3 na/na:1@6-8 ve/ve:1@10-12 r/r:1@13-14 sum/sum:1@16-19");
    EXPECT_EQ(read_words(dir,
                         "\xEF\xBB\xBFHello Stra\xC3\x9F"
                         "e",
                         ENCODING_CP437, true),
              "Hello/hello:2@3-8 Stra/stra:1@9-13");
}

TEST_F(Utf8Reading, RulesCompareWordsCaseFoldedInFull)
{
    struct Case {
        const char* bytes;
        const char* utf8;   // the problems read as UTF-8
        const char* cp437;  // and as code page 437, as today
    };
    const Case cases[] = {
        {"The caf\xC3\xA9 caf\xC3\xA9 was open.", "Doubled word [caf\xC3\xA9 caf\xC3\xA9 ]",
         "Doubled word [caf caf ]"},
        {"She is Na\xC3\xAFve na\xC3\xAFve here.", "Doubled word [Na\xC3\xAFve na\xC3\xAFve ]", ""},
        {"Die Stra\xC3\x9F"
         "e STRASSE ist lang.",
         "Doubled word [Stra\xC3\x9F"
         "e STRASSE ]",
         ""},
        {"Ein GRO\xE1\xBA\x9E gro\xC3\x9F Haus.", "Doubled word [GRO\xE1\xBA\x9E gro\xC3\x9F ]",
         "Doubled word [GRO gro ]"},
        {"\xCE\xA4\xCE\xBF \xCF\x83\xCF\x80\xCE\xAF\xCF\x84\xCE\xB9 "
         "\xCF\x83\xCF\x80\xCE\xAF\xCF\x84\xCE\xB9 is here.",
         "Doubled word [\xCF\x83\xCF\x80\xCE\xAF\xCF\x84\xCE\xB9 "
         "\xCF\x83\xCF\x80\xCE\xAF\xCF\x84\xCE\xB9 ]",
         ""},
        {"We saw \xD0\x94\xD0\xBE\xD0\xBC \xD0\xB4\xD0\xBE\xD0\xBC today.",
         "Doubled word [\xD0\x94\xD0\xBE\xD0\xBC \xD0\xB4\xD0\xBE\xD0\xBC ]", ""},
        // A combining accent against the composed letter.
        {"The cafe\xCC\x81 caf\xC3\xA9 was open.", "Doubled word [cafe\xCC\x81 caf\xC3\xA9 ]", ""},
        // A sentence that begins with a capital beyond ASCII, and one that does not.
        {"We sat still. \xC3\x89lan was gone.", "",
         "Sentence starts with small letter [still. lan ]"},
        {"We sat still. \xC3\xA9lan was gone.",
         "Sentence starts with small letter [still. \xC3\xA9lan ]",
         "Sentence starts with small letter [still. lan ]"},
        // Invalid bytes separate: the two halves are a doubled word.
        {"We caf\xFF"
         "caf went.",
         "Doubled word [caf caf ]", "Doubled word [caf caf ]"},
    };
    prepare_checks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string utf8;
        for (const std::string& p : check_text(dir, c.bytes, true).problems)
            utf8 += (utf8.empty() ? "" : " | ") + p;
        std::string cp437;
        for (const std::string& p : check_text(dir, c.bytes, false).problems)
            cp437 += (cp437.empty() ? "" : " | ") + p;
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_EQ(cp437, c.cp437);
    }
}

TEST_F(Utf8Reading, CountsOfAUtf8DocumentAgainstCodePage437)
{
    prepare_checks();
    const char* doc =
        "Le caf\xC3\xA9 est na\xC3\xAFve. Un r\xC3\xA9sum\xC3\xA9 \xC3\xA9l\xC3\xA9gant.";
    CheckOutcome utf8 = check_text(dir, doc, true);
    EXPECT_EQ(utf8.counters.words, 7u);
    EXPECT_EQ(utf8.counters.sentences, 2u);
    // le 1, café 2, est 1, naïve 2, un 1, résumé 3, élégant 3.
    EXPECT_EQ(utf8.counters.syllables, 1u + 2 + 1 + 2 + 1 + 3 + 3);
    CheckOutcome cp437 = check_text(dir, doc, false);
    // Le caf est na ve. Un r sum l gant.: "r" and "l" are no words.
    EXPECT_EQ(cp437.counters.words, 8u);
}

// A plain ASCII document reads the same whatever the setting.
TEST_F(Utf8Reading, AsciiDocumentChecksTheSameInEveryEncoding)
{
    prepare_checks();
    std::string doc;
    const char* const words[] = {"The",   "the",  "cat", "realise", "e.g.",       "(see", "page).",
                                 "don't", "U.S.", "in.", "Why?",    "\"quoted\"", "a",    "of"};
    for (unsigned i = 0; doc.size() < 6000; ++i)
        doc += std::string(words[(i * 7 + i / 5) % 14]) + (i % 9 == 0 ? "\n" : " ");
    CheckOutcome cp437 = check_text(dir, doc, false);
    CheckOutcome utf8 = check_text(dir, doc, true);
    EXPECT_EQ(utf8.problems, cp437.problems);
    EXPECT_EQ(utf8.counters.words, cp437.counters.words);
    EXPECT_EQ(utf8.counters.sentences, cp437.counters.sentences);
    EXPECT_EQ(utf8.counters.syllables, cp437.counters.syllables);
    EXPECT_EQ(utf8.quote_count, cp437.quote_count);
    EXPECT_GT(cp437.problems.size(), 10u);
}

TEST_F(Utf8Reading, AutoReadsUtf8OnlyWhenTheFirst64KiBAreValidAndNotAscii)
{
    const std::string ascii(AUTO_DETECT_BYTES, 'a');
    struct Case {
        std::string bytes;
        int encoding;
        bool utf8;
    };
    const Case cases[] = {
        {"plain ASCII text", ENCODING_AUTO, false},
        {"", ENCODING_AUTO, false},
        {"caf\xC3\xA9", ENCODING_AUTO, true},
        {"caf\xE9 (Latin-1)", ENCODING_AUTO, false},
        {"caf\xC3\xA9 and caf\xE9", ENCODING_AUTO, false},
        // Only the first 64 KiB count: a fault or the first accent after them does not.
        {"\xC3\xA9" + ascii + "\xE9", ENCODING_AUTO, true},
        {ascii + "\xC3\xA9", ENCODING_AUTO, false},
        // A character cut by the end of the 64 KiB is no fault.
        {ascii.substr(1) + "\xC3\xA9", ENCODING_AUTO, true},
        // The settings that say what to do.
        {"caf\xE9", ENCODING_UTF8, true},
        {"plain", ENCODING_UTF8, true},
        {"caf\xC3\xA9", ENCODING_CP437, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        ASSERT_TRUE(dir.write("doc.txt", c.bytes));
        reset_settings();
        settings.ENCODING = static_cast<int16_t>(c.encoding);
        reset_document_check();
        ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
        EXPECT_EQ(document_read_as_utf8(), c.utf8);
        close_document();
    }
}

TEST_F(Utf8Reading, AutoChoosesForADocumentInMemoryToo)
{
    static const unsigned char bytes[] = "na\xC3\xAFve na\xC3\xAFve";
    reset_settings();
    reset_document_check();
    open_document_memory("buffer", bytes, sizeof bytes - 1);
    EXPECT_TRUE(document_read_as_utf8());
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.norm, "na\xC3\xAFve");
    close_document();
}

}  // namespace

namespace {

// The characters of two bytes are folded from what utf8proc said of each once:
// the same as utf8proc folding the whole text, alone and beside others.
TEST(Utf8Folding, KeptFoldsOfTwoByteCharactersAgreeWithTheLibrary)
{
    auto utf8 = [](int32_t code) {
        std::string s;
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
        return s;
    };
    const std::string neighbours[] = {"",         "a",        "S",        "'",        "\xC3\xA9",
                                      "\xC3\x9F", "\xCE\xA3", "\xCF\x82", "\xD0\x99", "e\xCC\x81"};
    int compared = 0;
    for (int32_t code = 0x80; code < 0x800; ++code) {
        for (const std::string& before : neighbours) {
            for (const std::string& after : {std::string(), std::string("x"), utf8(code)}) {
                std::string text = before + utf8(code) + after;
                char kept[64];
                char library[64];
                int a = fold_utf8(text.data(), static_cast<int>(text.size()), kept, sizeof kept);
                int b = fold_utf8_by_library(text.data(), static_cast<int>(text.size()), library,
                                             sizeof library);
                ASSERT_EQ(a, b) << std::hex << code;
                ASSERT_EQ(std::string(kept, a > 0 ? a : 0), std::string(library, b > 0 ? b : 0))
                    << std::hex << code;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50000);
}

}  // namespace
