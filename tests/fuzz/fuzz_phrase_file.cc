// Fuzz target: plain phrase-file text, scrambled here with the program's key so
// the mutations work on readable lines, loaded as the phrase file. A load gives at
// most 1500 entries, or none when it fails; a table that loads must save, and the
// saved file must load back to the same words, shown texts and severities.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"

namespace {

constexpr size_t MAX_LEN = 262144;

std::string phrase_path;
std::string temp_path;
std::vector<unsigned char> scrambled;

struct PlainEntry {
    std::string words[PHRASE_WORDS];
    std::string description;
    std::string suggestion;
    int severity;
    bool operator==(const PlainEntry&) const = default;
};

std::vector<PlainEntry> before_save;
std::vector<PlainEntry> after_save;

// A text as the user sees it, category codes written out: the save writes it so.
std::string shown(uint16_t offset)
{
    static char text[PHRASE_TEXT_CAPACITY];
    size_t length = expand_categories(pool_text(offset), text, sizeof text);
    FUZZ_CHECK(length < sizeof text);
    return std::string(text, length);
}

void snapshot(std::vector<PlainEntry>& out)
{
    out.clear();
    for (int i = 0; i < phrase_count(); ++i) {
        const PhraseEntry* entry = phrase_at(i);
        FUZZ_CHECK(entry != nullptr);
        PlainEntry plain;
        for (int w = 0; w < PHRASE_WORDS; ++w) {
            FUZZ_CHECK(entry->words[w] > 0 && entry->words[w] < string_pool.next);
            plain.words[w] = pool_text(entry->words[w]);
        }
        FUZZ_CHECK(entry->description > 0 && entry->description < string_pool.next);
        FUZZ_CHECK(entry->suggestion > 0 && entry->suggestion < string_pool.next);
        plain.description = shown(entry->description);
        plain.suggestion = shown(entry->suggestion);
        plain.severity = phrase_severity(*entry);
        out.push_back(plain);
    }
}

void check_letter_index()
{
    for (int16_t first : phrase_table.letter_index)
        FUZZ_CHECK(first >= -1 && first < phrase_table.count);
}

int load()
{
    reset_string_pool();
    set_pattern_file(phrase_path.c_str());
    int result = load_phrase_file();
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(phrase_count() >= 0 && phrase_count() <= PHRASE_MAX);
    FUZZ_CHECK(string_pool.next <= POOL_SIZE);
    if (result != 0)
        FUZZ_CHECK(phrase_count() == 0);
    check_letter_index();
    return result;
}

void print_entry(const char* label, const PlainEntry& e)
{
    std::fprintf(stderr, "%s:", label);
    for (const std::string& word : e.words)
        std::fprintf(stderr, " [%s]", word.c_str());
    std::fprintf(stderr, " | [%s] | [%s] | %d\n", e.description.c_str(), e.suggestion.c_str(),
                 e.severity);
}

// Names the first entry that did not survive the save, before the check aborts.
void print_first_difference()
{
    if (after_save.size() != before_save.size())
        std::fprintf(stderr, "%zu entries loaded, %zu after the save\n", before_save.size(),
                     after_save.size());
    for (size_t i = 0; i < before_save.size() && i < after_save.size(); ++i) {
        if (before_save[i] == after_save[i])
            continue;
        std::fprintf(stderr, "entry %zu changed in the save:\n", i);
        print_entry("loaded", before_save[i]);
        print_entry("reloaded", after_save[i]);
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_REPORT);
    set_phrase_messages_quiet(true);
    phrase_path = fuzz_path("phrases.tvp");
    temp_path = fuzz_path(TEMP_PHRASE_FILE);
    scrambled.reserve(MAX_LEN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    scrambled.assign(data, data + size);
    reset_scramble();
    for (unsigned char& c : scrambled)
        c = scramble_char(c);
    fuzz_write_file(phrase_path, scrambled.data(), scrambled.size());

    if (load() != 0)
        return 0;
    snapshot(before_save);
    int saved = save_phrase_file();
    if (saved != 0)
        std::fprintf(stderr, "the save failed: %s (%s)\n", phrase_error(), parse_failure_reason());
    FUZZ_CHECK(saved == 0);
    struct stat st;
    FUZZ_CHECK(lstat(temp_path.c_str(), &st) != 0);
    FUZZ_CHECK(load() == 0);
    snapshot(after_save);
    if (after_save != before_save)
        print_first_difference();
    FUZZ_CHECK(after_save == before_save);
    return 0;
}
