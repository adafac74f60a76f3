// The batch outputs on standard output (the report text of -b, the lines of
// -l) through a buffer of our own, escaped when standard output is a terminal.
#include <cerrno>
#include <cstring>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/control_text.h"
#include "base/files.h"
#include "report/report_file.h"
#include "report/report_internal.h"

BatchOutput batch_output{.data = {}, .fill = 0, .failed = false, .alert_shown = false, .tty = -1};

namespace {

StdoutSink stdout_sink = nullptr;
StdoutSink stdout_lead_sink = nullptr;

bool stdout_flush_buffer()
{
    if (batch_output.failed)
        return false;
    bool ok = stdout_sink != nullptr
                  ? stdout_sink(batch_output.data, batch_output.fill)
                  : write_all(STDOUT_FILENO, batch_output.data, batch_output.fill);
    batch_output.fill = 0;
    if (!ok) {
        batch_output.failed = true;
        // A reader that went away (a pipe into head) is no error worth a message.
        if (errno == EPIPE)
            batch_output.alert_shown = true;
    }
    return ok;
}

bool stdout_put_byte(char c)
{
    if (batch_output.fill == sizeof batch_output.data && !stdout_flush_buffer())
        return false;
    batch_output.data[batch_output.fill++] = c;
    return true;
}

// Text shown on a terminal: each control character but the line end and the tab
// as one '?', so that no name or phrase can drive the terminal.
bool stdout_put_shown(const char* text, size_t length)
{
    for (size_t at = 0; at < length;) {
        TextUnit unit = next_text_unit(text + at, length - at);
        bool kept = !unit.control || text[at] == '\n' || text[at] == '\t';
        if (!kept && !stdout_put_byte('?'))
            return false;
        for (size_t i = 0; kept && i < unit.length; ++i)
            if (!stdout_put_byte(text[at + i]))
                return false;
        at += unit.length;
    }
    return true;
}

// Whether standard output is a terminal, asked once.
bool stdout_is_terminal()
{
    if (batch_output.tty < 0)
        batch_output.tty = isatty(STDOUT_FILENO) ? 1 : 0;
    return batch_output.tty == 1;
}

// The bytes into the buffer as they are.
bool stdout_append_raw(const char* text, size_t length)
{
    while (length > 0) {
        if (batch_output.fill == sizeof batch_output.data && !stdout_flush_buffer())
            return false;
        size_t room = sizeof batch_output.data - batch_output.fill;
        size_t n = length < room ? length : room;
        memcpy(batch_output.data + batch_output.fill, text, n);
        batch_output.fill += n;
        text += n;
        length -= n;
    }
    return true;
}

}  // namespace

bool stdout_bytes(const char* text, size_t length)
{
    if (batch_output.failed)
        return false;
    if (stdout_is_terminal())
        return stdout_put_shown(text, length);
    return stdout_append_raw(text, length);
}

bool stdout_text(const char* text) { return stdout_bytes(text, strlen(text)); }

char* stdout_room(size_t bound)
{
    if (batch_output.failed || stdout_is_terminal() || bound > sizeof batch_output.data)
        return nullptr;
    if (batch_output.fill + bound > sizeof batch_output.data && !stdout_flush_buffer())
        return nullptr;
    return batch_output.data + batch_output.fill;
}

void stdout_taken(const char* end)
{
    batch_output.fill = static_cast<size_t>(end - batch_output.data);
}

// Standard output is one stream for the whole run: its failure is told once.
void show_stdout_alert_once()
{
    if (batch_output.alert_shown)
        return;
    batch_output.alert_shown = true;
    show_file_write_alert();
}

// The parts one after another on standard output: joined straight into the
// buffer when it is no terminal (whose bytes are escaped one by one) and the
// line fits.
bool stdout_parts(const LinePart* parts, int count)
{
    if (batch_output.failed)
        return false;
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += parts[i].length;
    if (stdout_is_terminal() || total > sizeof batch_output.data) {
        for (int i = 0; i < count; ++i)
            if (!stdout_bytes(parts[i].text, parts[i].length))
                return false;
        return true;
    }
    if (batch_output.fill + total > sizeof batch_output.data && !stdout_flush_buffer())
        return false;
    char* out = batch_output.data + batch_output.fill;
    for (int i = 0; i < count; ++i) {
        memcpy(out, parts[i].text, parts[i].length);
        out += parts[i].length;
    }
    batch_output.fill += total;
    return true;
}

bool flush_report_output()
{
    if (batch_output.fill == 0)
        return !batch_output.failed;
    return stdout_flush_buffer();
}

bool report_output_failed() { return batch_output.failed; }

void reset_report_output()
{
    batch_output.fill = 0;
    batch_output.failed = false;
    batch_output.alert_shown = false;
    batch_output.tty = -1;
}

void settle_stdout_kind() { stdout_is_terminal(); }

void set_stdout_sink(StdoutSink sink) { stdout_sink = sink; }

void set_stdout_lead_sink(StdoutSink sink) { stdout_lead_sink = sink; }

bool stdout_lead(const char* text)
{
    if (stdout_lead_sink == nullptr)
        return stdout_text(text);
    // What came before goes to its own sink; the lead, made as any text is,
    // goes to the lead's.
    if (!flush_report_output())
        return false;
    StdoutSink rest = stdout_sink;
    stdout_sink = stdout_lead_sink;
    bool ok = stdout_text(text) && flush_report_output();
    stdout_sink = rest;
    return ok;
}

bool stdout_pass_on(const char* bytes, size_t length)
{
    if (batch_output.failed)
        return false;
    if (stdout_append_raw(bytes, length))
        return true;
    show_stdout_alert_once();
    return false;
}

namespace {

// The bytes of the file through the buffer, for a standard output the kernel
// cannot send to.
bool pass_on_file_by_reads(int fd, int64_t offset, int64_t length)
{
    static char chunk[65536];
    while (length > 0) {
        size_t want = length < static_cast<int64_t>(sizeof chunk) ? static_cast<size_t>(length)
                                                                  : sizeof chunk;
        ssize_t n = pread(fd, chunk, want, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (!stdout_pass_on(chunk, static_cast<size_t>(n)))
            return false;
        offset += n;
        length -= n;
    }
    return true;
}

// Whether the kernel may send file bytes to standard output itself: when it
// is a file or a device, which take a copy of them at once. A pipe or a socket
// would be handed the file's pages to copy later, and the bytes could change
// under it (the spill file gives its room back once it has been sent on).
bool stdout_takes_copies()
{
    static int takes = -1;
    if (takes < 0) {
        struct stat st;
        takes = fstat(STDOUT_FILENO, &st) == 0 && (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode));
    }
    return takes == 1;
}

}  // namespace

bool stdout_pass_on_file(int fd, int64_t offset, int64_t length)
{
    if (batch_output.failed)
        return false;
    if (stdout_sink != nullptr || length < static_cast<int64_t>(sizeof batch_output.data) ||
        !stdout_takes_copies())
        return pass_on_file_by_reads(fd, offset, length);
    if (!flush_report_output()) {
        show_stdout_alert_once();
        return false;
    }
    off_t at = offset;
    while (length > 0) {
        ssize_t n = sendfile(STDOUT_FILENO, fd, &at, static_cast<size_t>(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EINVAL || errno == ENOSYS))
            return pass_on_file_by_reads(fd, at, length);
        if (n <= 0) {
            batch_output.failed = true;
            // A reader that went away (a pipe into head) is no error worth a message.
            if (n < 0 && errno == EPIPE)
                batch_output.alert_shown = true;
            show_stdout_alert_once();
            return false;
        }
        length -= n;
    }
    return true;
}
