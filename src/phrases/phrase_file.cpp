// The phrase file: loading it into the table with the validation of every line,
// and saving the table back through a temporary file that replaces it only when
// it has been written whole.
#include "phrases/phrase_file.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "base/files.h"
#include "base/letters.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include "ui/message_box.h"

PhraseFileState phrase_file_state = {"tavrel.tvp", false, "", ""};

namespace {

constexpr int STREAM_BUFFER_SIZE = 2048;

// Shows the message, or keeps it for phrase_error while the messages are quiet.
void phrase_message(const char* l1, const char* l2, const char* l3, const char* l4)
{
    const char* lines[4] = {l1, l2, l3, l4};
    std::size_t len = 0;
    char* out = phrase_file_state.error;
    out[0] = '\0';
    for (const char* line : lines) {
        if (line[0] == '\0')
            continue;
        if (len > 0 && len + 1 < sizeof phrase_file_state.error)
            out[len++] = ' ';
        for (const char* p = line; *p && len + 1 < sizeof phrase_file_state.error; ++p)
            out[len++] = *p;
        out[len] = '\0';
    }
    if (!phrase_file_state.quiet)
        message_box("Noted", l1, l2, l3, l4);
}

int formed_incorrectly(const char* line, const char* reason)
{
    phrase_file_state.reason = reason;
    phrase_message("The phrase starting with", line, "is formed incorrectly.", "");
    return 1;
}

int out_of_memory()
{
    phrase_file_state.reason = "the string pool is full";
    phrase_message("Out of memory.", "", "", "");
    return 1;
}

bool begins_word(char c) { return is_letter(c) || c == '*' || c == '?'; }

// Reads one word at p into word; p is left on the character that ended it.
void take_word(const char*& p, char* word)
{
    std::size_t n = 0;
    for (;;) {
        char c = *p;
        if (begins_word(c)) {
            word[n++] = to_lower_letter(c);
        } else if (c == '\'' || c == '-') {
            if (p[1] == '|') {  // dropped before the field's end
                ++p;
                break;
            }
            word[n++] = c;
        } else {
            break;
        }
        ++p;
    }
    word[n] = '\0';
}

// The low 8 bits of the decimal number at the start of text (0 without digits).
uint8_t read_severity(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned value = 0;
    for (; is_digit(*p); ++p)
        value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xFFu;
    if (negative)
        value = (256u - value) & 0xFFu;
    return static_cast<uint8_t>(value);
}

// Stores the text between from and to (exclusive); 0 when the pool is full.
uint16_t store_field(const char* from, const char* to)
{
    char text[PHRASE_TEXT_CAPACITY];
    std::size_t n = static_cast<std::size_t>(to - from);
    std::memcpy(text, from, n);
    text[n] = '\0';
    return pool_store(text);
}

// Opens a regular file for reading without ever blocking on a FIFO or device.
std::FILE* open_regular(const char* name)
{
    int fd = open_regular_file(name);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = fdopen(fd, "r");
    if (stream == nullptr)
        close(fd);
    return stream;
}

// A name without a slash is looked for in the program's directory.
bool complete_name()
{
    char* name = phrase_file_state.name;
    if (std::strchr(name, '/') != nullptr || program_dir[0] == '\0')
        return true;
    char full[PATH_CAPACITY];
    int n = std::snprintf(full, sizeof full, "%s/%s", program_dir, name);
    if (n < 0 || n >= static_cast<int>(sizeof full))
        return false;
    std::memcpy(name, full, static_cast<std::size_t>(n) + 1);
    return true;
}

void empty_table()
{
    phrase_table.count = 0;
    rebuild_letter_index();
}

bool copy_text(char* out, std::size_t size, const char* text)
{
    std::size_t n = std::strlen(text);
    if (n >= size)
        return false;
    std::memcpy(out, text, n + 1);
    return true;
}

// Follows symbolic links at name, so that the save replaces the file a link names
// and the link itself survives. A link that names nothing yet gives its target.
void resolve_links(const char* name, char* out, std::size_t size)
{
    copy_text(out, size, name);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode))
            return;
        char target[PATH_CAPACITY];
        ssize_t n = readlink(out, target, sizeof target - 1);
        if (n <= 0)
            return;
        target[n] = '\0';
        char next[PATH_CAPACITY];
        if (target[0] == '/') {
            if (!copy_text(next, sizeof next, target))
                return;
        } else if (!path_beside(out, target, next, sizeof next)) {
            return;
        }
        copy_text(out, size, next);
    }
}

