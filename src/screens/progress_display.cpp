// The running display while a document is checked: each checked word in the text
// window (the problem's words highlighted), the problem window's resets, and the
// progress bar. Outputs that draw nothing leave the screen alone.
#include "screens/progress_display.h"

#include <cstring>

#include "text/document_reader.h"
#include "text/problem_words.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/output.h"
#include "ui/windows.h"

ProgressDisplay progress_display = {true, 0, {7, 1}, {1, 3}, {4, 8}, 0};

namespace {

bool drawing() { return run_output->draws; }

}  // namespace

bool progress_drawn() { return drawing(); }

void reset_word_display()
{
    progress_display.last_shown = 0;
    progress_display.first_word = true;
    progress_display.text_colors = context_colors();
    if (!drawing())
        return;
    select_window(WIN_TEXT);
    set_colors(progress_display.text_colors.fg, progress_display.text_colors.bg);
    console_clear();
}

void show_word(const Token& token)
{
    ProgressDisplay& d = progress_display;
    if (!drawing())
        return;
    uint64_t position = static_cast<uint64_t>(token.position);
    if (!d.first_word && position <= d.last_shown)
        return;
    select_window(WIN_TEXT);
    set_colors(d.text_colors.fg, d.text_colors.bg);
    bool highlight = is_problem_word(token);
    if (highlight)
        set_highlight(1);
    // A word's UTF-8 characters take one cell each.
    size_t length = std::strlen(token.text);
    size_t cells = glyph_count(token.text, length);
    if (console_column() + static_cast<int>(cells) + 1 > SCREEN_COLUMNS)
        console_write("\r\n");
    console_write_text(std::string_view(token.text, length));
    console_put_char(' ');
    if (highlight)
        set_highlight(0);
    d.first_word = false;
    d.last_shown = position;
    console_refresh();
}

void show_problem_words()
{
    for (int i = 0; i < problem_words.count && i < PROBLEM_WORDS_MAX; ++i)
        show_word(problem_words.words[i]);
}

bool is_problem_word(const Token& token)
{
    for (int i = 0; i < problem_words.count && i < PROBLEM_WORDS_MAX; ++i) {
        if (problem_words.words[i].position == token.position)
            return true;
    }
    return false;
}

void clear_word_display()
{
    if (!drawing())
        return;
    select_window(WIN_TEXT);
    set_colors(progress_display.text_colors.fg, progress_display.text_colors.bg);
    console_clear();
}

void reset_problem_window()
{
    progress_display.problem_pair = problem_colors();
    if (!drawing())
        return;
    // Cleared in the colours now set, the text colours of the word display.
    select_window(WIN_PROBLEM);
    console_clear();
}

void clear_problem_window()
{
    if (!drawing())
        return;
    select_window(WIN_PROBLEM);
    set_colors(progress_display.problem_pair.fg, progress_display.problem_pair.bg);
    console_clear();
}

void reset_progress_display()
{
    reset_word_display();
    reset_problem_window();
    reset_progress();
}

void reset_progress()
{
    progress_display.last_bar_length = 0;
    progress_display.bar_colors = progress_colors();
    if (!drawing())
        return;
    select_window(WIN_PROGRESS);
    set_colors(progress_display.bar_colors.fg, progress_display.bar_colors.bg);
    console_clear();
}

void show_progress(int percent)
{
    ProgressDisplay& d = progress_display;
    if (!drawing())
        return;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    int length = percent * PROGRESS_CELLS / 100;
    if (length == d.last_bar_length)
        return;
    int window = current_window();
    ColorPair colors = get_colors();
    select_window(WIN_PROGRESS);
    set_colors(d.bar_colors.fg, d.bar_colors.bg);
    console_clear();
    // The last cell of the line must not scroll the bar away.
    if (length == PROGRESS_CELLS)
        console_set_scrolling(false);
    char cells[PROGRESS_CELLS];
    std::memset(cells, PROGRESS_BLOCK, sizeof cells);
    console_write(std::string_view(cells, static_cast<size_t>(length)));
    select_window(window);
    set_colors(colors.fg, colors.bg);
    d.last_bar_length = static_cast<int16_t>(length);
    console_set_scrolling(true);
    console_refresh();
}
