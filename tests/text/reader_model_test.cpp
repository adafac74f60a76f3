// The fast reader against a plain model of the tokenizer written from its rules:
// every read, after any mix of rewinds and seeks back, gives what reading the
// bytes afresh from there gives, and the statistics and tallies come out as one
// pass over the document counts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/read_state.h"
#include "text/statistics.h"
#include "text/syllable_model.h"

namespace {

// ------------------------------------------------------------------ the model

bool model_word_char(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '-'; }
bool model_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool model_vowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

struct ModelToken {
    bool found = false;
    std::string text, norm;
    int64_t first = 0, end = 0, after = 0;  // end: past a dropped 40th character too
};

// One raw token read from the bytes at p.
ModelToken model_raw(const std::string& doc, int64_t p)
{
    ModelToken t;
    int64_t n = static_cast<int64_t>(doc.size());
    while (p < n && !model_word_char(static_cast<unsigned char>(doc[p])))
        ++p;
    if (p == n) {
        t.after = n;
        return t;
    }
    t.found = true;
    t.first = p;
    while (p < n && model_word_char(static_cast<unsigned char>(doc[p])) && t.text.size() < 39)
        t.text += doc[p++];
    if (p < n && model_word_char(static_cast<unsigned char>(doc[p]))) {
        ++p;  // the 40th character is dropped
        t.end = p;
        t.after = p;
    } else {
        t.end = p;
        t.after = p < n ? p + 1 : p;
    }
    for (size_t i = 0; i < t.text.size(); ++i) {
        char c = t.text[i];
        if (model_letter(c))
            t.norm += static_cast<char>(c | 0x20);
        else if (c == '\'' && i + 1 != t.text.size())
            t.norm += c;
    }
    return t;
}

// Every character a letter or an apostrophe.
bool model_plain(const std::string& text)
{
    for (char c : text)
        if (!model_letter(c) && c != '\'')
            return false;
    return true;
}

bool model_is_word(const std::string& norm, bool strict)
{
    if (norm.size() > 30)
        return false;
    if (!strict)
        return true;
    int letters = 0, vowels = 0;
    char only = 0;
    for (char c : norm) {
        if (c == '\'')
            continue;
        ++letters;
        only = c;
        vowels += model_vowel(c);
    }
    if (letters == 0 || vowels == 0)
        return false;
    if (letters == 1)
        return only == 'a' || only == 'i' || only == 'o';
    return true;
}

// The run-by-run counting, done literally.
unsigned model_syllables(const std::string& norm)
{
    return model_syllable_runs(norm.size(), [&](size_t i) { return model_vowel(norm[i]); });
}

bool model_abbreviation(const std::string& text, const std::string& norm)
{
    for (const char* a : {"ad", "am", "bc", "eg", "etc", "ie", "nb", "pm", "viz", "vs"})
        if (norm == a)
            return true;
    for (size_t i = 0; i < text.size(); i += 2)
        if (!model_letter(text[i]) || i + 1 >= text.size() || text[i + 1] != '.')
            return false;
    return true;
}

bool model_sentence_end(const std::string& text, const std::string& norm)
{
    if (model_abbreviation(text, norm))
        return false;
    size_t p = text.find_first_of(".!?");
    if (p == std::string::npos)
        return false;
    return p + 1 == text.size() || text[p + 1] == '"';
}

bool in_list(const std::string& s, std::initializer_list<const char*> list)
{
    for (const char* w : list)
        if (s == w)
            return true;
    return false;
}

struct ModelCounts {
    uint32_t words = 0, sentences = 0, syllables = 0, complex_words = 0, passive = 0, small = 0,
             suffix = 0;
    int paren = 0, brace = 0, bracket = 0;
    unsigned quotes = 0;
};

// One pass over the whole document, as the statistics and tallies count it.
ModelCounts model_counts(const std::string& doc, bool strict)
{
    ModelCounts c;
    bool be_verb = false;
    int64_t p = 0;
    for (;;) {
        ModelToken t = model_raw(doc, p);
        if (!t.found)
            break;
        p = t.after;
        for (char ch : t.text) {
            c.paren += (ch == '(') - (ch == ')');
            c.brace += (ch == '{') - (ch == '}');
            c.bracket += (ch == '[') - (ch == ']');
            c.quotes += ch == '"';
        }
        if (!model_is_word(t.norm, strict))
            continue;
        ++c.words;
        if (model_sentence_end(t.text, t.norm)) {
            ++c.sentences;
            if (be_verb)
                ++c.passive;
            be_verb = false;
        }
        if (in_list(t.norm, {"be", "is", "was", "were", "been", "are", "am", "isnt", "wasnt",
                             "werent", "arent"}))
            be_verb = true;
        if (in_list(t.norm, {"a", "an", "the", "of", "to", "for", "with", "as", "by", "from",
                             "that", "which"}))
            ++c.small;
        unsigned s = model_syllables(t.norm);
        c.syllables += s;
        c.complex_words += s >= 3;
        for (const char* suffix : {"tion", "ment", "ive"}) {
            std::string x(suffix);
            c.suffix += t.norm.size() >= x.size() &&
                        t.norm.compare(t.norm.size() - x.size(), x.size(), x) == 0;
        }
    }
    return c;
}

struct ModelRead {
    bool found = false;
    std::string text, norm;
    int64_t start = 0, end = 0, after = 0;
    int consumed = 0;
};

// What read_token gives when it begins at p.
ModelRead model_read(const std::string& doc, int64_t p, bool strict)
{
    ModelRead r;
    for (;;) {
        ModelToken t = model_raw(doc, p);
        if (!t.found) {
            r.start = r.end = r.after = t.after;
            return r;
        }
        ++r.consumed;
        p = t.after;
        if (!model_is_word(t.norm, strict))
            continue;
        r.found = true;
        r.text = t.text;
        r.norm = t.norm;
        r.start = t.first;
        r.end = t.first + static_cast<int64_t>(t.text.size());
        r.after = t.after;
        return r;
    }
}

// ------------------------------------------------------------------ documents

// Text with everything the tokenizer treats apart: capitals, apostrophes (inner
// and final), sentence marks and abbreviations, brackets and quotes, hyphens,
// numbers, high bytes, blanks and line ends, and now and then a run of word
// characters far longer than a token.
std::string random_document(std::mt19937& random, size_t bytes)
{
    static const char* const WORDS[] = {"the",
                                        "The",
                                        "of",
                                        "a",
                                        "I",
                                        "o",
                                        "is",
                                        "was",
                                        "were",
                                        "isnt",
                                        "be",
                                        "an",
                                        "which",
                                        "nation",
                                        "moment",
                                        "active",
                                        "organise",
                                        "realize",
                                        "beautiful",
                                        "rhythm",
                                        "eye",
                                        "apple",
                                        "open",
                                        "don't",
                                        "dogs'",
                                        "'tis",
                                        "U.S.",
                                        "e.g.",
                                        "etc.",
                                        "am.",
                                        "done.",
                                        "Why?",
                                        "wait...",
                                        "3.5",
                                        "(see",
                                        "page)",
                                        "[12]",
                                        "{x}",
                                        "\"quoted\"",
                                        "end.Next",
                                        "yes,no",
                                        "well-known",
                                        "--",
                                        "1992",
                                        "&",
                                        "x",
                                        "BBC",
                                        "Mr.",
                                        "y",
                                        "caf\xC3\xA9",
                                        "ab\x80"
                                        "cd",
                                        "\"done.\"",
                                        "it's",
                                        "o'clock",
                                        "rock'n'roll",
                                        "AEIOU",
                                        "qwrt"};
    std::uniform_int_distribution<size_t> pick(0, sizeof WORDS / sizeof WORDS[0] - 1);
    std::uniform_int_distribution<int> roll(0, 99);
    std::string doc;
    while (doc.size() < bytes) {
        int r = roll(random);
        if (r < 2) {
            // A long run: letters, or letters with punctuation, 35 to 130 characters.
            int n = 35 + roll(random);
            for (int i = 0; i < n; ++i)
                doc += static_cast<char>(roll(random) < 90 ? 'a' + roll(random) % 26 : '.');
        } else {
            doc += WORDS[pick(random)];
        }
        int gap = roll(random);
        doc += gap < 70 ? " " : gap < 85 ? "\n" : gap < 92 ? "  \t " : gap < 96 ? "\r\n\r\n" : "";
    }
    return doc;
}

// ------------------------------------------------------------------ the test

class ReaderModel : public ::testing::Test {
protected:
    void TearDown() override { close_document(); }

