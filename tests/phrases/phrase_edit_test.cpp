// Adding, changing and searching phrases in the table in memory.
#include <string>

#include "phrase_fixture.h"
#include "phrases/phrase_edit.h"
#include "phrases/phrase_file.h"
#include "phrases/string_pool.h"

namespace {

// Fills the table with n entries "w|d|s|1" in the order the loader keeps.
void fill_entries(int n)
{
    // One parse serves all n entries: the copies share the same pool offsets, so even a full table
    // takes only one line's room in the string pool.
    PhraseEntry entry;
    ASSERT_EQ(parse_phrase_line("w|d|s|1", entry), 0);
    for (int i = 0; i < n; ++i)
        phrase_table.entries[i] = entry;
    phrase_table.count = static_cast<uint16_t>(n);
    rebuild_letter_index();
}

}  // namespace

using AddPhrase = PhraseTest;

TEST_F(AddPhrase, StoresWordsInLowerCaseAtTheSortedPlace)
{
    fill_table({"a|x|y|1", "about|x|y|1"});
    int current = 0;
    ASSERT_EQ(add_phrase("A Lot", "Wordy: say many", "many", 4, current), 0);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(text_at(1), "a lot  ");
    // The description is stored with "Wordy" shortened to "^W"; phrase_description spells it out
    // again on reading.
    EXPECT_STREQ(pool_text(phrase_at(1)->description), "^W: say many");
    EXPECT_EQ(description_at(1), "Wordy: say many");
    EXPECT_EQ(phrase_severity(*phrase_at(1)), 4);
    EXPECT_EQ(phrase_at(1)->ignored, 0);
}