// The temporary file's path: "tavrel.$$$" in the directory of target.
bool temp_path_for(const char* target, char* out, std::size_t size)
{
    return path_beside(target, TEMP_PHRASE_FILE, out, size);
}

// Makes the rename durable; a file system that cannot sync a directory is no error.
void sync_directory(const char* temp)
{
    char dir[PATH_CAPACITY];
    directory_of(temp, dir, sizeof dir);
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

int temp_open_failed()
{
    phrase_message("Error opening temporary file", TEMP_PHRASE_FILE, "", "");
    return 1;
}

// A directory at the temporary file's name that rmdir could not remove, most often
// because something is in it: it is left alone, and the message names it so that the
// user can see to it.
int temp_is_directory(const char* temp, int error)
{
    phrase_message("Error opening temporary file", temp,
                   error == ENOTEMPTY || error == EEXIST ? "It is a directory that is not empty."
                                                         : "It is a directory.",
                   "");
    return 1;
}

// A stale temporary file goes first, whatever stands there: unlink removes a file or
// a link (never its target), rmdir an empty directory. Returns 0, or 1 after the
// message when a directory stays; anything else that stays fails the exclusive open.
int remove_stale_temp(const char* temp)
{
    if (unlink(temp) == 0 || errno == ENOENT)
        return 0;
    struct stat st;
    if (lstat(temp, &st) != 0 || !S_ISDIR(st.st_mode) || rmdir(temp) == 0)
        return 0;
    return temp_is_directory(temp, errno);
}

int temp_write_failed(const char* temp)
{
    unlink(temp);  // only a part of the table is in it
    phrase_message("Error writing to temporary file", TEMP_PHRASE_FILE, "", "");
    return 1;
}

int temp_rename_failed(const char* name)
{
    phrase_message("Error renaming temporary file", TEMP_PHRASE_FILE, "to", name);
    return 1;
}

// The permission bits and owner that the new file takes over from the old one.
struct OldFile {
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool exists;
};

OldFile old_file_of(const char* target)
{
    OldFile old = {0, 0, 0, false};
    struct stat st;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) {
        old = {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid, true};
        return old;
    }
    mode_t mask = umask(0);
    umask(mask);
    old.mode = static_cast<mode_t>(0666 & ~mask);
    return old;
}

// Writes every line of the source into the open temporary file and closes it.
// Returns false when any write, the flush, the sync or the close failed.
bool write_phrase_lines(int fd, PhraseLineSource source, void* context, const OldFile& old,
               struct stat& written)
{
    std::FILE* stream = fdopen(fd, "w");
    if (stream == nullptr) {
        close(fd);
        return false;
    }
    char buffer[STREAM_BUFFER_SIZE];
    std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    reset_scramble();
    bool ok = true;
    char line[PHRASE_TEXT_CAPACITY];
    while (ok && source(context, line, sizeof line))
        ok = !write_phrase_line(line, stream);
    ok = ok && std::fflush(stream) == 0;
    ok = ok && fchmod(fd, old.mode) == 0;
    if (ok && old.exists)
        (void)!fchown(fd, old.uid, old.gid);  // only root may give the file away
    ok = ok && fsync(fd) == 0 && fstat(fd, &written) == 0;
    // A small failed write shows only here, when the last buffer goes out.
    bool closed = std::fclose(stream) == 0;
    return ok && closed;
}

// The shortest severity field that reads back as the same low 8 bits: empty for 0,
// "-1" for 255 and the like, so that a line that was read is never written longer.
void shortest_severity(int severity, char* out, std::size_t size)
{
    if (severity == 0) {
        out[0] = '\0';
        return;
    }
    char plain[16], negative[16];
    std::snprintf(plain, sizeof plain, "%d", severity);
    std::snprintf(negative, sizeof negative, "-%d", 256 - severity);
    std::snprintf(out, size, "%s", std::strlen(negative) < std::strlen(plain) ? negative : plain);
}

