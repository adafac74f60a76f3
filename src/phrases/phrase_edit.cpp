// Adding, changing and searching phrases in the table in memory. An added or
// changed phrase goes through the same parser as a line of the phrase file.
#include "phrases/phrase_edit.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "ui/message_box.h"
#include <cstdio>
#include <cstring>

namespace {

// Text less its trailing blanks, into out.
void without_trailing_blanks(const char* text, char* out, std::size_t size)
{
    std::snprintf(out, size, "%s", text);
    std::size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == ' ')
        out[--n] = '\0';
}

bool same_values(const PhraseEntry& entry, const char* phrase, const char* description,
                 const char* suggestion, int severity)
{
    char text[PHRASE_TEXT_CAPACITY];
    char trimmed[PHRASE_TEXT_CAPACITY];
    phrase_text(entry, text, sizeof text);
    without_trailing_blanks(text, trimmed, sizeof trimmed);
    if (std::strcmp(trimmed, phrase) != 0 || severity != phrase_severity(entry))
        return false;
    phrase_description(entry, text, sizeof text);
    if (std::strcmp(text, description) != 0)
        return false;
    phrase_suggestion(entry, text, sizeof text);
    return std::strcmp(text, suggestion) == 0;
}

bool found_in(const char* field, const char* text, bool anchored)
{
    if (anchored)
        return std::strncmp(field, text, std::strlen(text)) == 0;
    return std::strstr(field, text) != nullptr;
}

}  // namespace

int add_phrase(const char* phrase, const char* description, const char* suggestion, int severity,
               int& current)
{
    if (phrase_count() + 1 >= PHRASE_MAX) {
        message_box("Noted", "Out of memory while adding phrase.", "", "", "");
        return 1;
    }
    char coded_description[PHRASE_TEXT_CAPACITY];
    char coded_suggestion[PHRASE_TEXT_CAPACITY];
    encode_categories(description, coded_description, sizeof coded_description);
    encode_categories(suggestion, coded_suggestion, sizeof coded_suggestion);
    char line[PHRASE_TEXT_CAPACITY];
    int n = std::snprintf(line, sizeof line, "%s|%s|%s|%d", phrase, coded_description,
                          coded_suggestion, severity);
    // A line longer than the file allows would not read back. Said in one short row:
    // the line itself, which wraps, would push the box off the problem window.
    if (n < 0 || n > PHRASE_LINE_MAX) {
        message_box("Noted", "The phrase line would be longer than 120 characters.", "", "", "");
        return 1;
    }
    // A "|" typed into a field would shift the fields after it: refused like a bad line.
    if (std::strchr(phrase, '|') || std::strchr(coded_description, '|') ||
        std::strchr(coded_suggestion, '|')) {
        message_box("Noted", "The phrase starting with", line, "is formed incorrectly.", "");
        return 1;
    }
    PhraseEntry entry;
    if (parse_phrase_line(line, entry) != 0)
        return 1;
    entry.ignored = 0;
    int p = insertion_point(entry);
    insert_phrase(entry, p);
    current = p;
    return 0;
}

int change_phrase(const char* phrase, const char* description, const char* suggestion, int severity,
                  int& current)
{
    const PhraseEntry* old = phrase_at(current);
    if (old == nullptr)
        return add_phrase(phrase, description, suggestion, severity, current);
    if (same_values(*old, phrase, description, suggestion, severity))
        return 0;
    PhraseEntry kept = *old;
    int old_index = current;
    remove_phrase(current);
    if (add_phrase(phrase, description, suggestion, severity, current) == 0)
        return 0;
    // Its texts are still in the pool: the entry goes back exactly as it was.
    insert_phrase(kept, old_index);
    current = old_index;
    return 1;
}

int search_phrases(const char* text, int start, int& current)
{
    bool anchored = text[0] == '^';
    if (anchored)
        ++text;
    char field[PHRASE_TEXT_CAPACITY];
    for (int i = start < 0 ? 0 : start; i < phrase_count(); ++i) {
        const PhraseEntry& entry = phrase_table.entries[i];
        phrase_text(entry, field, sizeof field);
        bool hit = found_in(field, text, anchored);
        if (!hit) {
            phrase_description(entry, field, sizeof field);
            hit = found_in(field, text, anchored);
        }
        if (!hit) {
            phrase_suggestion(entry, field, sizeof field);
            hit = found_in(field, text, anchored);
        }
        if (hit) {
            current = i;
            return 0;
        }
    }
    return 1;
}
