// The problem block of the report (the rule line, the context around the
// problem, the problem, its description and its suggestion), written to the
// report file, the printer or standard output.
#include <cstring>

#include "report/report_file.h"
#include "report/report_internal.h"

ContextWords context_words;

namespace {

constexpr const char* RULE_LINE = "---------------------------------------------------------\n";
constexpr const char* CONTEXT_LABEL = "    Context:     ";
constexpr int LABEL_WIDTH = 17;
constexpr int CONTEXT_LINE_LIMIT = 60;

}  // namespace

void read_context()
{
    int64_t here = tell_position();
    seek_position(here >= 160 ? here - 160 : 0);
    Token dropped;
    read_token(dropped);  // may be the tail of a word that the seek cut
    context_words.count = 0;
    context_words.read_position = 0;
    // Most of the words are read again from the token log, many at a time; the
    // others one by one.
    while (context_words.count < CONTEXT_WORDS_MAX) {
        Token* next = context_words.words + context_words.count;
        int words = read_words_again(next, CONTEXT_WORDS_MAX - context_words.count);
        if (words == 0 && read_token(*next))
            words = 1;
        if (words == 0)
            break;
        context_words.count += words;
    }
    seek_position(here);
}

namespace {

// A label, a text and an ending in one write when they fit a line's buffer.
bool emit_line(bool (*emit)(const char*), const char* label, const char* text, const char* end)
{
    char line[512];
    size_t a = strlen(label), b = strlen(text), c = strlen(end);
    if (a + b + c >= sizeof line)
        return emit(label) && emit(text) && emit(end);
    memcpy(line, label, a);
    memcpy(line + a, text, b);
    memcpy(line + a + b, end, c + 1);
    return emit(line);
}

}  // namespace

bool write_problem_block(ReportDestination destination, const char* problem,
                         const char* description, const char* suggestion)
{
    bool to_file = destination == REPORT_FILE;
    if (to_file && !open_report_file())
        return false;
    bool (*emit)(const char*) = to_file                         ? write_report
                                : destination == REPORT_PRINTER ? print_report
                                                                : write_report_stdout;
    bool ok = emit(RULE_LINE);
    if (ok) {
        // The words as the document holds them: a UTF-8 mark takes up to three
        // bytes for each character of the word's text, which sets the line width.
        char line[3 * (CONTEXT_LINE_LIMIT + TOKEN_TEXT_MAX) + 4];
        memcpy(line, CONTEXT_LABEL, LABEL_WIDTH);
        size_t length = LABEL_WIDTH;
        size_t width = LABEL_WIDTH;
        read_context();
        for (int i = 0; ok && i < context_words.count; ++i) {
            const Token& word = context_words.words[i];
            int text_length = token_text_length(word);
            size_t word_width = static_cast<size_t>(text_length);
            if (width + word_width >= CONTEXT_LINE_LIMIT) {
                line[length] = '\n';
                line[length + 1] = '\0';
                ok = emit(line);
                memset(line, ' ', LABEL_WIDTH);
                length = LABEL_WIDTH;
                width = LABEL_WIDTH;
            }
            length += token_document_text(word, text_length, line + length);
            width += word_width + 1;
            line[length++] = ' ';
        }
        if (ok) {
            line[length] = '\n';
            line[length + 1] = '\0';
            ok = emit(line);
        }
    }
    ok = ok && emit_line(emit, "    Problem:     ", problem, "\n") &&
         emit_line(emit, "    Description: ", description, "\n") &&
         emit_line(emit, "    Suggestion:  ", suggestion, "\n\n");
    if (to_file)
        close_report_file();
    if (!ok) {
        if (destination == REPORT_PRINTER)
            show_print_alert();
        else if (destination == REPORT_STDOUT)
            show_stdout_alert_once();
        else
            show_file_write_alert();
    }
    return ok;
}

bool output_problem_block(const char* problem, const char* description, const char* suggestion,
                          bool&)
{
    (void)write_problem_block(REPORT_STDOUT, problem, description, suggestion);
    return true;
}
