// The quick lookups against the plain walks they replace: the first candidate
// by the first-word index, phrase matching with its shared look-ahead, the
// spelling tests with their quick look at the letters, the preposition list and
// the word-statistics tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_edit.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_match.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "rules/preposition_rules.h"
#include "rules/wildcard.h"
#include "rules/word_rules.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/statistics.h"

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

// The walk from the letter's first entry, entry by entry.
int walked_first_candidate(const Token& token)
{
    const char* p = token.text;
    while (*p && !((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
        ++p;
    if (*p == '\0')
        return -1;
    char letter = fold(*p);
    int index = phrase_table.letter_index[letter - 'a'];
    if (index < 0)
        return -1;
    for (; index < phrase_table.count; ++index) {
        const char* first = phrase_word(phrase_table.entries[index], 0);
        if (fold(first[0]) != letter)
            break;
        if (match_token(first, token))
            return index;
    }
    return -1;
}

// Phrase words from a small vocabulary, so that entries share first words and
// documents match them often; wildcards and a capital now and then.
const char* const VOCABULARY[] = {"a",  "ab",  "abc", "b",    "ba", "in", "it",    "is", "on",
                                  "of", "the", "lot", "time", "to", "be", "don't", "inn"};
const char* const PATTERNS[] = {"a*", "*b", "i?", "t*e", "?", "*", "o*", "In", "b?a"};

std::string random_word(std::mt19937& random, bool patterns)
{
    std::uniform_int_distribution<int> roll(0, 99);
    if (patterns && roll(random) < 15)
        return PATTERNS[roll(random) % (sizeof PATTERNS / sizeof PATTERNS[0])];
    return VOCABULARY[roll(random) % (sizeof VOCABULARY / sizeof VOCABULARY[0])];
}

// A table of random entries, in the loader's order or shuffled.
void fill_random_table(std::mt19937& random, int entries, bool sorted)
{
    reset_string_pool();
    phrase_table.count = 0;
    std::uniform_int_distribution<int> roll(0, 99);
    std::vector<std::string> lines;
    for (int i = 0; i < entries; ++i) {
        int words = 1 + roll(random) % 4;
        std::string line;
        for (int w = 0; w < words; ++w) {
            std::string word = random_word(random, true);
            // A phrase line begins with a letter.
            while (w == 0 &&
                   !((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z')))
                word = random_word(random, true);
            line += (w ? " " : "") + word;
        }
        line += "|d" + std::to_string(i) + "|s|5";
        lines.push_back(line);
    }
    if (sorted) {
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return compare_phrase_texts(a.c_str(), b.c_str()) < 0;
        });
    }
    for (const std::string& line : lines) {
        PhraseEntry entry;
        ASSERT_EQ(parse_phrase_line(line.c_str(), entry), 0) << line;
        phrase_table.entries[phrase_table.count++] = entry;
    }
    rebuild_letter_index();
}

Token token_for(const std::string& text)
{
    Token t{};
    std::snprintf(t.text, sizeof t.text, "%s", text.c_str());
    normalize_token(t);
    return t;
}

TEST(FirstCandidate, FindsWhatWalkingTheLettersEntriesFinds)
{
    std::mt19937 random(5);
    for (int table = 0; table < 40 && !HasFailure(); ++table) {
        fill_random_table(random, 5 + table * 3, table % 4 != 0);
        for (int i = 0; i < 300; ++i) {
            std::string text = random_word(random, false);
            if (i % 5 == 0)
                text[0] = static_cast<char>(text[0] & ~0x20);  // a capital
            if (i % 7 == 0)
                text = "(" + text + ",";
            Token t = token_for(text);
            SCOPED_TRACE(text);
            ASSERT_EQ(first_candidate(t), walked_first_candidate(t));
        }
    }
}

TEST(FirstCandidate, FollowsATableReplacedWithoutARebuild)
{
    // A whole table copied over the current one (as a test harness may do) is
    // looked up as it now stands, not as it was indexed.
    std::mt19937 random(9);
    fill_random_table(random, 40, true);
    PhraseTable first = phrase_table;
    fill_random_table(random, 7, true);
    PhraseTable second = phrase_table;
    for (int round = 0; round < 4; ++round) {
        phrase_table = round % 2 ? first : second;
        for (const char* text : VOCABULARY) {
            Token t = token_for(text);
            SCOPED_TRACE(text);
            EXPECT_EQ(first_candidate(t), walked_first_candidate(t));
        }
    }
}

// A table from the given lines, kept in the order given; the texts of the
// tables before stay in the pool unless it is emptied first.
void fill_table_lines(const std::vector<std::string>& lines, bool empty_pool = true)
{
    if (empty_pool)
        reset_string_pool();
    phrase_table.count = 0;
    for (const std::string& line : lines) {
        PhraseEntry entry;
        ASSERT_EQ(parse_phrase_line(line.c_str(), entry), 0) << line;
        phrase_table.entries[phrase_table.count++] = entry;
    }
    rebuild_letter_index();
}

// Every word of the list, with a capital, between punctuation, and one
// character shorter and longer, looked up against the walk.
void expect_lookups_as_walked(const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        for (std::string text : {word, word.substr(0, word.size() - 1), word + "s", word + "'",
                                 "(" + word + ",", word.substr(1)}) {
            for (bool capital : {false, true}) {
                if (capital && !text.empty())
                    text[0] = static_cast<char>(text[0] & ~0x20);
                Token t = token_for(text);
                SCOPED_TRACE(text);
                ASSERT_EQ(first_candidate(t), walked_first_candidate(t));
            }
        }
    }
}

TEST(FirstCandidate, TellsLongWordsApartBeyondTheirFirstEightLetters)
{
    // Words of seven, eight and nine letters and more with the same beginnings,
    // apostrophes, capitals and wildcards in the table's first words, and a
    // word as long as a token holds.
    const std::string longest(39, 'l');
    const std::vector<std::string> words = {"complete",
                                            "completel",
                                            "completely",
                                            "completes",
                                            "complet",
                                            "compl'ete",
                                            "absolute",
                                            "absolutely",
                                            "absolutes",
                                            "don't",
                                            "doesn't",
                                            "in",
                                            "inn",
                                            "innn",
                                            "inconsistent",
                                            "inconsistency",
                                            "Inconsistent",
                                            "abcdefg",
                                            "abcdefgh",
                                            "abcdefghi",
                                            "abcdefgh'",
                                            longest,
                                            longest.substr(0, 38),
                                            "a",
                                            "aa"};
    std::vector<std::string> lines;
    for (const std::string& w : words)
        lines.push_back(w + " x|d|s|5");
    lines.push_back("complet* y|d|s|5");
    lines.push_back("absolute? y|d|s|5");
    lines.push_back("inconsisten?? y|d|s|5");
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return compare_phrase_texts(a.c_str(), b.c_str()) < 0;
    });
    for (bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "shuffled" : "sorted");
        if (shuffled)
            std::shuffle(lines.begin(), lines.end(), std::mt19937(21));
        fill_table_lines(lines);
        expect_lookups_as_walked(words);
        if (HasFatalFailure())
            return;
    }
}