    void open(const std::string& doc, bool strict, bool utf8 = false)
    {
        ASSERT_TRUE(dir.write("doc.txt", doc));
        reset_settings();
        settings.STRICT_WORDS = strict ? 1 : 0;
        settings.ENCODING = utf8 ? ENCODING_UTF8 : ENCODING_CP437;
        reset_document_check();
        ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
    }

    // read_token from wherever the reader stands, checked against the model.
    bool checked_read(const std::string& doc, bool strict, Token& token)
    {
        int64_t here = tell_position();
        ModelRead expected = model_read(doc, here, strict);
        bool found = read_token(token);
        EXPECT_EQ(found, expected.found) << "read from " << here;
        EXPECT_EQ(token.position, here);
        EXPECT_EQ(token.start, expected.start) << "read from " << here;
        EXPECT_EQ(tell_position(), expected.after) << "read from " << here;
        EXPECT_EQ(read_state.consumed, expected.consumed) << "read from " << here;
        if (found) {
            EXPECT_EQ(token.text, expected.text) << "read from " << here;
            EXPECT_EQ(token.norm, expected.norm) << "read from " << here;
            // Zeros after the norm's characters, to byte 31: the phrase lookup
            // takes its first eight bytes as they stand.
            std::string padding(token.norm + expected.norm.size(),
                                token.norm + std::max<size_t>(expected.norm.size(), 32));
            EXPECT_EQ(padding, std::string(padding.size(), '\0')) << token.text;
            EXPECT_EQ(token.end, expected.end) << "read from " << here;
            EXPECT_EQ(count_syllables(token), model_syllables(expected.norm)) << token.text;
            bool sentence_end = model_sentence_end(expected.text, expected.norm);
            EXPECT_EQ(is_sentence_end(token), sentence_end) << token.text;
            // What the reader learnt with the characters, as the rules take it.
            EXPECT_EQ(token.sentence_end, sentence_end) << token.text;
            // Plain: the rules skip the tests of marks. The reader tells it of
            // the common word, of at most sixteen characters.
            bool plain = model_plain(expected.text);
            if (token.plain)
                EXPECT_TRUE(plain) << token.text;
            else
                EXPECT_FALSE(plain && expected.text.size() <= 16) << token.text;
        } else {
            EXPECT_STREQ(token.text, "");
            EXPECT_STREQ(token.norm, "");
        }
        return found;
    }

