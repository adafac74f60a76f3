// The problem report file beside the document, the blocks and headers written
// to it and to the printer, and the batch outputs on standard output (the
// report text of -b, the one-line problems of -l) through a buffer of our own.
#include "report/report_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "base/bits.h"
#include "base/control_text.h"
#include "base/simd.h"
#include "base/version.h"
#include "report/printer.h"
#include "text/problem_words.h"
#include "ui/message_box.h"

ContextWords context_words;

namespace {

constexpr const char* PROGRAM_TITLE = "Halvane (Tavrel)";
constexpr const char* NOTICE_LINE = "Writing-style problems found, each with the text around it.";
constexpr const char* RULE_LINE = "---------------------------------------------------------\n";
constexpr const char* CONTEXT_LABEL = "    Context:     ";
constexpr int LABEL_WIDTH = 17;
constexpr int CONTEXT_LINE_LIMIT = 60;

bool identify(int fd, FileIdentity& id) {
    struct statx st;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0) return false;
    if (!S_ISREG(st.stx_mode)) return false;
    id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    id.inode = st.stx_ino;
    id.has_birth = (st.stx_mask & STATX_BTIME) != 0;
    id.birth_seconds = id.has_birth ? st.stx_btime.tv_sec : 0;
    id.birth_nanoseconds = id.has_birth ? st.stx_btime.tv_nsec : 0;
    return true;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.has_birth == b.has_birth &&
           a.birth_seconds == b.birth_seconds && a.birth_nanoseconds == b.birth_nanoseconds;
}

}  // namespace

ReportState report_state{.name = {}, .suffix_at = 0, .number = 0, .fd = -1, .open = false,
                         .created = false, .created_file = {}, .file_header_pending = true,
                         .printer_header_pending = true, .stdout_header_pending = true};

BatchOutput batch_output{.data = {}, .fill = 0, .failed = false, .alert_shown = false,
                         .tty = -1};

LineCheckpoint line_checkpoint{0, 1, 0};

