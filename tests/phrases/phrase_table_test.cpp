// The string pool, the category codes and the sorted phrase table.
#include <cstring>
#include <string>

#include "phrase_fixture.h"
#include "phrases/phrase_file.h"
#include "phrases/string_pool.h"

using PoolStore = PhraseTest;

TEST_F(PoolStore, FirstStoreAfterResetIsOffsetOne)
{
    EXPECT_EQ(pool_store("word"), 1);
    EXPECT_EQ(pool_store(""), 6);
    EXPECT_STREQ(pool_text(1), "word");
    EXPECT_STREQ(pool_text(0), "");
}

TEST_F(PoolStore, FillsExactlyToTheEndAndThenRefusesEvenEmptyText)
{
    leave_in_pool(10);
    uint16_t at = pool_store("ninechars");
    EXPECT_EQ(at, POOL_SIZE - 10);
    EXPECT_STREQ(pool_text(at), "ninechars");
    EXPECT_EQ(string_pool.next, POOL_SIZE);
    EXPECT_EQ(pool_store(""), 0);
    EXPECT_EQ(string_pool.next, POOL_SIZE);
}

TEST_F(PoolStore, TooLongTextLeavesAllocationPointAlone)
{
    leave_in_pool(5);
    EXPECT_EQ(pool_store("fivec"), 0);
    EXPECT_EQ(string_pool.next, POOL_SIZE - 5);
    EXPECT_NE(pool_store("four"), 0);
}

TEST(ExpandCategories, ReplacesCodesAndDropsStrayCarets)
{
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"^Ceffect", "Often confused with effect"},
        {"^F", ""},
        {"x^^y", "x^y"},
        {"end^", "end"},
        {"^a", "a"},
        {"^W: say ^Rly", "Wordy: say Redundantly"},
        {"^Y", "Classifying a singluar"},
        {"^B", "British spelling"},
        {"^E", "American spelling"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[PHRASE_TEXT_CAPACITY];
        std::size_t n = expand_categories(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.expanded);
        EXPECT_EQ(n, std::strlen(c.expanded));
    }
}

TEST(ExpandCategories, CutsToTheBuffer)
{
    char out[8];
    EXPECT_EQ(expand_categories("^W^W", out, sizeof out), 7u);
    EXPECT_STREQ(out, "WordyWo");
}

TEST(EncodeCategories, ReplacesFirstOccurrenceOfEachTextCaseSensitively)
{
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Wordy; Wordy", "^W; Wordy"},        {"wordy", "wordy"},
        {"Wordy: say many", "^W: say many"},  {"Often confused with effect", "^Ceffect"},
        {"Redundant and Wordy", "^R and ^W"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[PHRASE_TEXT_CAPACITY];
        encode_categories(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.encoded);
    }
}

TEST(EncodeCategories, ExpandsBackToTheSameText)
{
    const char* texts[] = {"Wordy: say many", "Vague and Awkward", "Often misused for imply"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        char coded[PHRASE_TEXT_CAPACITY];
        char back[PHRASE_TEXT_CAPACITY];
        encode_categories(text, coded, sizeof coded);
        expand_categories(coded, back, sizeof back);
        EXPECT_STREQ(back, text);
    }
}

using PhraseText = PhraseTest;

TEST_F(PhraseText, EndsEveryWordWithABlankAndShortPhrasesWithOneMore)
{
    fill_table({"irregardless||regardless|5", "a lot|^W|many|3",
                "one two three four five six seven eight|x|y|1"});
    EXPECT_EQ(text_at(0), "irregardless  ");
    EXPECT_EQ(text_at(1), "a lot  ");
    EXPECT_EQ(text_at(2), "one two three four five six seven eight ");
}

TEST_F(PhraseText, DescriptionsLongerThanTheFieldAreShownCut)
{
    fill_table({"a lot|^Y and ^Y|^Coverly long words here|3"});
    EXPECT_EQ(description_at(0), "Classifying a singluar and Classifying a");
    EXPECT_EQ(suggestion_at(0), "Often confused with overly long words he");
}

// A cut by bytes never leaves half a UTF-8 character: the characters that fit whole.
TEST_F(PhraseText, CutsOfUtf8TextsKeepWholeCharacters)
{
    std::string e13;  // 13 e-acute, 26 bytes
    for (int i = 0; i < 13; ++i)
        e13 += "\xc3\xa9";
    // 39 bytes before the euro sign's three: the cut at 40 falls inside it.
    std::string description = e13 + std::string(13, 'x') + "\xe2\x82\xac" + "y";
    std::string suggestion = std::string(39, 's') + "\xc3\xa9";
    std::string cut = "a lot|" + description + "|" + suggestion + "|3";
    // Texts that fit whole stay whole.
    std::string whole = "b lot|" + e13 + "ab|" + std::string(37, 't') + "\xe2\x82\xac|3";
    fill_table({cut.c_str(), whole.c_str()});
    EXPECT_EQ(description_at(0), e13 + std::string(13, 'x'));
    EXPECT_EQ(suggestion_at(0), std::string(39, 's'));
    EXPECT_EQ(description_at(1), e13 + "ab");
    EXPECT_EQ(suggestion_at(1), std::string(37, 't') + "\xe2\x82\xac");
}

