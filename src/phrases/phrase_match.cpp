// Finding the phrases of the table in the running text: the word just read is
// tried against every entry that starts with it, reading ahead as far as each
// entry needs and giving the words back afterwards.
#include "phrases/phrase_match.h"
#include "base/letters.h"
#include "base/rule_ids.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "rules/wildcard.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

// Word i of the entry, as phrase_word gives it, without the call.
inline const char* entry_word(const PhraseEntry& entry, int i)
{
    uint16_t offset = entry.words[i];
    return offset < POOL_SIZE ? string_pool.block + offset : "";
}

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
    // A pattern without wildcards matches the very same word only.
    if (*p == '\0')
        return *t == '\0';
    return match_token(pattern, token);
}

// Whether the entry at index still opens with the token; ends the scan otherwise.
bool opens_with(int index, const Token& token)
{
    if (index >= phrase_table.count)
        return false;
    // The entry before opened with the token: the same first word does too,
    // and a different one without wildcards after one without cannot.
    uint8_t follows = index > 0 ? phrase_lookup.follows[index] : uint8_t{FOLLOWS_UNKNOWN};
    if (follows == FOLLOWS_SAME)
        return true;
    if (follows == FOLLOWS_OTHER_LITERAL)
        return false;
    return word_matches(entry_word(phrase_table.entries[index], 0), token);
}

// The words after the current one, read once for all the entries tried at it:
// reading them again for each entry would give the very same words, and the
// reader counts and tallies a word only at its first read anyway. The first of
// them may come read already, from the caller.
struct LookAhead {
    const Token* words[PHRASE_WORDS];  // word k after the current one
    Token read[PHRASE_WORDS];          // the words read here
    int64_t after[PHRASE_WORDS];       // the reading position right after each word
    int count;                         // words known so far
    bool ended;                        // the document has no word after the last one known
    bool read_any;                     // a word was read here: the reader moved
    int64_t ended_at;                  // the reading position after the read that found none
    int64_t start;                     // the reading position just after the current word
};

// Reads the words after the current one up to word k (from 0), or to the end
// of the document.
[[gnu::noinline]] void read_ahead(LookAhead& ahead, int k)
{
    while (ahead.count <= k && !ahead.ended) {
        // A report between two entries may have left the reader elsewhere.
        seek_position(ahead.count > 0 ? ahead.after[ahead.count - 1] : ahead.start);
        ahead.read_any = true;
        Token& word = ahead.read[ahead.count];
        if (read_token(word)) {
            ahead.words[ahead.count] = &word;
            ahead.after[ahead.count] = tell_position();
            ++ahead.count;
        } else {
            ahead.ended = true;
            ahead.ended_at = tell_position();
        }
    }
}

// Word k after the current one (from 0), read when first needed; nullptr at
// the end of the document.
inline const Token* word_ahead(LookAhead& ahead, int k)
{
    if (ahead.count <= k && !ahead.ended)
        read_ahead(ahead, k);
    return k < ahead.count ? ahead.words[k] : nullptr;
}

// The word after the current one as the caller read it, and where the reader
// stood after that read.
struct WordAfter {
    const Token* word;
    bool found;
    int64_t after;
};

// The look-ahead of the current word, the reader just after it (next null), or
// just after the word after it as next tells.
void begin_look_ahead(LookAhead& ahead, const WordAfter* next)
{
    ahead.read_any = false;
    if (next == nullptr) {
        ahead.count = 0;
        ahead.ended = false;
        ahead.ended_at = 0;
        ahead.start = tell_position();
        return;
    }
    ahead.start = next->word->position;
    ahead.count = next->found ? 1 : 0;
    ahead.words[0] = next->word;
    ahead.after[0] = next->after;
    ahead.ended = !next->found;
    ahead.ended_at = next->after;
}

// Tries one entry whose first word matched the token; true when every word of it
// matched. used receives how many words after the token the entry looked at.
bool entry_matches(const PhraseEntry& entry, const Token& token, LookAhead& ahead, int& used,
                   bool& ended)
{
    const Token* current = &token;
    int i = 0;
    bool matched = true;  // word 0 against the token, known from the caller
    used = 0;
    ended = false;
    while (i < PHRASE_WORDS && entry_word(entry, i)[0] != '\0' && matched && !ended) {
        ++i;
        if (i < PHRASE_WORDS && entry_word(entry, i)[0] != '\0') {
            const Token* next = word_ahead(ahead, used);
            if (next != nullptr) {
                current = next;
                ++used;
            } else {
                ended = true;
            }
        }
        if (i < PHRASE_WORDS && !ended && entry_word(entry, i)[0] != '\0')
            matched = word_matches(entry_word(entry, i), *current);
    }
    return !ended && (i == PHRASE_WORDS || entry_word(entry, i)[0] == '\0');
}

}  // namespace

void clear_phrase_ignores()
{
    for (int i = 0; i < phrase_table.count; ++i)
        phrase_table.entries[i].ignored = 0;
}