// First words with wildcards of every shape after their letter: fixed
// beginnings of one to nine characters, "?" and "*" right after the letter,
// fixed and wild last characters, apostrophes, and the many stars of a
// pathological list; with the words of a document that begin alike.
const char* const WILD_FIRSTS[] = {
    "a*",     "ab*",      "a?c",  "a*b*a*", "a*a*a*a*a*a*", "abcdefgh*", "abcdefghi*",
    "in*",    "i?n*",     "i*s",  "it?",    "th*",          "t?e",       "t*",
    "do?'t",  "d*'t",     "b?",   "b*a",    "o?",           "of*",       "inn?",
    "'*",     "*ness",    "re*",  "c?nt*",  "c?re*",        "c?r?s*",    "re*ment",
    "s*ness", "c?re*ing", "ab?*", "t?e?*s", "co*'t"};
const char* const WILD_WORDS[] = {
    "a", "ab", "abc", "abba", "aab", "aaaaaaa", "abcdefgh", "abcdefghij", "in", "inn", "inns",
    "inside", "is", "it", "its", "the", "thee", "to", "tee", "'tis", "don't", "dont", "doesn't",
    "b", "ba", "bra", "of", "off", "on", "oo", "i", "rent", "count", "cant", "kindness", "(Inside,",
    "Abba", "re", "c",
    // "?" over an ASCII letter and over a UTF-8 one, which moves the letters
    // after it by a byte or more.
    "cure", "core", "curses", "carts", "c\xc3\xa9re", "c\xc3\xa9r\xc3\xa9s", "c\xc3\xa9nt", "cures",
    "curing", "cr", "cre", "cxre", "cxreing", "resentment", "rement", "remen", "sadness", "sness",
    "abc", "ab", "ab\xc3\xa9", "thees",
    "t\xc3\xa9"
    "es",
    "co't", "cou't"};

