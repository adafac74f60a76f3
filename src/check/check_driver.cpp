// One complete check of one document: open, reset every per-document state, hand
// each word to the phrase matcher and the word rules, then the balance check, the
// summary and the clean-up.
#include "check/check_driver.h"
#include "check/check_steps.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <utility>

#include "base/files.h"

#include "config/settings.h"
#include "markup/markup_kind.h"
#include "markup/markup_source.h"
#include "phrases/phrase_match.h"
#include "report/problem_place.h"
#include "report/report_file.h"
#include "rules/balance_rules.h"
#include "rules/preposition_rules.h"
#include "rules/word_rules.h"
#include "screens/progress_display.h"
#include "screens/summary_screen.h"
#include "text/check_counters.h"
#include "text/document_reader.h"
#include "text/statistics.h"
#include "ui/message_box.h"
#include "ui/output.h"

DocumentCheck document_check;

namespace {

// How far through the document a position lies, 0 to 100. A length of 0 (files
// under /proc report it and still hold text) gives 0 rather than a division.
int progress_percent(int64_t position, int64_t length)
{
    if (length <= 0 || position <= 0)
        return 0;
    if (position >= length)
        return 100;
    return static_cast<int>(static_cast<__int128>(position) * 100 / length);
}

// The first position past the one given whose percentage is higher: the bar
// is worked out again only there.
int64_t next_percent_position(int percent, int64_t length)
{
    if (length <= 0 || percent >= 100)
        return INT64_MAX;
    __int128 next = (static_cast<__int128>(percent + 1) * length + 99) / 100;
    return static_cast<int64_t>(next);
}

// Where the bar is worked out again: from this position on. Made new with
// each document's check.
struct RunningBar {
    int64_t percent_at;
};

RunningBar running_bar;

// The word in the running text, and the bar where its percentage changes.
[[gnu::noinline]] void show_running(const Token& token, int64_t checked, int64_t length)
{
    show_word(token);
    if (checked >= running_bar.percent_at) {
        int percent = progress_percent(checked, length);
        show_progress(percent);
        running_bar.percent_at = next_percent_position(percent, length);
    }
}

}  // namespace

void reset_document_check()
{
    document_check = DocumentCheck{};
    reset_counters();
    clear_phrase_ignores();
    reset_rule_switches();
    reset_reader_state();
    reset_statistics_state();
    set_first_read_hook(update_word_statistics);
    reset_preposition_count();
    reset_document_report();
    reset_summary_screen();
    reset_progress_display();
}

// "Error opening" and the document's name; without a screen, the system's
// reason after the name, as a line on standard error gives it.
void tell_open_failure(const char* name)
{
    document_check.open_failed = true;
    if (run_output->draws) {
        message_box("Noted", "Error opening", name, "", "");
        return;
    }
    char line[PATH_CAPACITY + 128];
    std::snprintf(line, sizeof line, "%s: %s", name, open_error_text(document_open_error()));
    message_box("Noted", "Error opening", line, "", "");
}

namespace {

// The check of the document just opened, of kind, up to its summary and the
// clean-up; input_failed: its bytes were cut short before the reader had them.
void check_open_document(MarkupKind kind, bool input_failed);

}  // namespace

void check_document(const char* path)
{
    document_check = DocumentCheck{};
    MarkupKind kind = markup_kind_of(path, markup_setting());
    bool failed = kind == MARKUP_TEXT ? open_document(path) : open_markup_file(path, kind);
    if (failed) {
        tell_open_failure(path);
        return;
    }
    check_open_document(kind, false);
}

void check_standard_input(const char* name)
{
    document_check = DocumentCheck{};
    bool input_failed = false;
    // Markup is read whole into memory in any case; plain text goes to a file.
    MarkupKind kind = markup_kind_of(name, markup_setting());
    if (kind != MARKUP_TEXT) {
        open_markup_stream(name, STDIN_FILENO, kind, input_failed);
    } else if (open_standard_input(name, input_failed)) {
        tell_open_failure(name);
        return;
    }
    check_open_document(kind, input_failed);
}