// Builds the line of one entry as it is saved. The line shows its texts expanded;
// when that line would not read back the same (longer than a line may be, a stray
// "^", a text cut for showing), the texts are written as they are stored instead,
// which always read back the same. False when even that does not fit.
bool build_save_line(const PhraseEntry& entry, char* line, std::size_t size)
{
    char phrase[PHRASE_TEXT_CAPACITY];
    char description[PHRASE_TEXT_CAPACITY];
    char suggestion[PHRASE_TEXT_CAPACITY];
    phrase_text(entry, phrase, sizeof phrase);
    std::size_t dn = expand_categories(pool_text(entry.description), description,
                                       sizeof description);
    std::size_t sn = expand_categories(pool_text(entry.suggestion), suggestion,
                                       sizeof suggestion);
    int n = std::snprintf(line, size, "%s|%s|%s|%d", phrase, description, suggestion,
                          phrase_severity(entry));
    bool stray = std::strchr(description, '^') || std::strchr(suggestion, '^');
    if (n >= 0 && n <= PHRASE_LINE_MAX && !stray && dn <= PHRASE_FIELD_MAX &&
        sn <= PHRASE_FIELD_MAX)
        return true;
    std::size_t len = std::strlen(phrase);
    while (len > 0 && phrase[len - 1] == ' ')
        phrase[--len] = '\0';
    // A last word ending in an apostrophe or hyphen keeps it only when a blank follows.
    if (len > 0 && (phrase[len - 1] == '\'' || phrase[len - 1] == '-'))
        phrase[len++] = ' ', phrase[len] = '\0';
    char severity[16];
    shortest_severity(phrase_severity(entry), severity, sizeof severity);
    n = std::snprintf(line, size, "%s|%s|%s|%s", phrase, pool_text(entry.description),
                      pool_text(entry.suggestion), severity);
    return n >= 0 && n <= PHRASE_LINE_MAX;
}

struct TableSource {
    int next;
};

bool next_table_line(void* context, char* line, std::size_t size)
{
    TableSource& source = *static_cast<TableSource*>(context);
    if (source.next >= phrase_table.count)
        return false;
    build_save_line(phrase_table.entries[source.next++], line, size);
    return true;
}

}  // namespace

void set_pattern_file(const char* name)
{
    std::size_t n = std::strlen(name);
    if (n >= sizeof phrase_file_state.name)
        n = sizeof phrase_file_state.name - 1;
    std::memcpy(phrase_file_state.name, name, n);
    phrase_file_state.name[n] = '\0';
}

const char* pattern_file() { return phrase_file_state.name; }

void set_phrase_messages_quiet(bool quiet) { phrase_file_state.quiet = quiet; }

const char* phrase_error() { return phrase_file_state.error; }

const char* parse_failure_reason() { return phrase_file_state.reason; }

bool read_phrase_line(std::FILE* stream, char* buffer)
{
    int n = 0;
    for (;;) {
        int c = std::getc(stream);
        if (c == EOF) {
            buffer[n] = '\0';
            return false;
        }
        unsigned char plain = scramble_char(static_cast<unsigned char>(c));
        if (plain == '\n' || n == PHRASE_LINE_MAX) {
            // The character after the 120th is lost, as the file format says.
            buffer[n] = '\0';
            return true;
        }
        buffer[n++] = static_cast<char>(plain);
    }
}

bool write_phrase_line(const char* line, std::FILE* stream)
{
    for (const char* p = line; *p; ++p)
        std::putc(scramble_char(static_cast<unsigned char>(*p)), stream);
    std::putc(scramble_char('\n'), stream);
    return std::ferror(stream) != 0;
}