std::string random_wild_line(std::mt19937& random, int i)
{
    std::uniform_int_distribution<int> roll(0, 99);
    std::string line =
        roll(random) < 60 ? WILD_FIRSTS[roll(random) % (sizeof WILD_FIRSTS / sizeof WILD_FIRSTS[0])]
                          : random_word(random, false);
    while (!((line[0] >= 'a' && line[0] <= 'z') || (line[0] >= 'A' && line[0] <= 'Z')))
        line = WILD_FIRSTS[roll(random) % (sizeof WILD_FIRSTS / sizeof WILD_FIRSTS[0])];
    if (roll(random) < 70)
        line += " " + random_word(random, true);
    return line + "|d" + std::to_string(i) + "|s|5";
}

void fill_wild_table(std::mt19937& random, int entries, bool sorted)
{
    std::vector<std::string> lines;
    for (int i = 0; i < entries; ++i)
        lines.push_back(random_wild_line(random, i));
    if (sorted) {
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return compare_phrase_texts(a.c_str(), b.c_str()) < 0;
        });
    }
    fill_table_lines(lines);
}

TEST(FirstCandidate, FindsWhatTheWalkFindsAmongFirstWordsWithWildcards)
{
    std::mt19937 random(17);
    std::vector<std::string> words(std::begin(WILD_WORDS), std::end(WILD_WORDS));
    for (int table = 0; table < 40 && !HasFailure(); ++table) {
        SCOPED_TRACE("table " + std::to_string(table));
        fill_wild_table(random, 5 + table * 8, table % 4 != 0);
        expect_lookups_as_walked(words);
        if (HasFatalFailure())
            return;
    }
}

TEST(FirstCandidate, FollowsATableOfTheSameSizeAndLettersCopiedOver)
{
    // The same count and the same first entry of every letter, other words
    // (both in the pool at once): a lookup built for the one must not answer
    // for the other.
    fill_table_lines({"in x|d|s|5", "it y|d|s|5", "of z|d|s|5"});
    PhraseTable first = phrase_table;
    Token in = token_for("in");
    Token is = token_for("is");
    ASSERT_EQ(first_candidate(in), 0);
    fill_table_lines({"is x|d|s|5", "it y|d|s|5", "on z|d|s|5"}, false);
    PhraseTable second = phrase_table;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        phrase_table = round % 2 ? first : second;
        EXPECT_EQ(first_candidate(in), round % 2 ? 0 : -1);
        EXPECT_EQ(first_candidate(is), round % 2 ? -1 : 0);
        expect_lookups_as_walked({"in", "is", "it", "of", "on"});
    }
}

