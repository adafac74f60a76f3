// Shared set-up of the phrase database tests.
#include "phrase_fixture.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/string_pool.h"

void PhraseTest::SetUp()
{
    run_output = &OUTPUT_REPORT;
    reset_settings();
    // Entries hold offsets into the pool, so pool and table are emptied together; the letter index
    // is then rebuilt from the count of 0. Tests call SetUp again between cases for this.
    reset_string_pool();
    phrase_table.count = 0;
    rebuild_letter_index();
    set_phrase_messages_quiet(false);
    set_pattern_file("tavrel.tvp");
}

void PhraseTest::TearDown() { run_output = &OUTPUT_SCREEN; }

void fill_table(std::initializer_list<const char*> lines)
{
    for (const char* line : lines) {
        PhraseEntry entry;
        ASSERT_EQ(parse_phrase_line(line, entry), 0) << line;
        // Appends without sorting, so lines must come in sorted order for tests that add or
        // change.
        phrase_table.entries[phrase_table.count++] = entry;
    }
    rebuild_letter_index();
}

namespace {

template <typename Get>
std::string field_at(int index, Get get)
{
    const PhraseEntry* entry = phrase_at(index);
    if (entry == nullptr)
        return "(none)";
    char out[PHRASE_TEXT_CAPACITY];
    get(*entry, out, sizeof out);
    return out;
}

}  // namespace

std::string text_at(int index) { return field_at(index, phrase_text); }
std::string description_at(int index) { return field_at(index, phrase_description); }
std::string suggestion_at(int index) { return field_at(index, phrase_suggestion); }

// Moves only the fill mark: texts stored earlier stay where they are and can still be read.
void leave_in_pool(int free) { string_pool.next = static_cast<uint16_t>(POOL_SIZE - free); }
