// The pattern editor: shows the current phrase entry as a form of four fields and carries
// out the command that ended the form on the phrase table in memory.
#include "screens/pattern_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "phrases/phrase_edit.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "ui/console.h"
#include "ui/form_editor.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/windows.h"

PatternEditorState pattern_editor_state;

namespace {

constexpr const char* PATTERN_LABEL = "Pattern:";
constexpr const char* DESCRIPTION_LABEL = "Description:";
constexpr const char* SUGGESTION_LABEL = "Suggestion:";
constexpr const char* SEVERITY_LABEL = "Severity:";
constexpr int TEXT_WIDTH = 40;                       // characters
constexpr int TEXT_FIELD_SIZE = TEXT_WIDTH * 4 + 1;  // their UTF-8 bytes

// The four values read back from the form.
struct EditedEntry {
    char phrase[TEXT_FIELD_SIZE];
    char description[TEXT_FIELD_SIZE];
    char suggestion[TEXT_FIELD_SIZE];
    int severity;
};

// Texts of the shown entry, before the form cuts them to its width.
char entry_text[PHRASE_TEXT_CAPACITY];
// The search prompt's text during one opening.
char search_prompt[SEARCH_TEXT_MAX + 1];

void add_text_field(int column, int row, const char* label)
{
    add_field(column, row, TEXT_WIDTH, label, entry_text);
}

void build_form(const PhraseEntry& entry)
{
    reset_form();
    phrase_text(entry, entry_text, sizeof entry_text);
    add_text_field(8, 2, PATTERN_LABEL);
    phrase_description(entry, entry_text, sizeof entry_text);
    add_text_field(4, 4, DESCRIPTION_LABEL);
    phrase_suggestion(entry, entry_text, sizeof entry_text);
    add_text_field(5, 6, SUGGESTION_LABEL);
    std::snprintf(entry_text, sizeof entry_text, "%d", phrase_severity(entry));
    add_field(7, 8, 1, SEVERITY_LABEL, entry_text);
}

void copy_field(const char* label, char* out)
{
    std::snprintf(out, TEXT_FIELD_SIZE, "%s", field_text(label));
}

EditedEntry read_form()
{
    EditedEntry e{};
    copy_field(PATTERN_LABEL, e.phrase);
    copy_field(DESCRIPTION_LABEL, e.description);
    copy_field(SUGGESTION_LABEL, e.suggestion);
    // The decimal number at the start of the one-cell field; 0 when it holds no digit.
    e.severity = std::atoi(field_text(SEVERITY_LABEL));
    return e;
}

void not_found() { message_box("Noted", "Pattern not found", "", "", ""); }

void show_found(int index)
{
    pattern_editor_state.current = static_cast<uint16_t>(index);
    pattern_editor_state.last_found = static_cast<uint16_t>(index);
}

void search()
{
    PatternEditorState& s = pattern_editor_state;
    edit_line("Search pattern: ", search_prompt, SEARCH_TEXT_MAX);
    std::snprintf(s.search_text, sizeof s.search_text, "%s", search_prompt);
    int found = s.current;
    if (search_phrases(s.search_text, 0, found) == 0)
        show_found(found);
    else
        not_found();
}

void search_again()
{
    PatternEditorState& s = pattern_editor_state;
    if (s.search_text[0] == '\0')
        return;
    int found = s.current;
    if (search_phrases(s.search_text, s.last_found + 1, found) == 0)
        show_found(found);
    else
        not_found();
}

// Carry out one command; returns false when the editor is to be left.
bool carry_out(int code, const EditedEntry& e, int n)
{
    PatternEditorState& s = pattern_editor_state;
    int current = s.current;
    switch (code) {
    case FORM_ADD:
        if (add_phrase(e.phrase, e.description, e.suggestion, e.severity, current) != 0)
            message_box("Noted", "Can't add problem pattern.", "Probably out of memory.", "", "");
        break;
    case FORM_CHANGE:
        if (change_phrase(e.phrase, e.description, e.suggestion, e.severity, current) != 0)
            message_box("Noted", "Can't change problem pattern.", "Probably out of string space.",
                        "", "");
        break;
    case FORM_DELETE: remove_phrase(current); break;
    case FORM_PREVIOUS:
        if (current > 0)
            --current;
        break;
    case FORM_NEXT:
        if (current < n - 1)
            ++current;
        break;
    case FORM_SEARCH: search(); return true;
    case FORM_SEARCH_AGAIN: search_again(); return true;
    case FORM_SAVE:
        if (save_phrase_file() != 0)
            message_box("Noted", "Error saving phrase file", "", "", "");
        break;
    case FORM_DONE: return false;
    default: break;
    }
    s.current = static_cast<uint16_t>(current < 0 ? 0 : current);
    return true;
}

}  // namespace

void init_pattern_editor()
{
    pattern_editor_state.current = 0;
    pattern_editor_state.search_text[0] = '\0';
    pattern_editor_state.last_found = 0;
    pattern_editor_state.colors = context_colors();
}

void pattern_editor()
{
    PatternEditorState& s = pattern_editor_state;
    select_window(WIN_TEXT);
    set_colors(s.colors.fg, s.colors.bg);
    console_clear();
    search_prompt[0] = '\0';
    for (;;) {
        int n = phrase_count();
        if (n == 0)
            break;
        if (s.current >= n)
            s.current = static_cast<uint16_t>(n - 1);
        // The table may change under the form (Add, Change, Delete), so work on a copy.
        PhraseEntry entry = *phrase_at(s.current);
        build_form(entry);
        int code = run_form(true);
        EditedEntry edited = read_form();
        if (!carry_out(code, edited, n))
            break;
        // The text window is redrawn for the next entry: a message box or the search
        // prompt leaves the form's cells as they were typed.
        select_window(WIN_TEXT);
        set_colors(s.colors.fg, s.colors.bg);
        console_clear();
    }
    select_window(WIN_TEXT);
    set_colors(s.colors.fg, s.colors.bg);
    console_clear();
}