TEST(FirstCandidate, FindsWhatTheWalkFindsAfterEachEditOfTheTable)
{
    // The pattern editor's add, change and delete, in turns, on a table whose
    // first words the lookups then have to find where they now stand.
    std::mt19937 random(13);
    fill_random_table(random, 30, true);
    std::uniform_int_distribution<int> roll(0, 99);
    std::vector<std::string> words(std::begin(VOCABULARY), std::end(VOCABULARY));
    for (int edit = 0; edit < 120 && !HasFailure(); ++edit) {
        std::string phrase = random_word(random, true);
        while (!((phrase[0] >= 'a' && phrase[0] <= 'z') || (phrase[0] >= 'A' && phrase[0] <= 'Z')))
            phrase = random_word(random, true);
        phrase += " " + random_word(random, true);
        int current = phrase_count() > 0 ? roll(random) % phrase_count() : 0;
        int what = roll(random) % 3;
        SCOPED_TRACE("edit " + std::to_string(edit) + ": " + std::to_string(what) + " " + phrase);
        if (what == 0 || phrase_count() < 5)
            ASSERT_EQ(add_phrase(phrase.c_str(), "d", "s", 5, current), 0);
        else if (what == 1)
            ASSERT_EQ(change_phrase(phrase.c_str(), "d", "s", 5, current), 0);
        else
            remove_phrase(current);
        expect_lookups_as_walked(words);
    }
}

// ------------------------------------------------------------------ phrase matching

struct Report {
    std::string problem, description;
    int64_t position;  // where the reader stood, which the report context reads from
};

std::vector<Report>* reports = nullptr;

void record(RuleId, const char* problem, const char* description, const char*, uint16_t)
{
    reports->push_back({problem, description, tell_position()});
}

// Phrase matching done literally: every entry from the first candidate on reads
// its own words ahead and gives them back before the next entry is tried.
bool literal_match_phrases(const Token& token)
{
    int e = walked_first_candidate(token);
    if (e < 0)
        return true;
    Token ahead[PHRASE_WORDS];
    while (e < phrase_table.count && match_token(phrase_word(phrase_table.entries[e], 0), token)) {
        PhraseEntry& entry = phrase_table.entries[e];
        add_problem_word(token);
        const Token* current = &token;
        int used = 0;
        bool ended = false;
        int i = 0;
        while (i < PHRASE_WORDS && phrase_word(entry, i)[0] != '\0' &&
               match_token(phrase_word(entry, i), *current) && !ended) {
            ++i;
            if (i < PHRASE_WORDS && phrase_word(entry, i)[0] != '\0') {
                if (read_token(ahead[used])) {
                    current = &ahead[used++];
                    add_problem_word(*current);
                } else {
                    ended = true;
                }
            }
        }
        if (i == PHRASE_WORDS || phrase_word(entry, i)[0] == '\0')
            report_phrase(entry);
        clear_problem_words();
        while (used > 0)
            rewind_to_token(ahead[--used]);
        ++e;
    }
    return true;
}

class MatchPhrasesModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        run_output = &OUTPUT_REPORT;
        reset_settings();
        settings.REPORTING_LEVEL = 30000;  // counted and observed, never written
        problem_observer = record;
    }
    void TearDown() override
    {
        problem_observer = nullptr;
        reports = nullptr;
        close_document();
        run_output = &OUTPUT_SCREEN;
    }

    // Every word of the document through one matcher, as the driver hands them.
    std::vector<Report> run(const std::string& path, bool (*match)(const Token&),
                            std::vector<int64_t>& after, uint32_t& detected)
    {
        std::vector<Report> seen;
        reports = &seen;
        reset_document_check();
        EXPECT_FALSE(open_document(path.c_str()));
        Token token;
        while (read_token(token)) {
            match(token);
            after.push_back(tell_position());
        }
        close_document();
        detected = counters.problems_detected;
        return seen;
    }

    // The document through match_phrases and through trying every entry
    // afresh: the same reports, the reader left in the same places, the same
    // count of problems. Returns the reports of the literal walk.
    std::vector<Report> expect_same_as_literal(const std::string& doc)
    {
        EXPECT_TRUE(dir.write("doc.txt", doc));
        std::vector<int64_t> fast_after, literal_after;
        uint32_t fast_detected = 0, literal_detected = 0;
        std::vector<Report> fast =
            run(dir.file("doc.txt"), match_phrases, fast_after, fast_detected);
        std::vector<Report> literal =
            run(dir.file("doc.txt"), literal_match_phrases, literal_after, literal_detected);
        EXPECT_EQ(fast.size(), literal.size());
        for (size_t i = 0; i < fast.size() && i < literal.size(); ++i) {
            EXPECT_EQ(fast[i].problem, literal[i].problem) << "report " << i;
            EXPECT_EQ(fast[i].description, literal[i].description) << "report " << i;
            EXPECT_EQ(fast[i].position, literal[i].position) << "report " << i;
        }
        EXPECT_EQ(fast_after, literal_after);
        EXPECT_EQ(fast_detected, literal_detected);
        return literal;
    }

    TempDir dir;
};