    // Opens the document and reads it to its end, every read checked against
    // the model, then the counts; returns how many words were read.
    int read_through(const std::string& doc, bool strict)
    {
        open(doc, strict);
        Token token;
        int reads = 0;
        while (checked_read(doc, strict, token) && !HasFailure())
            ++reads;
        expect_counts(doc, strict);
        return reads;
    }

    void expect_counts(const std::string& doc, bool strict)
    {
        ModelCounts c = model_counts(doc, strict);
        EXPECT_EQ(counters.words, c.words);
        EXPECT_EQ(counters.sentences, c.sentences);
        EXPECT_EQ(counters.syllables, c.syllables);
        EXPECT_EQ(counters.complex_words, c.complex_words);
        EXPECT_EQ(counters.passive_sentences, c.passive);
        EXPECT_EQ(counters.small_words, c.small);
        EXPECT_EQ(counters.suffix_words, c.suffix);
        EXPECT_EQ(read_state.tallies.paren_balance, c.paren);
        EXPECT_EQ(read_state.tallies.brace_balance, c.brace);
        EXPECT_EQ(read_state.tallies.bracket_balance, c.bracket);
        EXPECT_EQ(read_state.tallies.quote_count, c.quotes);
    }

    TempDir dir;
};

TEST_F(ReaderModel, ReadingStraightThroughGivesTheModelsWordsAndCounts)
{
    std::mt19937 random(11);
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict words" : "every token");
        std::string doc = random_document(random, 20000);
        EXPECT_GT(read_through(doc, strict), 1000);
    }
}