int parse_phrase_line(const char* line, PhraseEntry& entry)
{
    if (std::strlen(line) >= PHRASE_TEXT_CAPACITY)
        return formed_incorrectly(line, "the line is too long");
    if (!is_letter(line[0]))
        return formed_incorrectly(line, "the line does not begin with a letter");
    PhraseEntry parsed = {};
    const char* p = line;
    int stored = 0;
    bool at_bar = false;
    char word[PHRASE_TEXT_CAPACITY];
    while (stored < PHRASE_WORDS && !at_bar) {
        while (*p && !begins_word(*p) && *p != '|')
            ++p;
        if (*p == '\0')
            return formed_incorrectly(line, "the phrase is not ended by \"|\"");
        take_word(p, word);
        at_bar = *p == '|';
        uint16_t offset = pool_store(word);
        if (offset == 0)
            return out_of_memory();
        parsed.words[stored++] = offset;
    }
    if (!at_bar) {
        // A ninth word is refused rather than silently dropped.
        for (const char* q = p; *q && *q != '|'; ++q)
            if (begins_word(*q))
                return formed_incorrectly(line, "the phrase has more than eight words");
    }
    if (stored < PHRASE_WORDS) {
        uint16_t empty = pool_store("");
        if (empty == 0)
            return out_of_memory();
        for (int i = stored; i < PHRASE_WORDS; ++i)
            parsed.words[i] = empty;
    }
    const char* bar1 = std::strchr(line, '|');
    const char* bar2 = bar1 ? std::strchr(bar1 + 1, '|') : nullptr;
    if (bar2 == nullptr)
        return formed_incorrectly(line, "the description is not ended by \"|\"");
    parsed.description = store_field(bar1 + 1, bar2);
    if (parsed.description == 0)
        return out_of_memory();
    const char* bar3 = std::strchr(bar2 + 1, '|');
    if (bar3 == nullptr)
        return formed_incorrectly(line, "the suggestion is not ended by \"|\"");
    parsed.suggestion = store_field(bar2 + 1, bar3);
    if (parsed.suggestion == 0)
        return out_of_memory();
    parsed.severity = read_severity(bar3 + 1);
    parsed.ignored = 0;
    entry = parsed;
    return 0;
}

int load_phrase_file()
{
    empty_table();
    if (!complete_name())
        return 1;
    std::FILE* stream = open_regular(phrase_file_state.name);
    if (stream == nullptr)
        return 1;
    char buffer[STREAM_BUFFER_SIZE];
    std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    reset_scramble();
    char line[PHRASE_LINE_MAX + 1];
    while (phrase_table.count < PHRASE_MAX && read_phrase_line(stream, line)) {
        if (line[0] == '\0' || line[0] == '#')
            continue;
        if (parse_phrase_line(line, phrase_table.entries[phrase_table.count]) != 0) {
            phrase_message("Phrase file", phrase_file_state.name,
                           "is invalid or is not compatible", "with this version of Tavrel.");
            empty_table();
            std::fclose(stream);
            return 1;
        }
        ++phrase_table.count;
    }
    // A read error is not the end of the file: the table would be silently short.
    bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) {
        empty_table();
        return 1;
    }
    rebuild_letter_index();
    return 0;
}

int write_phrase_file(const char* name, PhraseLineSource source, void* context)
{
    char target[PATH_CAPACITY];
    char temp[PATH_CAPACITY];
    resolve_links(name, target, sizeof target);
    if (!temp_path_for(target, temp, sizeof temp))
        return temp_open_failed();
    OldFile old = old_file_of(target);
    if (remove_stale_temp(temp) != 0)
        return 1;
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return temp_open_failed();
    struct stat written;
    if (!write_phrase_lines(fd, source, context, old, written))
        return temp_write_failed(temp);
    // Another saver may have replaced the temporary file meanwhile: never rename theirs.
    struct stat now;
    if (lstat(temp, &now) != 0 || now.st_ino != written.st_ino || now.st_dev != written.st_dev)
        return temp_rename_failed(name);
    if (rename(temp, target) != 0)
        return temp_rename_failed(name);
    sync_directory(temp);
    return 0;
}

int save_phrase_file()
{
    char line[PHRASE_TEXT_CAPACITY];
    for (int i = 0; i < phrase_table.count; ++i) {
        if (!build_save_line(phrase_table.entries[i], line, sizeof line)) {
            // The entry could not be read back; nothing is written.
            phrase_text(phrase_table.entries[i], line, sizeof line);
            return formed_incorrectly(line, "the line would be too long");
        }
    }
    TableSource source = {0};
    return write_phrase_file(phrase_file_state.name, next_table_line, &source);
}