TEST_F(MatchPhrasesModel, EntriesTriedAtTheLastWordLeaveTheReaderWhereTheWalkWould)
{
    // A longer entry that finds no word after the last one leaves the reader at
    // the end of the document, so a shorter entry after it (a table out of
    // order) is reported from there, whatever comes after the last word.
    struct Case {
        std::vector<const char*> lines;
        const char* doc;
    } cases[] = {
        {{"in the|long|s|5", "in|short|s|5"}, "look in"},
        {{"in the|long|s|5", "in|short|s|5"}, "look in 12 34  "},
        {{"in the end|long|s|5", "in the|mid|s|5", "in|short|s|5"}, "in the"},
        {{"in|short|s|5", "in the|long|s|5", "in|again|s|5"}, "in the in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        reset_string_pool();
        phrase_table.count = 0;
        for (const char* line : c.lines) {
            PhraseEntry entry;
            ASSERT_EQ(parse_phrase_line(line, entry), 0) << line;
            phrase_table.entries[phrase_table.count++] = entry;
        }
        rebuild_letter_index();
        EXPECT_FALSE(expect_same_as_literal(c.doc).empty());
    }
}

TEST_F(MatchPhrasesModel, ReportsWhatTryingEveryEntryAfreshReports)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> roll(0, 99);
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fill_random_table(random, 10 + round % 25, round % 5 != 0);
        // Documents that stop in the middle of phrases test the end of the text.
        std::string doc;
        int words = 3 + roll(random) % 60;
        for (int i = 0; i < words; ++i) {
            doc += random_word(random, false);
            doc += roll(random) < 10 ? ". " : roll(random) < 10 ? " 12 " : " ";
        }
        if (round % 2)
            doc += "  ";
        SCOPED_TRACE(doc);
        expect_same_as_literal(doc);
    }
}

TEST_F(MatchPhrasesModel, LongRunsOfOneFirstWordReportWhatTryingEveryEntryReports)
{
    // Many entries share each first word, their second words begin with
    // letters, capitals, apostrophes and wildcards, and literal and wildcard
    // first words follow each other, so that entries are passed over by the
    // letter the next word begins with in every way there is.
    const char* const firsts[] = {"in", "it", "in*", "i?", "on", "of", "o*", "the", "to"};
    const char* const seconds[] = {"a", "b",  "the", "to", "The", "'tis", "t*", "?o",
                                   "*", "of", "in",  "on", "it",  "is",   "x",  "lot"};
    std::mt19937 random(29);
    std::uniform_int_distribution<int> roll(0, 999);
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> lines;
        int entries = 40 + round * 10;
        for (int i = 0; i < entries; ++i) {
            std::string line = firsts[roll(random) % (sizeof firsts / sizeof firsts[0])];
            if (roll(random) % 10 != 0)
                line +=
                    std::string(" ") + seconds[roll(random) % (sizeof seconds / sizeof seconds[0])];
            if (roll(random) % 3 == 0)
                line +=
                    std::string(" ") + seconds[roll(random) % (sizeof seconds / sizeof seconds[0])];
            lines.push_back(line + "|d" + std::to_string(i) + "|s|5");
        }
        if (round % 4 != 3) {
            std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
                return compare_phrase_texts(a.c_str(), b.c_str()) < 0;
            });
        }
        fill_table_lines(lines);
        std::string doc;
        for (int i = 0; i < 80; ++i) {
            const char* const words[] = {"in", "it",  "on", "of",  "the",  "to",  "a",  "b",
                                         "is", "lot", "x",  "tis", "'tis", "The", "oo", "zebra"};
            doc += words[roll(random) % (sizeof words / sizeof words[0])];
            doc += roll(random) % 10 == 0 ? ". " : " ";
        }
        SCOPED_TRACE(doc);
        std::vector<Report> literal = expect_same_as_literal(doc);
        if (round % 4 != 3) {
            EXPECT_FALSE(literal.empty());
        }
    }
}