TEST_F(ReaderModel, RewindsAndSeeksBackGiveWhatTheBytesGive)
{
    // The patterns of the checker: a look-ahead given back, several words read
    // ahead and given back, and a report context read from 160 bytes back, mixed
    // at random over documents far longer than the buffer and the token log.
    for (unsigned seed = 1; seed <= 6 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        bool strict = seed % 3 != 0;
        std::string doc = random_document(random, 30000 + 7000 * seed);
        open(doc, strict);
        std::uniform_int_distribution<int> roll(0, 99);
        Token token;
        int64_t furthest = 0;
        while (!HasFailure()) {
            if (!checked_read(doc, strict, token))
                break;
            furthest = std::max(furthest, tell_position());
            int r = roll(random);
            if (r < 60) {
                Token next;
                checked_read(doc, strict, next);
                if (next.text[0] != '\0')
                    rewind_to_token(next);
            } else if (r < 75) {
                Token ahead[7];
                int used = 0;
                int want = 1 + roll(random) % 7;
                while (used < want && checked_read(doc, strict, ahead[used]))
                    ++used;
                furthest = std::max(furthest, tell_position());
                while (used > 0)
                    rewind_to_token(ahead[--used]);
            } else if (r < 85) {
                int64_t here = tell_position();
                seek_position(here >= 160 ? here - 160 : 0);
                Token context;
                for (int i = 0; i < 41 && checked_read(doc, strict, context); ++i) {
                }
                furthest = std::max(furthest, tell_position());
                seek_position(here);
            } else if (r < 88) {
                // Anywhere already read, a word's middle included.
                std::uniform_int_distribution<int64_t> back(0, furthest);
                int64_t here = tell_position();
                seek_position(back(random));
                checked_read(doc, strict, token);
                seek_position(here);
            }
        }
        expect_counts(doc, strict);
    }
}

TEST_F(ReaderModel, EveryCharacterBesideLettersAndAroundSixteenCharactersReadsAsTheModel)
{
    // Short tokens take a path of their own: each printable character alone,
    // before, after and inside letters, and words of 14 to 18 characters with a
    // mark, an apostrophe or a quotation mark at either end.
    std::string doc;
    for (int c = 0x21; c <= 0x7E; ++c) {
        if (c == '-')
            continue;
        std::string ch(1, static_cast<char>(c));
        for (const std::string& t : {ch, "a" + ch, ch + "E", "Ab" + ch + "cd", ch + ch,
                                     "rhythm" + ch, "queueing" + ch + "y"})
            doc += t + " ";
    }
    const std::string letters = "StrAightforwArdnessy";
    for (size_t n = 14; n <= 18; ++n) {
        std::string word = letters.substr(0, n);
        std::string cut = word.substr(0, n - 1);
        for (const std::string& t :
             {word, cut + ".", cut + "'", "'" + cut, "\"" + cut, cut + "!\"",
              cut.substr(0, n - 2) + "'s", word + ".", word + "'", word + "?x", "e.g." + cut})
            doc += t + "\n";
    }
    for (const char* t : {"'", "''", "'''", "a'", "'a", "I.", "o'", "y", "Y.", "xyz'."})
        doc += std::string(t) + " ";
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict words" : "every token");
        EXPECT_GT(read_through(doc, strict), 100);
        close_document();
    }
}

TEST_F(ReaderModel, SentenceEndOfHandBuiltTokensIsTheModels)
{
    // A sentence mark anywhere in the 39 characters, followed by the end, a
    // quotation mark or a letter, and bytes after the end that must not count.
    struct Case {
        std::string text;
        std::string after_end;  // what follows the terminating NUL in the token
    };
    std::vector<Case> cases;
    for (size_t at : {size_t{0}, size_t{1}, size_t{14}, size_t{15}, size_t{16}, size_t{17},
                      size_t{30}, size_t{31}, size_t{32}, size_t{33}, size_t{37}}) {
        for (char mark : {'.', '!', '?'}) {
            std::string word(at, 'w');
            for (const char* tail : {"", "\"", "x", "\"x", "."}) {
                std::string text = word + mark + tail;
                if (text.size() <= 39)
                    cases.push_back({text, ""});
            }
        }
        cases.push_back({std::string(at, 'z'), "."});
        cases.push_back({std::string(at, 'z'), "!\""});
    }
    for (const char* text : {"U.S.", "e.g.", "etc.", "Mr.", "a.", "ab.", "vs.", "x", ""})
        cases.push_back({text, "..."});
    int ends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        Token token;
        std::memset(&token, 'q', sizeof token);
        std::memcpy(token.text, c.text.c_str(), c.text.size() + 1);
        size_t room = sizeof token.text - c.text.size() - 1;
        std::memcpy(token.text + c.text.size() + 1, c.after_end.data(),
                    std::min(c.after_end.size(), room));
        normalize_token(token);
        bool expected = model_sentence_end(c.text, token.norm);
        EXPECT_EQ(is_sentence_end(token), expected);
        ends += expected;
    }
    EXPECT_GT(ends, 20);
}