// The message quotes the joined line after shortening, so "Often confused with x" shows as "^Cx".
// A bar inside a field is refused too, although the parser accepts a loaded line with an extra
// field, such as "a|x|y|7|extra".
TEST_F(AddPhrase, RefusesABadPhraseShowingTheBuiltLine)
{
    struct Case {
        const char* phrase;
        const char* description;
        std::string message;
    } cases[] = {
        {" a lot", "Wordy",
         "tavrel: The phrase starting with  a lot|^W|s|3 is formed incorrectly.\n"},
        {"9 lives", "Often confused with x",
         "tavrel: The phrase starting with 9 lives|^Cx|s|3 is formed incorrectly.\n"},
        {"a|b", "d", "tavrel: The phrase starting with a|b|d|s|3 is formed incorrectly.\n"},
        {"a", "d|5", "tavrel: The phrase starting with a|d|5|s|3 is formed incorrectly.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        // fill_table appends, so without a fresh SetUp the second case would start with two
        // entries and the count check would fail.
        SetUp();
        fill_table({"b|x|y|1"});
        int current = 0;
        std::string messages = messages_of(
            [&] { EXPECT_EQ(add_phrase(c.phrase, c.description, "s", 3, current), 1); });
        EXPECT_EQ(messages, c.message);
        EXPECT_EQ(phrase_count(), 1);
        EXPECT_EQ(current, 0);
    }
}

// Three fields of 40 characters, three bars and one digit make 124, over the limit; cutting the
// suggestion to 36 makes exactly 120, which is accepted.
TEST_F(AddPhrase, RefusesALineLongerThanTheFileAllows)
{
    fill_table({"b|x|y|1"});
    int current = 0;
    std::string forty(40, 'x');
    std::string phrase = "a" + std::string(39, 'b');
    std::string messages = messages_of([&] {
        EXPECT_EQ(add_phrase(phrase.c_str(), forty.c_str(), forty.c_str(), 5, current), 1);
    });
    EXPECT_EQ(messages, "tavrel: The phrase line would be longer than 120 characters.\n");
    EXPECT_EQ(phrase_count(), 1);
    EXPECT_EQ(add_phrase(phrase.c_str(), forty.c_str(), forty.substr(4).c_str(), 5, current), 0);
}

// Adding stops one short of the table's room: the count may reach PHRASE_MAX - 1, although the
// loader fills up to PHRASE_MAX. "zz" sorts after every "w", hence the last index.
TEST_F(AddPhrase, WorksUpToFourteenNinetyNineEntries)
{
    fill_entries(PHRASE_MAX - 2);
    int current = 0;
    EXPECT_EQ(add_phrase("zz", "d", "s", 1, current), 0);
    EXPECT_EQ(phrase_count(), PHRASE_MAX - 1);
    EXPECT_EQ(current, PHRASE_MAX - 2);
    std::string messages =
        messages_of([&] { EXPECT_EQ(add_phrase("zzz", "d", "s", 1, current), 1); });
    EXPECT_EQ(messages, "tavrel: Out of memory while adding phrase.\n");
    EXPECT_EQ(phrase_count(), PHRASE_MAX - 1);
}

TEST_F(AddPhrase, AFullPoolIsOutOfMemoryAndLeavesTheTable)
{
    fill_table({"b|x|y|1"});
    leave_in_pool(3);
    int current = 0;
    std::string messages =
        messages_of([&] { EXPECT_EQ(add_phrase("abc", "d", "s", 1, current), 1); });
    EXPECT_EQ(messages, "tavrel: Out of memory.\n");
    EXPECT_EQ(phrase_count(), 1);
}

using ChangePhrase = PhraseTest;

// "Wordy" must compare equal to the stored "^W"; otherwise an unedited phrase would count as
// changed and use up pool room.
TEST_F(ChangePhrase, WithoutAnyEditChangesNothingAndTakesNoPool)
{
    fill_table({"a lot|^W|many|3", "bad|x|y|1"});
    uint16_t used = string_pool.next;
    int current = 0;
    EXPECT_EQ(change_phrase("a lot", "Wordy", "many", 3, current), 0);
    EXPECT_EQ(string_pool.next, used);
    EXPECT_EQ(current, 0);
}

// With "a lot" out, "bad" is at 0 and "cold" at 1, and "bz" goes between them. No phrase in "a" is
// left, so its index slot becomes -1.
TEST_F(ChangePhrase, ReplacesTheEntryAtItsNewSortedPlace)
{
    fill_table({"a lot|^W|many|3", "bad|x|y|1", "cold|x|y|1"});
    int current = 0;
    EXPECT_EQ(change_phrase("bz", "Wordy", "many", 7, current), 0);
    EXPECT_EQ(phrase_count(), 3);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(text_at(0), "bad  ");
    EXPECT_EQ(text_at(1), "bz  ");
    EXPECT_EQ(phrase_severity(*phrase_at(1)), 7);
    EXPECT_EQ(phrase_table.letter_index[0], -1);
}

// The leading digit makes the parser refuse the new phrase. The old entry must return to index 1,
// with the letter index for "b" pointing at it.
TEST_F(ChangePhrase, AFailedAddPutsTheOldEntryBack)
{
    fill_table({"a lot|^W|many|3", "bad|x|y|1", "cold|x|y|1"});
    int current = 1;
    std::string messages =
        messages_of([&] { EXPECT_EQ(change_phrase("4 bad", "x", "y", 1, current), 1); });
    EXPECT_NE(messages.find("is formed incorrectly."), std::string::npos);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(phrase_count(), 3);
    EXPECT_EQ(text_at(1), "bad  ");
    EXPECT_EQ(phrase_table.letter_index[1], 1);
}

// add_phrase refuses a table of this size, but here the old entry makes room for its replacement.
TEST_F(ChangePhrase, WorksAtFourteenNinetyNineEntries)
{
    fill_entries(PHRASE_MAX - 1);
    int current = 5;
    EXPECT_EQ(change_phrase("w", "d", "s", 2, current), 0);
    EXPECT_EQ(phrase_count(), PHRASE_MAX - 1);
    EXPECT_EQ(phrase_severity(*phrase_at(current)), 2);
}

// Even without the old entry PHRASE_MAX - 1 remain, the count at which adding is refused, so the
// entry goes back to 7.
TEST_F(ChangePhrase, FailsAtFifteenHundredAndKeepsTheEntry)
{
    fill_entries(PHRASE_MAX);
    int current = 7;
    std::string messages =
        messages_of([&] { EXPECT_EQ(change_phrase("w", "d", "s", 2, current), 1); });
    EXPECT_EQ(messages, "tavrel: Out of memory while adding phrase.\n");
    EXPECT_EQ(phrase_count(), PHRASE_MAX);
    EXPECT_EQ(current, 7);
    EXPECT_EQ(phrase_severity(*phrase_at(7)), 1);
}

// The severity differs, so this is a real edit that needs pool room. The old entry needs none to
// return, as its texts are still in the pool.
TEST_F(ChangePhrase, WithAFullPoolKeepsTheOnlyEntry)
{
    fill_table({"only|x|y|1"});
    leave_in_pool(0);
    int current = 0;
    std::string messages =
        messages_of([&] { EXPECT_EQ(change_phrase("only", "x", "y", 2, current), 1); });
    EXPECT_EQ(messages, "tavrel: Out of memory.\n");
    EXPECT_EQ(phrase_count(), 1);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(phrase_severity(*phrase_at(0)), 1);
}

using SearchPhrases = PhraseTest;

TEST_F(SearchPhrases, FindsTextInPhraseDescriptionOrSuggestion)
{
    fill_table({"a lot|^W|many|3", "bad|x|a lotion|1", "cold|plot|y|1", "down|^W|y|1"});
    // A leading "^" ties the text to the start of a field: "^a l" from 1 finds "a lotion", "^lot"
    // finds nothing. Descriptions are searched spelled out, so "^Wordy" matches entry 3. Empty
    // text matches the start entry itself.
    struct Case {
        const char* text;
        int start;
        int found;  // -1: none
    } cases[] = {
        {"lot", 0, 0},  {"lot", 1, 1},  {"lot", 3, -1},  {"Lot", 0, -1},
        {"^a l", 0, 0}, {"^a l", 1, 1}, {"^lot", 0, -1}, {"^Wordy", 1, 3},
        {"", 2, 2},     {"^", 3, 3},    {"", 4, -1},     {"ordy", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        // 99 is no index of the four entries, so it shows that a failed search leaves current
        // alone.
        int current = 99;
        EXPECT_EQ(search_phrases(c.text, c.start, current), c.found < 0 ? 1 : 0);
        EXPECT_EQ(current, c.found < 0 ? 99 : c.found);
    }
}