TEST_F(MatchPhrasesModel, FirstWordsWithWildcardsReportWhatTryingEveryEntryReports)
{
    std::mt19937 random(41);
    std::uniform_int_distribution<int> roll(0, 99);
    for (int round = 0; round < 40 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fill_wild_table(random, 10 + round * 6, round % 5 != 0);
        std::string doc;
        for (int i = 0; i < 80; ++i) {
            doc += WILD_WORDS[roll(random) % (sizeof WILD_WORDS / sizeof WILD_WORDS[0])];
            doc += roll(random) < 10 ? ". " : " ";
        }
        SCOPED_TRACE(doc);
        std::vector<Report> literal = expect_same_as_literal(doc);
        if (round % 5 != 0) {
            EXPECT_FALSE(literal.empty());
        }
    }
}

// ------------------------------------------------------------------ spelling and prepositions

const char* const ISE_PATTERNS[] = {"*ise*", "*ising"};
const char* const ISE_EXCEPTIONS[] = {
    "ris*",    "wis*",     "promis*",  "otherwis*", "rais*",      "surpris*",
    "aris*",   "appris*",  "revis*",   "nois*",     "exercis*",   "multise*",
    "vivise*", "antise*",  "paradis*", "practis*",  "enterpris*", "advertis*",
    "advis*",  "compris*", "disease*", "expertise", "prais*"};
const char* const IZE_PATTERNS[] = {"*ize*", "*izing"};
const char* const IZE_EXCEPTIONS[] = {"siz*", "priz*"};

template <size_t N>
bool any(const char* const (&patterns)[N], const char* norm)
{
    for (const char* p : patterns)
        if (match_wildcard(p, norm))
            return true;
    return false;
}

TEST(SpellingTests, AgreeWithTheTablesMatchedOneByOne)
{
    // Words built from the letters the tables are made of, and the exceptions
    // themselves with endings, so that every branch of the quick test is met.
    std::mt19937 random(17);
    const char letters[] = "isezngarpovwtx'";
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::uniform_int_distribution<int> length(0, 12);
    std::vector<std::string> words = {
        "",          "is",         "iz",        "ise",     "ize",      "ising",
        "izing",     "wise",       "size",      "prize",   "organise", "organize",
        "expertise", "expertises", "otherwise", "disease", "diseases"};
    for (const char* e : ISE_EXCEPTIONS) {
        std::string stem(e);
        stem.erase(stem.find_last_not_of('*') + 1);
        for (const char* end : {"", "e", "ed", "ing", "ise", "ize"})
            words.push_back(stem + end);
    }
    for (int i = 0; i < 20000; ++i) {
        std::string w;
        for (int n = length(random); n > 0; --n)
            w += letters[pick(random)];
        words.push_back(w);
    }
    for (const std::string& w : words) {
        Token t{};
        std::snprintf(t.norm, sizeof t.norm, "%s", w.c_str());
        SCOPED_TRACE(w);
        ASSERT_EQ(is_british_spelling(t),
                  any(ISE_PATTERNS, t.norm) && !any(ISE_EXCEPTIONS, t.norm));
        ASSERT_EQ(is_american_spelling(t),
                  any(IZE_PATTERNS, t.norm) && !any(IZE_EXCEPTIONS, t.norm));
    }
}

