// The problem report file beside the document: its name, its safe creation and
// reopening, and the header that begins the report in the file, on the printer
// and on standard output.
#include "report/report_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "base/files.h"
#include "base/version.h"
#include "report/printer.h"
#include "report/problem_place.h"
#include "report/report_internal.h"
#include "text/problem_words.h"
#include "ui/message_box.h"

namespace {

constexpr const char* NOTICE_LINE = "Writing-style problems found, each with the text around it.";

bool identify(int fd, FileIdentity& id)
{
    struct statx st;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    if (!S_ISREG(st.stx_mode))
        return false;
    id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    id.inode = st.stx_ino;
    id.has_birth = (st.stx_mask & STATX_BTIME) != 0;
    id.birth_seconds = id.has_birth ? st.stx_btime.tv_sec : 0;
    id.birth_nanoseconds = id.has_birth ? st.stx_btime.tv_nsec : 0;
    return true;
}

bool same_file(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.has_birth == b.has_birth &&
           a.birth_seconds == b.birth_seconds && a.birth_nanoseconds == b.birth_nanoseconds;
}

}  // namespace

ReportState report_state{.name = {},
                         .suffix_at = 0,
                         .number = 0,
                         .fd = -1,
                         .open = false,
                         .created = false,
                         .created_file = {},
                         .file_header_pending = true,
                         .printer_header_pending = true,
                         .stdout_header_pending = true};

void show_file_write_alert()
{
    message_box("Cancel", "Error saving problem report.",
                "    Possible problems:", "      * Disk is full.",
                "      * File is write-protected.");
}

void show_print_alert()
{
    message_box("Cancel", "Error printing problem report.", "Check that printer is online.", "",
                "");
}