// With UTF-8 punctuation a document reads as the same document with each mark
// in its ASCII form reads in the model: the same words, the same facts of each
// and the same counts, the word facts learnt by the one rule for both.
TEST_F(ReaderModel, Utf8PunctuationReadsAsItsAsciiFormsInTheModel)
{
    struct Form {
        const char* ascii;
        const char* utf8;
    };
    static const Form WORDS[] = {
        {"don't", "don\xE2\x80\x99t"},
        {"'tis", "\xE2\x80\x98tis"},
        {"dogs'", "dogs\xE2\x80\x99"},
        {"\"quoted\"", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\"done.\"", "\xE2\x80\x9C"
                      "done.\xE2\x80\x9D"},
        {"wait...", "wait\xE2\x80\xA6"},
        {"so...what", "so\xE2\x80\xA6what"},
        {"rock'n'roll", "rock\xE2\x80\x99n\xE2\x80\x99roll"},
        {"well-known", "well\xE2\x80\x93known"},
        {"'beautiful'", "\xE2\x80\x98"
                        "beautiful\xE2\x80\x99"},
        {"(see", "(see"},
        {"page).", "page)."},
        {"U.S.", "U.S."},
        {"e.g.", "e.g."},
        {"the", "the"},
        {"a", "a"},
        {"was", "was"},
        {"nation", "nation"},
        {"Why?", "Why?"},
        {"1992", "1992"},
        {"rhythm", "rhythm"},
        {"caf", "caf\xC2\xA9"},  // a sign from 0x80 up that is no letter separates
    };
    static const Form GAPS[] = {
        {" ", " "}, {" ", " "}, {" ", "\xC2\xA0"}, {" - ", " \xE2\x80\x94 "}, {"\n", "\n"}};
    std::mt19937 random(23);
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict words" : "every token");
        std::string ascii;
        std::string utf8;
        while (ascii.size() < 20000) {
            const Form& word = WORDS[random() % (sizeof WORDS / sizeof WORDS[0])];
            const Form& gap = GAPS[random() % (sizeof GAPS / sizeof GAPS[0])];
            ascii = ascii + word.ascii + gap.ascii;
            utf8 = utf8 + word.utf8 + gap.utf8;
        }
        std::vector<ModelRead> expected;
        for (int64_t here = 0;;) {
            ModelRead r = model_read(ascii, here, strict);
            if (!r.found)
                break;
            expected.push_back(r);
            here = r.after;
        }
        open(utf8, strict, true);
        Token token;
        size_t n = 0;
        for (; read_token(token) && !HasFailure(); ++n) {
            ASSERT_LT(n, expected.size());
            EXPECT_EQ(token.text, expected[n].text);
            EXPECT_EQ(token.norm, expected[n].norm);
            EXPECT_EQ(count_syllables(token), model_syllables(expected[n].norm)) << token.text;
            EXPECT_EQ(token.sentence_end, model_sentence_end(expected[n].text, expected[n].norm))
                << token.text;
        }
        EXPECT_EQ(n, expected.size());
        EXPECT_GT(n, 2000u);
        expect_counts(ascii, strict);
    }
}

TEST_F(ReaderModel, PositionAfterAWordAtTheVeryEndIsTheDocumentsLength)
{
    // A word that ends with the file leaves the reader at its end; the report
    // context of a problem there is read from 160 bytes before that end.
    for (size_t blanks : {size_t{0}, size_t{2030}, size_t{2043}, size_t{5000}}) {
        SCOPED_TRACE(blanks);
        std::string doc = std::string(blanks, ' ') + "hello world";
        open(doc, true);
        Token token;
        ASSERT_TRUE(read_token(token));
        ASSERT_TRUE(read_token(token));
        EXPECT_STREQ(token.text, "world");
        EXPECT_EQ(tell_position(), static_cast<int64_t>(doc.size()));
        EXPECT_FALSE(read_token(token));
        EXPECT_EQ(tell_position(), static_cast<int64_t>(doc.size()));
    }
}

}  // namespace