TEST(PrepositionList, FindsEveryEntryInAnyCaseAndNothingElse)
{
    const char* const list[] = {
        "about", "above",  "across", "after",  "against", "along",  "among",   "around",
        "at",    "before", "behind", "below",  "beneath", "beside", "between", "beyond",
        "by",    "down",   "during", "except", "for",     "from",   "in",      "inside",
        "into",  "like",   "near",   "of",     "off",     "on",     "since",   "through",
        "to",    "toward", "under",  "until",  "up",      "upon",   "with",    "within"};
    for (const char* word : list) {
        Token t{};
        std::snprintf(t.norm, sizeof t.norm, "%s", word);
        EXPECT_TRUE(is_preposition(t)) << word;
        t.norm[0] = static_cast<char>(t.norm[0] & ~0x20);
        EXPECT_TRUE(is_preposition(t)) << t.norm;
        std::snprintf(t.norm, sizeof t.norm, "%ss", word);
        EXPECT_FALSE(is_preposition(t)) << t.norm;
    }
    for (const char* word : {"", "onto", "towards", "'to", "a", "@bout", "[n"}) {
        Token t{};
        std::snprintf(t.norm, sizeof t.norm, "%s", word);
        EXPECT_FALSE(is_preposition(t)) << word;
    }
}

// ------------------------------------------------------------------ word statistics

bool listed(const std::string& word, std::initializer_list<const char*> list)
{
    for (const char* w : list)
        if (word == w)
            return true;
    return false;
}

TEST(WordStatistics, TablesAndSuffixesAgreeWithTheWordLists)
{
    // The be-verbs, small words and noun suffixes, each with a letter more or
    // less at either end, and random words of the letters they are made of;
    // the bytes after a word's end hold the rest of a longer word, which no
    // test may read as part of it.
    const std::initializer_list<const char*> be = {"be", "is",   "was",   "were",   "been", "are",
                                                   "am", "isnt", "wasnt", "werent", "arent"};
    const std::initializer_list<const char*> small = {"a",    "an", "the", "of",   "to",   "for",
                                                      "with", "as", "by",  "from", "that", "which"};
    std::vector<std::string> words = {
        "",       "tion",   "ment",   "ive",   "ion",  "ent",     "ve",     "e",     "n",     "t",
        "nation", "moment", "active", "tions", "ives", "mention", "motive", "'tion", "isn't", "'s"};
    for (auto list : {be, small}) {
        for (const char* w : list) {
            std::string word(w);
            for (std::string form : {word, word + "s", "s" + word, word.substr(1),
                                     word.substr(0, word.size() - 1), word + "tion", word + "ive"})
                words.push_back(form);
        }
    }
    std::mt19937 random(31);
    const char letters[] = "tionmevabhswrcf'";
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 20000; ++i) {
        std::string w;
        for (int n = length(random); n > 0; --n)
            w += letters[pick(random)];
        words.push_back(w);
    }
    reset_counters();
    reset_statistics_state();
    const std::string behind = "thatwhichmentiontionive werent";
    int64_t position = 0;
    for (const std::string& w : words) {
        SCOPED_TRACE(w);
        Token t{};
        std::snprintf(t.norm, sizeof t.norm, "%s", behind.c_str());
        std::memcpy(t.norm, w.c_str(), w.size() + 1);
        t.position = position++;
        uint32_t small_before = counters.small_words;
        uint32_t suffix_before = counters.suffix_words;
        be_verb_flag = false;
        update_word_statistics(t, static_cast<int>(w.size()), 1, false);
        ASSERT_EQ(be_verb_flag, listed(w, be));
        ASSERT_EQ(counters.small_words - small_before, listed(w, small) ? 1u : 0u);
        bool suffixed = false;
        for (const char* suffix : {"tion", "ment", "ive"})
            suffixed = suffixed || match_wildcard((std::string("*") + suffix).c_str(), w.c_str());
        ASSERT_EQ(counters.suffix_words - suffix_before, suffixed ? 1u : 0u);
    }
    be_verb_flag = false;
    reset_counters();
}

}  // namespace
