// UTF-8 reading against its plain model: random documents of accented Latin,
// Greek, Cyrillic, CJK, combining accents, typographic punctuation, broken
// sequences and long runs, read straight through and after rewinds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "check/check_driver.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/read_state.h"
#include "text/utf8_model.h"

namespace {

std::string random_utf8_document(std::mt19937& random, size_t bytes)
{
    static const char* const PIECES[] = {"caf\xC3\xA9",
                                         "na\xC3\xAFve",
                                         "R\xC3\xA9sum\xC3\xA9",
                                         "Stra\xC3\x9F"
                                         "e",
                                         "GRO\xE1\xBA\x9E",
                                         "\xCF\x83\xCF\x80\xCE\xAF\xCF\x84\xCE\xB9",
                                         "\xD0\x94\xD0\xBE\xD0\xBC",
                                         "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "e\xCC\x81",
                                         "\xCC\x81",
                                         "the",
                                         "The",
                                         "of",
                                         "a",
                                         "I",
                                         "e.g.",
                                         "U.S.",
                                         "\xC3\x89.U.",
                                         "don",
                                         "t",
                                         "done.",
                                         "Why?",
                                         "1992",
                                         "(see",
                                         "page).",
                                         "\"",
                                         "'",
                                         "\xE2\x80\x99",
                                         "\xE2\x80\x9C",
                                         "\xE2\x80\x9D",
                                         "\xE2\x80\xA6",
                                         "\xE2\x80\x94",
                                         "\xC2\xA0",
                                         "\xC2\xA9",
                                         "\xFF",
                                         "\xC3",
                                         "\xE2\x80",
                                         "\xF0\x9F\x98\x80",
                                         "\xF0\x90\x90\x80",
                                         "\xEF\xBB\xBF",
                                         "-",
                                         ".",
                                         ",",
                                         "\xC3\xA9"};
    static const char* const GAPS[] = {" ", " ", " ", "\n", "", "", "\t", "\r\n"};
    std::uniform_int_distribution<int> roll(0, 99);
    std::string doc = roll(random) < 30 ? "\xEF\xBB\xBF" : "";
    while (doc.size() < bytes) {
        if (roll(random) < 3) {
            // A long run of letters, some of two or three bytes.
            int n = 30 + roll(random) / 2;
            for (int i = 0; i < n; ++i)
                doc += roll(random) < 70 ? "a" : roll(random) < 50 ? "\xC3\xA9" : "\xE2\xB4\xB0";
        } else {
            doc += PIECES[random() % (sizeof PIECES / sizeof PIECES[0])];
        }
        doc += GAPS[random() % (sizeof GAPS / sizeof GAPS[0])];
    }
    return doc;
}

class Utf8Model : public ::testing::Test {
protected:
    void TearDown() override
    {
        close_document();
        reset_settings();
    }
    void open(const std::string& doc, bool strict)
    {
        ASSERT_TRUE(dir.write("doc.txt", doc));
        reset_settings();
        settings.STRICT_WORDS = strict ? 1 : 0;
        settings.ENCODING = ENCODING_UTF8;
        reset_document_check();
        ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
    }
    bool checked_read(const std::string& doc, bool strict, Token& token)
    {
        int64_t here = tell_position();
        Utf8ModelRead expected = utf8_model_read(doc, here, strict);
        bool found = read_token(token);
        EXPECT_EQ(found, expected.found) << "read from " << here;
        EXPECT_EQ(tell_position(), expected.after) << "read from " << here;
        EXPECT_EQ(read_state.consumed, expected.consumed) << "read from " << here;
        if (found) {
            EXPECT_EQ(token.text, expected.text) << "read from " << here;
            EXPECT_EQ(token.norm, expected.norm) << "read from " << here;
            EXPECT_EQ(token.start, expected.start) << token.text;
            EXPECT_EQ(token.end, expected.end) << token.text;
            EXPECT_EQ(count_syllables(token), expected.syllables) << token.text;
            EXPECT_EQ(token.sentence_end, expected.sentence_end) << token.text;
            EXPECT_EQ(is_sentence_end(token), expected.sentence_end) << token.text;
            EXPECT_TRUE(utf8_model_valid(token.text)) << token.text;
        }
        return found;
    }
    TempDir dir;
};

TEST_F(Utf8Model, ReadingGivesTheModelsWords)
{
    for (unsigned seed = 1; seed <= 6 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        bool strict = seed % 2 == 1;
        std::string doc = random_utf8_document(random, 40000);
        open(doc, strict);
        std::uniform_int_distribution<int> roll(0, 99);
        Token token;
        Token before;
        int reads = 0;
        while (!HasFailure() && checked_read(doc, strict, token)) {
            ++reads;
            // Now and then a word given back and read again, as the rules do.
            int r = roll(random);
            if (r < 15 && reads > 1)
                rewind_to_token(before);
            else if (r < 20)
                seek_position(tell_position() > 7 ? tell_position() - 7 : 0);
            before = token;
        }
        EXPECT_GT(reads, 3000);
    }
}

}  // namespace
