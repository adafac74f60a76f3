// Saving the phrase table: every line through a temporary file beside the phrase
// file, flushed, synced and closed, that replaces the old file only when it has
// been written whole; every failure leaves the old file as it was.
#include "base/files.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_file_shared.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    std::size_t dn =
        expand_categories(pool_text(entry.description), description, sizeof description);
    std::size_t sn = expand_categories(pool_text(entry.suggestion), suggestion, sizeof suggestion);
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