namespace {

// Write the suffix for number n at its place in the name.
void put_suffix(uint64_t n)
{
    report_state.number = n;
    snprintf(report_state.name + report_state.suffix_at, SUFFIX_ROOM, ".T%02" PRIu64, n);
}

// Where the suffix goes in a document name: at the full stop that begins the
// extension of its last part, or at its end when that part has none. So the
// report stands beside its document whatever the folders are called. The full
// stops that begin a part (".profile") begin no extension; a full stop at the
// end ("notes.") begins an empty one.
size_t extension_place(const char* name, size_t length)
{
    const char* slash = static_cast<const char*>(memrchr(name, '/', length));
    size_t part = slash != nullptr ? static_cast<size_t>(slash - name) + 1 : 0;
    while (part < length && name[part] == '.')
        ++part;
    const char* stop = static_cast<const char*>(memrchr(name + part, '.', length - part));
    return stop != nullptr ? static_cast<size_t>(stop - name) : length;
}

// The first name from number `first` on at which nothing exists. Anything that
// lstat finds (a dangling link too) is taken. When the name cannot be probed at
// all (a directory part missing or closed to us), every number would fail the
// same way: that name is kept, and creating it reports the fault.
void choose_free_name(uint64_t first)
{
    struct stat st;
    for (uint64_t n = first;; ++n) {
        put_suffix(n);
        if (lstat(report_state.name, &st) != 0)
            return;
    }
}

// The free name is probed for when it is first needed (a Save, or a question
// for the name), so that a check that saves nothing looks for none.
void choose_name_when_first_needed()
{
    if (report_state.number == 0)
        choose_free_name(1);
}

bool put_report_text(const char* text) { return write_all(report_state.fd, text, strlen(text)); }

bool put_printer_text(const char* text) { return printer_write(text, strlen(text)); }

// The header in one piece: where it leads a part of a document's output, it
// is written whole or not at all.
bool write_header(bool (*put)(const char*))
{
    static char header[PATH_CAPACITY + 256];
    std::snprintf(header, sizeof header, "%s %s\n%s\n\nDocument: %s\n", PROGRAM_TITLE,
                  PROGRAM_VERSION, NOTICE_LINE, document_name());
    return put(header);
}

// Create the report file new, moving on to the next free number when another
// name appeared there meanwhile; never through a link, never truncating.
int create_report_file()
{
    choose_name_when_first_needed();
    for (;;) {
        int fd = open(report_state.name,
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        choose_free_name(report_state.number + 1);
    }
}

// A report file just created: remembered, so that a later open can tell it
// from anything put at its name, and due to begin with the header.
void note_created_file(int fd)
{
    // Without its identity the file could not be told apart later; it stays
    // created all the same, so later Saves are refused rather than misdirected.
    if (!identify(fd, report_state.created_file))
        report_state.created_file = FileIdentity{};
    report_state.created = true;
    report_state.file_header_pending = true;
}

// The report file made again at the same name after it went away, as safely as
// at the first Save; whatever appeared there meanwhile is left alone.
int remake_report_file()
{
    int fd = open(report_state.name,
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0)
        note_created_file(fd);
    return fd;
}

// Open the file this check created, for appending. When nothing stands at its
// name any more (the file was removed or moved away), it is made again there;
// a name that now holds anything else (a link, another file, a FIFO, whose
// open never waits) is refused.
int reopen_report_file()
{
    int fd = open(report_state.name,
                  O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT)
        return remake_report_file();
    if (fd < 0)
        return -1;
    FileIdentity id;
    if (!identify(fd, id) || !same_file(id, report_state.created_file)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void prepare_report_name()
{
    close_report_file();
    const char* doc = document_name();
    size_t length = strnlen(doc, PATH_CAPACITY - 1);
    memcpy(report_state.name, doc, length);
    report_state.name[length] = '\0';
    report_state.suffix_at = extension_place(report_state.name, length);
    report_state.number = 0;  // none chosen yet
    report_state.created = false;
    report_state.file_header_pending = true;
    report_state.stdout_header_pending = true;
    reset_problem_places();
}

const char* report_file_name()
{
    choose_name_when_first_needed();
    return report_state.name;
}

void reset_printer_header()
{
    // A job left running by an earlier check ends here, so each check has its own.
    if (printer_job_active())
        finish_printing();
    report_state.printer_header_pending = true;
}

void reset_document_report()
{
    clear_problem_words();
    context_words.count = 0;
    context_words.read_position = 0;
    prepare_report_name();
    reset_printer_header();
}

bool open_report_file()
{
    if (report_state.open)
        return true;
    int fd = -1;
    if (report_state.created) {
        fd = reopen_report_file();
    } else {
        fd = create_report_file();
        if (fd >= 0)
            note_created_file(fd);
    }
    if (fd < 0) {
        message_box("Noted", "Error opening", report_state.name, "File output not possible.", "");
        return false;
    }
    report_state.fd = fd;
    report_state.open = true;
    return true;
}

bool write_report(const char* text)
{
    if (!report_state.open)
        return false;
    if (report_state.file_header_pending) {
        if (!write_header(put_report_text))
            return false;
        report_state.file_header_pending = false;
    }
    return put_report_text(text);
}

bool write_report_stdout(const char* text)
{
    if (report_state.stdout_header_pending) {
        if (!write_header(stdout_lead))
            return false;
        report_state.stdout_header_pending = false;
    }
    return stdout_text(text);
}

void close_report_file()
{
    if (report_state.fd >= 0)
        close(report_state.fd);
    report_state.fd = -1;
    report_state.open = false;
}

bool print_report(const char* text)
{
    if (report_state.printer_header_pending) {
        if (!write_header(put_printer_text))
            return false;
        report_state.printer_header_pending = false;
    }
    if (put_printer_text(text))
        return true;
    // The failed job has ended; a later print starts a new job with its header.
    report_state.printer_header_pending = true;
    return false;
}

void finish_printing()
{
    if (printer_job_active() && !printer_end_job())
        show_print_alert();
    if (!flush_report_output())
        show_stdout_alert_once();
}