namespace {

inline int candidate_of(const Token& token)
{
    // The norm begins with the text's first letter, lowered, unless it begins
    // with an apostrophe: nearly every word's, even one after a bracket or a mark.
    char c = token.norm[0];
    if (is_lower_letter(c))
        return lookup_first_word(c, token);
    // A letter of UTF-8 reading: its first byte is the key.
    if (static_cast<unsigned char>(c) >= 0x80)
        return lookup_first_word(c, token);
    const char* p = token.text;
    while (*p && !is_letter(*p) && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    if (*p == '\0')
        return -1;
    // The entries of the letter's run are found by their first words, not walked.
    return lookup_first_word(to_lower_letter(*p), token);
}

}  // namespace

int first_candidate(const Token& token) { return candidate_of(token); }

namespace {

// Whether no entry from e to the end of its run (the entries with e's first
// word) can match a second word that begins with c: their second words begin
// with other letters.
inline bool run_rejects(int e, char c)
{
    return is_lower_letter(c) &&
           (phrase_lookup.run_leads[e] & ((uint32_t{1} << (c - 'a')) | LEADS_OTHER)) == 0;
}

// Whether the first candidate e cannot match where next is the word after the
// token: no entry of its run takes next as its second word, and the entry
// after the run has another first word without wildcards, as e's has, so
// that it cannot open with the token either. Most candidates end here, with
// nothing read and nothing moved.
inline bool candidate_rejected(int e, const Token& next)
{
    if (!run_rejects(e, next.norm[0]))
        return false;
    int after = phrase_lookup.run_end[e];
    return after >= phrase_table.count || phrase_lookup.follows[after] == FOLLOWS_OTHER_LITERAL;
}

// match_phrases from its first candidate on, apart from the words that have
// none, which are most of them.
[[gnu::noinline]] bool match_from(int e, const Token& token, const WordAfter* next)
{
    bool quit = false;
    // The current word is the first word of every phrase: at most seven more are read.
    LookAhead ahead;
    begin_look_ahead(ahead, next);
    // Where reading each entry's words afresh and giving them back would leave
    // the reader between two entries: just after the token, or at the end of
    // the document when an entry found no word after it (nothing to give back).
    int64_t between = ahead.start;
    bool moved = false;
    // The first candidate opens with the token: the lookup matched its first word.
    bool opens = true;
    while (!quit && (opens || opens_with(e, token))) {
        opens = false;
        int used = 0;
        bool ended = false;
        PhraseEntry& entry = phrase_table.entries[e];
        char lead = phrase_lookup.second_lead[e];
        if (lead != '\0') {
            // An entry whose second word cannot match the next word is tried in
            // vain: it reads that word, compares and gives it back.
            const Token* next = word_ahead(ahead, 0);
            if (next != nullptr && next->norm[0] != lead) {
                between = ahead.start;
                // So are the entries after it with the same first word and
                // another such lead: each would leave the reader just there.
                char c = next->norm[0];
                ++e;
                if (e < phrase_table.count && phrase_lookup.follows[e] == FOLLOWS_SAME &&
                    run_rejects(e, c))
                    e = phrase_lookup.run_end[e];  // none of them, to the last
                while (e < phrase_table.count && phrase_lookup.follows[e] == FOLLOWS_SAME) {
                    char l = phrase_lookup.second_lead[e];
                    if (l == '\0' || l == c)
                        break;
                    ++e;
                }
                continue;
            }
        }
        if (entry_matches(entry, token, ahead, used, ended)) {
            // The problem's words are the token and the words this entry read.
            add_problem_word(token);
            for (int k = 0; k < used; ++k)
                add_problem_word(*ahead.words[k]);
            // The report's context is read from where this entry's words end.
            seek_position(used > 0 ? ahead.after[used - 1] : between);
            moved = true;
            if (!report_phrase(entry))
                quit = true;
        }
        if (used > 0)
            between = ahead.start;
        else if (ended)
            between = ahead.ended_at;
        clear_problem_words();
        ++e;
    }
    // Give back the words read ahead: the next read is the word after the
    // token, or the one after that when the caller had read it.
    if (moved || ahead.read_any)
        seek_position(next != nullptr ? next->after : between);
    return !quit;
}

}  // namespace

bool match_phrases(const Token& token)
{
    int e = candidate_of(token);
    return e < 0 || match_from(e, token, nullptr);
}

bool match_phrases_before(const Token& token, const Token& next, bool found)
{
    int e = candidate_of(token);
    if (e < 0 || (found && candidate_rejected(e, next)))
        return true;
    WordAfter after{&next, found, tell_position()};
    return match_from(e, token, &after);
}

const PhraseEntry* reported_phrase = nullptr;

bool report_phrase(PhraseEntry& entry)
{
    count_detected_problem();
    if (entry.ignored)
        return true;
    bool shown = true;
    auto severity = static_cast<uint16_t>(phrase_severity(entry));
    // A problem the reporting level hides needs none of its texts.
    if (problem_below_level(severity))
        return report_hidden_problem(shown);
    char description[PHRASE_FIELD_MAX + 1];
    char suggestion[PHRASE_FIELD_MAX + 1];
    phrase_description(entry, description, sizeof description);
    phrase_suggestion(entry, suggestion, sizeof suggestion);
    reported_phrase = &entry;
    bool go_on =
        report_problem(RULE_PHRASE, problem_text(), description, suggestion, severity, shown);
    reported_phrase = nullptr;
    if (!shown)
        entry.ignored = 1;  // counted from now on, no longer shown in this document
    return go_on;
}