namespace {

bool stdout_flush_buffer() {
    if (batch_output.failed) return false;
    bool ok = write_all(STDOUT_FILENO, batch_output.data, batch_output.fill);
    batch_output.fill = 0;
    if (!ok) {
        batch_output.failed = true;
        // A reader that went away (a pipe into head) is no error worth a message.
        if (errno == EPIPE) batch_output.alert_shown = true;
    }
    return ok;
}

bool stdout_put_byte(char c) {
    if (batch_output.fill == sizeof batch_output.data && !stdout_flush_buffer()) return false;
    batch_output.data[batch_output.fill++] = c;
    return true;
}

// Text shown on a terminal: each control character but the line end and the tab
// as one '?', so that no name or phrase can drive the terminal.
bool stdout_put_shown(const char* text, size_t length) {
    for (size_t at = 0; at < length;) {
        TextUnit unit = next_text_unit(text + at, length - at);
        bool kept = !unit.control || text[at] == '\n' || text[at] == '\t';
        if (!kept && !stdout_put_byte('?')) return false;
        for (size_t i = 0; kept && i < unit.length; ++i)
            if (!stdout_put_byte(text[at + i])) return false;
        at += unit.length;
    }
    return true;
}

// Whether standard output is a terminal, asked once.
bool stdout_is_terminal() {
    if (batch_output.tty < 0) batch_output.tty = isatty(STDOUT_FILENO) ? 1 : 0;
    return batch_output.tty == 1;
}

bool stdout_append(const char* text, size_t length) {
    if (batch_output.failed) return false;
    if (stdout_is_terminal()) return stdout_put_shown(text, length);
    while (length > 0) {
        if (batch_output.fill == sizeof batch_output.data && !stdout_flush_buffer()) return false;
        size_t room = sizeof batch_output.data - batch_output.fill;
        size_t n = length < room ? length : room;
        memcpy(batch_output.data + batch_output.fill, text, n);
        batch_output.fill += n;
        text += n;
        length -= n;
    }
    return true;
}

bool stdout_text(const char* text) { return stdout_append(text, strlen(text)); }

void show_file_write_alert() {
    message_box("Cancel", "Error saving problem report.", "    Possible problems:",
                "      * Disk is full.", "      * File is write-protected.");
}

void show_print_alert() {
    message_box("Cancel", "Error printing problem report.", "Check that printer is online.", "",
                "");
}

// Standard output is one stream for the whole run: its failure is told once.
void show_stdout_alert_once() {
    if (batch_output.alert_shown) return;
    batch_output.alert_shown = true;
    show_file_write_alert();
}

// Write the suffix for number n at its place in the name.
void put_suffix(uint64_t n) {
    report_state.number = n;
    snprintf(report_state.name + report_state.suffix_at, SUFFIX_ROOM, ".T%02" PRIu64, n);
}

// Where the suffix goes in a document name: at the full stop that begins the
// extension of its last part, or at its end when that part has none. So the
// report stands beside its document whatever the folders are called. The full
// stops that begin a part (".profile") begin no extension; a full stop at the
// end ("notes.") begins an empty one.
size_t extension_place(const char* name, size_t length) {
    const char* slash = static_cast<const char*>(memrchr(name, '/', length));
    size_t part = slash != nullptr ? static_cast<size_t>(slash - name) + 1 : 0;
    while (part < length && name[part] == '.') ++part;
    const char* stop = static_cast<const char*>(memrchr(name + part, '.', length - part));
    return stop != nullptr ? static_cast<size_t>(stop - name) : length;
}

// The first name from number `first` on at which nothing exists. Anything that
// lstat finds (a dangling link too) is taken. When the name cannot be probed at
// all (a directory part missing or closed to us), every number would fail the
// same way: that name is kept, and creating it reports the fault.
void choose_free_name(uint64_t first) {
    struct stat st;
    for (uint64_t n = first;; ++n) {
        put_suffix(n);
        if (lstat(report_state.name, &st) != 0) return;
    }
}

bool put_report_text(const char* text) { return write_all(report_state.fd, text, strlen(text)); }

bool put_printer_text(const char* text) { return printer_write(text, strlen(text)); }

bool write_header(bool (*put)(const char*)) {
    return put(PROGRAM_TITLE) && put(" ") && put(PROGRAM_VERSION) && put("\n") &&
           put(NOTICE_LINE) && put("\n\n") && put("Document: ") && put(document_name()) &&
           put("\n");
}

// Create the report file new, moving on to the next free number when another
// name appeared there meanwhile; never through a link, never truncating.
int create_report_file() {
    for (;;) {
        int fd = open(report_state.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        choose_free_name(report_state.number + 1);
    }
}

// A report file just created: remembered, so that a later open can tell it
// from anything put at its name, and due to begin with the header.
void note_created_file(int fd) {
    // Without its identity the file could not be told apart later; it stays
    // created all the same, so later Saves are refused rather than misdirected.
    if (!identify(fd, report_state.created_file)) report_state.created_file = FileIdentity{};
    report_state.created = true;
    report_state.file_header_pending = true;
}

// The report file made again at the same name after it went away, as safely as
// at the first Save; whatever appeared there meanwhile is left alone.
int remake_report_file() {
    int fd = open(report_state.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  0666);
    if (fd >= 0) note_created_file(fd);
    return fd;
}

// Open the file this check created, for appending. When nothing stands at its
// name any more (the file was removed or moved away), it is made again there;
// a name that now holds anything else (a link, another file, a FIFO, whose
// open never waits) is refused.
int reopen_report_file() {
    int fd = open(report_state.name,
                  O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) return remake_report_file();
    if (fd < 0) return -1;
    FileIdentity id;
    if (!identify(fd, id) || !same_file(id, report_state.created_file)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The decimal digits of n into out (room for 20); returns how many.
size_t format_decimal(uint64_t n, char* out) {
    char digits[20];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

// The line ends among the first count bytes, and in after_last the index just
// after the last of them (left as it is when there is none). Sixty-four bytes
// at a time where the bytes can be read 64 past count, as the reader's can:
// between two problems stand a line end or two, at no place a processor could
// predict.
uint64_t count_line_ends(const unsigned char* bytes, int64_t count, int64_t& after_last) {
    uint64_t lines = 0;
    for (int64_t i = 0; i < count; i += 64) {
        uint64_t ends = 0;  // bit j: bytes[i + j] ends a line
#pragma GCC unroll 4
        for (int part = 0; part < 64; part += 16)
            ends |= uint64_t{equal_mask(load16(bytes + i + part), '\n')} << part;
        int64_t left = count - i < 64 ? count - i : 64;  // bytes of the block to count
        ends &= ~uint64_t{0} >> (64 - left);
        lines += static_cast<uint64_t>(bit_count(ends));
        // Just past the highest end, if any: selected with a mask, not branched on.
        int64_t after = i + 64 - __builtin_clzll(ends | 1);
        int64_t found = -static_cast<int64_t>(ends != 0);
        after_last = (after & found) | (after_last & ~found);
    }
    return lines;
}

// Count line ends from the checkpoint up to `offset`, from the bytes the reader
// holds or read from the document at their offset, leaving the reader where it is.
void advance_checkpoint(int64_t offset) {
    if (offset < line_checkpoint.offset) line_checkpoint = LineCheckpoint{0, 1, 0};
    if (!document_is_open()) return;
    unsigned char chunk[4096];
    while (line_checkpoint.offset < offset) {
        // The reader usually still holds these bytes: count them there.
        const unsigned char* held = nullptr;
        int64_t available = buffered_bytes(line_checkpoint.offset, &held);
        if (available > 0) {
            int64_t take = available < offset - line_checkpoint.offset
                               ? available
                               : offset - line_checkpoint.offset;
            int64_t after_last = -1;
            line_checkpoint.line += count_line_ends(held, take, after_last);
            if (after_last >= 0) line_checkpoint.line_start = line_checkpoint.offset + after_last;
            line_checkpoint.offset += take;
            continue;
        }
        int64_t want = offset - line_checkpoint.offset;
        size_t size = want < static_cast<int64_t>(sizeof chunk) ? static_cast<size_t>(want)
                                                                : sizeof chunk;
        int64_t n = read_document_at(line_checkpoint.offset, chunk, static_cast<int64_t>(size));
        if (n <= 0) return;
        const unsigned char* p = chunk;
        const unsigned char* end = chunk + n;
        while ((p = static_cast<const unsigned char*>(memchr(p, '\n', static_cast<size_t>(end - p))))) {
            ++line_checkpoint.line;
            ++p;
            line_checkpoint.line_start = line_checkpoint.offset + (p - chunk);
        }
        line_checkpoint.offset += n;
    }
}

}  // namespace

void prepare_report_name() {
    close_report_file();
    const char* doc = document_name();
    size_t length = strnlen(doc, PATH_CAPACITY - 1);
    memcpy(report_state.name, doc, length);
    report_state.name[length] = '\0';
    report_state.suffix_at = extension_place(report_state.name, length);
    choose_free_name(1);
    report_state.created = false;
    report_state.file_header_pending = true;
    report_state.stdout_header_pending = true;
    line_checkpoint = LineCheckpoint{0, 1, 0};
}

const char* report_file_name() { return report_state.name; }

void reset_printer_header() {
    // A job left running by an earlier check ends here, so each check has its own.
    if (printer_job_active()) finish_printing();
    report_state.printer_header_pending = true;
}

void reset_document_report() {
    clear_problem_words();
    context_words.count = 0;
    context_words.read_position = 0;
    prepare_report_name();
    reset_printer_header();
}

bool open_report_file() {
    if (report_state.open) return true;
    int fd = -1;
    if (report_state.created) {
        fd = reopen_report_file();
    } else {
        fd = create_report_file();
        if (fd >= 0) note_created_file(fd);
    }
    if (fd < 0) {
        message_box("Noted", "Error opening", report_state.name, "File output not possible.", "");
        return false;
    }
    report_state.fd = fd;
    report_state.open = true;
    return true;
}

bool write_report(const char* text) {
    if (!report_state.open) return false;
    if (report_state.file_header_pending) {
        if (!write_header(put_report_text)) return false;
        report_state.file_header_pending = false;
    }
    return put_report_text(text);
}

bool write_report_stdout(const char* text) {
    if (report_state.stdout_header_pending) {
        if (!write_header(stdout_text)) return false;
        report_state.stdout_header_pending = false;
    }
    return stdout_text(text);
}

void close_report_file() {
    if (report_state.fd >= 0) close(report_state.fd);
    report_state.fd = -1;
    report_state.open = false;
}

bool print_report(const char* text) {
    if (report_state.printer_header_pending) {
        if (!write_header(put_printer_text)) return false;
        report_state.printer_header_pending = false;
    }
    if (put_printer_text(text)) return true;
    // The failed job has ended; a later print starts a new job with its header.
    report_state.printer_header_pending = true;
    return false;
}

void finish_printing() {
    if (printer_job_active() && !printer_end_job()) show_print_alert();
    if (!flush_report_output()) show_stdout_alert_once();
}

void read_context() {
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
        if (words == 0 && read_token(*next)) words = 1;
        if (words == 0) break;
        context_words.count += words;
    }
    seek_position(here);
}

namespace {

// A label, a text and an ending in one write when they fit a line's buffer.
bool emit_line(bool (*emit)(const char*), const char* label, const char* text, const char* end) {
    char line[512];
    size_t a = strlen(label), b = strlen(text), c = strlen(end);
    if (a + b + c >= sizeof line) return emit(label) && emit(text) && emit(end);
    memcpy(line, label, a);
    memcpy(line + a, text, b);
    memcpy(line + a + b, end, c + 1);
    return emit(line);
}

}  // namespace

bool write_problem_block(ReportDestination destination, const char* problem,
                         const char* description, const char* suggestion) {
    bool to_file = destination == REPORT_FILE;
    if (to_file && !open_report_file()) return false;
    bool (*emit)(const char*) = to_file                        ? write_report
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
    if (to_file) close_report_file();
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
                          bool&) {
    (void)write_problem_block(REPORT_STDOUT, problem, description, suggestion);
    return true;
}

namespace {

// One stretch of a line of output.
struct LinePart {
    const char* text;
    size_t length;
};

// The parts one after another on standard output: joined straight into the
// buffer when it is no terminal (whose bytes are escaped one by one) and the
// line fits.
bool stdout_parts(const LinePart* parts, int count) {
    if (batch_output.failed) return false;
    size_t total = 0;
    for (int i = 0; i < count; ++i) total += parts[i].length;
    if (stdout_is_terminal() || total > sizeof batch_output.data) {
        for (int i = 0; i < count; ++i)
            if (!stdout_append(parts[i].text, parts[i].length)) return false;
        return true;
    }
    if (batch_output.fill + total > sizeof batch_output.data && !stdout_flush_buffer()) return false;
    char* out = batch_output.data + batch_output.fill;
    for (int i = 0; i < count; ++i) {
        memcpy(out, parts[i].text, parts[i].length);
        out += parts[i].length;
    }
    batch_output.fill += total;
    return true;
}

}  // namespace

void write_problem_line(const char* problem, const char* description, const char* suggestion) {
    LinePart parts[10];
    int count = 0;
    auto add = [&](const char* text, size_t length) { parts[count++] = LinePart{text, length}; };
    const char* name = document_name();
    add(name, strlen(name));
    char place[64];
    if (problem_words.count > 0) {
        advance_checkpoint(problem_words.words[0].start);
        size_t length = 0;
        place[length++] = ':';
        length += format_decimal(line_checkpoint.line, place + length);
        place[length++] = ':';
        int64_t column = line_checkpoint.offset - line_checkpoint.line_start + 1;
        length += format_decimal(static_cast<uint64_t>(column), place + length);
        add(place, length);
    }
    add(": ", 2);
    add(description, strlen(description));
    add(": ", 2);
    add(suggestion, strlen(suggestion));
    if (problem_words.count > 0) {
        size_t length = strlen(problem);
        if (length > 0 && problem[length - 1] == ' ') --length;
        add(" [", 2);
        add(problem, length);
        add("]", 1);
    }
    add("\n", 1);
    if (!stdout_parts(parts, count)) show_stdout_alert_once();
}

bool output_problem_line(const char* problem, const char* description, const char* suggestion,
                         bool&) {
    write_problem_line(problem, description, suggestion);
    return true;
}

bool flush_report_output() {
    if (batch_output.fill == 0) return !batch_output.failed;
    return stdout_flush_buffer();
}

bool report_output_failed() { return batch_output.failed; }

void reset_report_output() {
    batch_output.fill = 0;
    batch_output.failed = false;
    batch_output.alert_shown = false;
    batch_output.tty = -1;
}
