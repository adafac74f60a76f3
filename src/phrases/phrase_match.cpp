// Finding the phrases of the table in the running text: the word just read is
// tried against every entry that starts with it, reading ahead as far as each
// entry needs and giving the words back afterwards.
#include "phrases/phrase_match.h"
#include "check/check_driver.h"
#include "check/document_reader.h"
#include "phrases/phrase_table.h"
#include "report/problem_words.h"
#include "rules/wildcard.h"

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// match_token, after a quick look at the characters before the pattern's first
// wildcard: they must stand in the word as they are, and most words fail there.
bool word_matches(const char* pattern, const Token& token)
{
    const char* p = pattern;
    const char* t = token.norm;
    for (; *p && *p != '*' && *p != '?'; ++p, ++t) {
        if (*p != *t)
            return false;
    }
    return match_token(pattern, token);
}

// Whether the entry at index still opens with the token; ends the scan otherwise.
bool opens_with(int index, const Token& token)
{
    return index < phrase_table.count &&
           word_matches(phrase_word(phrase_table.entries[index], 0), token);
}

// Tries one entry whose first word matched the token; true when every word of it
// matched. The words read ahead are left in ahead[0..used) for the caller to give back.
bool entry_matches(const PhraseEntry& entry, const Token& token, Token* ahead, int& used)
{
    add_problem_word(token);
    const Token* current = &token;
    int i = 0;
    bool ended = false;
    bool matched = true;  // word 0 against the token, known from the caller
    while (i < PHRASE_WORDS && phrase_word(entry, i)[0] != '\0' && matched && !ended) {
        ++i;
        if (i < PHRASE_WORDS && phrase_word(entry, i)[0] != '\0') {
            if (read_token(ahead[used])) {
                current = &ahead[used++];
                add_problem_word(*current);
            } else {
                ended = true;
            }
        }
        if (i < PHRASE_WORDS && !ended && phrase_word(entry, i)[0] != '\0')
            matched = word_matches(phrase_word(entry, i), *current);
    }
    return !ended && (i == PHRASE_WORDS || phrase_word(entry, i)[0] == '\0');
}

}  // namespace

void clear_phrase_ignores()
{
    for (int i = 0; i < phrase_table.count; ++i)
        phrase_table.entries[i].ignored = 0;
}

int first_candidate(const Token& token)
{
    const char* p = token.text;
    while (*p && !((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
        ++p;
    if (*p == '\0')
        return -1;
    char letter = lower(*p);
    int index = phrase_table.letter_index[letter - 'a'];
    if (index < 0)
        return -1;
    for (; index < phrase_table.count; ++index) {
        const char* first = phrase_word(phrase_table.entries[index], 0);
        if (lower(first[0]) != letter)
            break;
        if (word_matches(first, token))
            return index;
    }
    return -1;
}

bool match_phrases(const Token& token)
{
    int e = first_candidate(token);
    if (e < 0)
        return true;
    bool quit = false;
    // The current word is the first word of every phrase: at most seven more are read.
    Token ahead[PHRASE_WORDS];
    while (!quit && opens_with(e, token)) {
        int used = 0;
        PhraseEntry& entry = phrase_table.entries[e];
        if (entry_matches(entry, token, ahead, used) && !report_phrase(entry))
            quit = true;
        clear_problem_words();
        while (used > 0)
            rewind_to_token(ahead[--used]);
        ++e;
    }
    return !quit;
}

bool report_phrase(PhraseEntry& entry)
{
    ++counters.problems_detected;
    if (entry.ignored)
        return true;
    char description[PHRASE_FIELD_MAX + 1];
    char suggestion[PHRASE_FIELD_MAX + 1];
    phrase_description(entry, description, sizeof description);
    phrase_suggestion(entry, suggestion, sizeof suggestion);
    bool shown = true;
    bool go_on = report_problem(problem_text(), description, suggestion,
                                static_cast<uint16_t>(phrase_severity(entry)), shown);
    if (!shown)
        entry.ignored = 1;  // counted from now on, no longer shown in this document
    return go_on;
}