void check_document_text(const char* name, const unsigned char* bytes, int64_t length,
                         MarkupKind kind)
{
    document_check = DocumentCheck{};
    if (kind == MARKUP_TEXT)
        open_document_memory(name, bytes, length);
    else
        open_markup_memory(name, bytes, length, kind);
    check_open_document(kind, false);
}

// The words of the open document, from where the reader stands to the end
// or to the first word that starts at part_end; true when the check was
// stopped (the user answered Quit, or a report could not be written).
bool check_words(int64_t length, int64_t part_end)
{
    // The word being checked and the one after it, in turns. The one after is
    // read first, as the phrases and the word rules both look at it, and unless
    // a report moved the reader it is checked next as read, rather than given
    // back and read again.
    Token words[2];
    Token* token = &words[0];
    Token* next = &words[1];
    bool stop = false;
    bool drawn = progress_drawn();  // batch runs skip the display's work per word
    bool more = read_token(*token);
    while (more && token->start < part_end) {
        if (stop)
            break;
        int64_t checked = token->position;
        bool found = read_token(*next);
        // Non-word tokens skipped by the read stand between the two words.
        bool adjacent = last_read_consumed() <= 1;
        if (!match_phrases_before(*token, *next, found))
            stop = true;
        // Counted here, in document order, so that read-ahead and report
        // context never move an "of" into the sentence being checked.
        count_of_word(*token);
        // Every report counts its problem before it may read the words around
        // it, which moves the reader; while none was counted it stays after next.
        uint32_t detected = counters.problems_detected;
        // Run even after a Quit above, as the user may still be asked about this word.
        if (!check_word_rules_before(*token, *next, adjacent))
            stop = true;
        if (drawn && (!show_word_quickly(*token) || checked >= running_bar.percent_at))
            show_running(*token, checked, length);
        if (found && counters.problems_detected == detected) {
            std::swap(token, next);
        } else {
            if (found)
                rewind_to_token(*next);
            more = read_token(*token);
        }
    }
    return stop;
}

// What follows the words: the bar at its end, the balance, the summary and
// the clean-up. read_failed: the document's bytes were cut short.
void finish_check(int64_t length, bool stop, bool read_failed)
{
    draw_word_rows();
    // A document that reports no length is whole once its end is reached.
    int end_percent = progress_percent(tell_position(), length);
    if (length <= 0 && !stop)
        end_percent = 100;
    show_progress(end_percent);

    // The balance is judged after the document has closed: its places are
    // found while the bytes can still be read.
    ByteRange balance_places[BALANCE_ROW_COUNT];
    int balance_problems = stop || !run_output->places ? 0 : balance_problem_places(balance_places);
    if (balance_problems > 0)
        locate_before_close(balance_places, balance_problems);
    close_document();
    if (read_failed) {
        // The words up to the failure were checked; the user must know the rest was not.
        document_check.read_failed = true;
        message_box("Noted", "Error reading", document_name(), "", "");
    }
    if (!stop)
        check_balance();
    end_word_statistics();
    show_summary();
    clear_problem_window();
    clear_word_display();
    show_progress(0);
    finish_printing();
    // The balance check's report reads its context after the close: the markup
    // document goes only now.
    set_sentence_breaks(nullptr, 0);
    set_hidden_words(nullptr, 0);
    release_markup_document();
}

namespace {

void check_open_document(MarkupKind kind, bool input_failed)
{
    int64_t length = document_length();
    reset_document_check();
    running_bar = RunningBar{};
    if (kind != MARKUP_TEXT) {
        set_sentence_breaks(markup_breaks().data(), static_cast<int64_t>(markup_breaks().size()));
        set_hidden_words(markup_hidden_words().data(),
                         static_cast<int64_t>(markup_hidden_words().size()));
    }
    bool stop = check_words(length, INT64_MAX);
    finish_check(length, stop, document_read_error() || input_failed);
}

}  // namespace

Level batch_fail_level = LEVEL_NOTE;

int document_batch_status()
{
    if (document_check.open_failed || document_check.read_failed)
        return 2;
    uint32_t failing = 0;
    for (int level = batch_fail_level; level <= LEVEL_ERROR; ++level)
        failing += counters.reported_at_level[level];
    return failing > 0 ? 1 : 0;
}