using LetterIndex = PhraseTest;

TEST_F(LetterIndex, NamesTheFirstEntryOfEachLetter)
{
    fill_table({"a lot|x|y|1", "about|x|y|1", "Cause|x|y|1", "core|x|y|1"});
    EXPECT_EQ(phrase_table.letter_index[0], 0);
    EXPECT_EQ(phrase_table.letter_index[1], -1);
    EXPECT_EQ(phrase_table.letter_index[2], 2);
    EXPECT_EQ(phrase_table.letter_index[25], -1);
}

using InsertPhrase = PhraseTest;

TEST_F(InsertPhrase, PlacesEachEntryAtItsSortedPlace)
{
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        // The table before each case: "a lot", "a lot of", "about", "can't", "cant"
        {"a|x|y|1", 0},      // "a  " sorts before "a lot  "
        {"a lot|z|z|1", 0},  // an equal text goes before the existing one
        {"a lot off|x|y|1", 2},
        {"A Lottery|x|y|1", 2},  // "a lottery" after "a lot of": blank before letters
        {"abc|x|y|1", 2},
        {"b thing|x|y|1", 3},  // no b entry yet: lands after every a entry
        {"can|x|y|1", 3},
        {"can't|x|y|1", 3},
        {"cane|x|y|1", 4},  // the apostrophe sorts before letters
        {"zebra|x|y|1", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        fill_table({"a lot|x|y|1", "a lot of|x|y|1", "about|x|y|1", "can't|x|y|1", "cant|x|y|1"});
        PhraseEntry entry;
        ASSERT_EQ(parse_phrase_line(c.line, entry), 0);
        int at = insertion_point(entry);
        EXPECT_EQ(at, c.expected);
        insert_phrase(entry, at);
        EXPECT_EQ(phrase_count(), 6);
        for (int i = 1; i < phrase_count(); ++i)
            EXPECT_LE(compare_phrase_texts(text_at(i - 1).c_str(), text_at(i).c_str()), 0) << i;
    }
}

TEST_F(InsertPhrase, IntoAnEmptyTableGoesToIndexZero)
{
    PhraseEntry entry;
    ASSERT_EQ(parse_phrase_line("middle|x|y|1", entry), 0);
    EXPECT_EQ(insertion_point(entry), 0);
    insert_phrase(entry, 0);
    EXPECT_EQ(phrase_count(), 1);
    EXPECT_EQ(phrase_table.letter_index['m' - 'a'], 0);
}

TEST(ComparePhraseTexts, FoldsCaseAndPutsTheBlankFirst)
{
    EXPECT_EQ(compare_phrase_texts("A LOT  ", "a lot  "), 0);
    EXPECT_LT(compare_phrase_texts("a  ", "a'b  "), 0);
    EXPECT_LT(compare_phrase_texts("a'b  ", "a*  "), 0);
    EXPECT_LT(compare_phrase_texts("a*  ", "a-b  "), 0);
    EXPECT_LT(compare_phrase_texts("a-b  ", "a?  "), 0);
    EXPECT_LT(compare_phrase_texts("a?  ", "aa  "), 0);
}

using RemovePhrase = PhraseTest;

TEST_F(RemovePhrase, TheOnlyEntryLeavesAnEmptyTableAndIndexMinusOne)
{
    fill_table({"only|x|y|1"});
    int current = 0;
    remove_phrase(current);
    EXPECT_EQ(phrase_count(), 0);
    EXPECT_EQ(current, -1);
    for (int16_t first : phrase_table.letter_index)
        EXPECT_EQ(first, -1);
    EXPECT_EQ(phrase_at(0), nullptr);
}

TEST_F(RemovePhrase, TheLastEntryMovesTheIndexToTheNewLast)
{
    fill_table({"a lot|x|y|1", "bad|x|y|1", "cold|x|y|1"});
    int current = 2;
    remove_phrase(current);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(text_at(1), "bad  ");
    EXPECT_EQ(phrase_table.letter_index['c' - 'a'], -1);
}

TEST_F(RemovePhrase, AMiddleEntryKeepsTheIndexOnTheFollowingOne)
{
    fill_table({"a lot|x|y|1", "bad|x|y|1", "cold|x|y|1"});
    int current = 1;
    uint16_t used = string_pool.next;
    remove_phrase(current);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(text_at(1), "cold  ");
    EXPECT_EQ(phrase_table.letter_index['c' - 'a'], 1);
    EXPECT_EQ(string_pool.next, used);  // the texts stay in the pool
}
