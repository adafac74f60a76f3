// The phrase image: a header naming the program's build and the phrase file,
// then the table's entries, its letter index, the pool's used bytes and the
// lookup's arrays, with a checksum over all of it. The layout is this build's
// own (the build identity pins it), read and written in place by readv and
// writev.
#include "phrases/phrase_image.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr char IMAGE_MAGIC[8] = {'T', 'A', 'V', 'R', 'E', 'L', 'P', 'I'};
constexpr uint32_t IMAGE_VERSION = 2;
constexpr std::size_t BUILD_ID_ROOM = 32;
// How long ago a phrase file must have last changed for its image to be written.
constexpr time_t SETTLED_SECONDS = 2;

struct ImageHeader {
    char magic[8];
    uint32_t version;
    uint32_t build_id_size;
    unsigned char build_id[BUILD_ID_ROOM];
    // The phrase file the image was made from.
    uint64_t device;
    uint64_t inode;
    int64_t size;
    int64_t modified_seconds;
    int64_t modified_nanoseconds;
    int64_t changed_seconds;
    int64_t changed_nanoseconds;
    // What the spans after the header hold.
    uint32_t count;
    uint32_t pool_used;
    uint32_t wild;
    uint32_t reserved;
    uint64_t checksum;  // over the spans
};

// The places the image's bytes go to and come from, after the header.
// A list with no room for a span is not whole, and no image is read or
// written with it.
constexpr int SPANS_MAX = 24;
struct ImageSpans {
    iovec spans[SPANS_MAX];
    int n;
    std::size_t bytes;
    bool whole;
};

void add_span(ImageSpans& s, void* place, std::size_t size)
{
    if (s.n == SPANS_MAX) {
        s.whole = false;
        return;
    }
    s.spans[s.n++] = {place, size};
    s.bytes += size;
}

ImageSpans image_spans(std::size_t count, std::size_t pool_used, std::size_t wild)
{
    ImageSpans s{};
    s.whole = true;
    PhraseLookup& l = phrase_lookup;
    add_span(s, phrase_table.entries, count * sizeof(PhraseEntry));
    add_span(s, phrase_table.letter_index, sizeof phrase_table.letter_index);
    add_span(s, string_pool.block, pool_used);
    add_span(s, l.slots, sizeof l.slots);
    add_span(s, l.keys, sizeof l.keys);
    add_span(s, l.taken, sizeof l.taken);
    add_span(s, l.wild_begin, sizeof l.wild_begin);
    add_span(s, l.wild_letter, sizeof l.wild_letter);
    add_span(s, l.wild, wild * sizeof l.wild[0]);
    add_span(s, l.wild_prefix, wild * sizeof l.wild_prefix[0]);
    add_span(s, l.wild_mask, wild * sizeof l.wild_mask[0]);
    add_span(s, l.wild_open, wild * sizeof l.wild_open[0]);
    add_span(s, l.wild_length, wild * sizeof l.wild_length[0]);
    add_span(s, l.wild_tail_length, wild * sizeof l.wild_tail_length[0]);
    add_span(s, l.wild_tail, wild * sizeof l.wild_tail[0]);
    add_span(s, l.wild_decided, wild * sizeof l.wild_decided[0]);
    add_span(s, l.follows, count * sizeof l.follows[0]);
    add_span(s, l.second_lead, count * sizeof l.second_lead[0]);
    add_span(s, l.run_end, count * sizeof l.run_end[0]);
    add_span(s, l.run_leads, count * sizeof l.run_leads[0]);
    return s;
}

// Two sums in each of eight lanes over the bytes taken eight at a time (the
// second a sum of the first): any one changed, lost or moved piece changes
// them. The lanes are the compiler's vectors, added at the machine's width.
using Lanes = uint64_t __attribute__((vector_size(16)));

uint64_t checksum_of(const ImageSpans& s)
{
    Lanes a0 = {1, 1}, a1 = {1, 1}, a2 = {1, 1}, a3 = {1, 1};
    Lanes b0 = {}, b1 = {}, b2 = {}, b3 = {};
    uint64_t tail = 0;
    for (int i = 0; i < s.n; ++i) {
        const unsigned char* p = static_cast<const unsigned char*>(s.spans[i].iov_base);
        std::size_t n = s.spans[i].iov_len;
        std::size_t k = 0;
        for (; k + 4 * sizeof(Lanes) <= n; k += 4 * sizeof(Lanes)) {
            Lanes w[4];
            std::memcpy(w, p + k, sizeof w);
            a0 += w[0];
            a1 += w[1];
            a2 += w[2];
            a3 += w[3];
            b0 += a0;
            b1 += a1;
            b2 += a2;
            b3 += a3;
        }
        for (; k < n; ++k)
            tail = tail * 31 + p[k];
        tail = tail * 31 + n;  // the span's length, so that bytes cannot move between spans
    }
    const Lanes sums[8] = {a0, a1, a2, a3, b0, b1, b2, b3};
    uint64_t sum = tail;
    for (int j = 0; j < 8; ++j)
        for (int lane = 0; lane < 2; ++lane)
            sum = (sum ^ sums[j][lane]) * 0x9E3779B97F4A7C15ull;
    return sum;
}

struct BuildId {
    unsigned char bytes[BUILD_ID_ROOM];
    uint32_t size;
};

// Takes the GNU build identity from the notes of the program itself (the
// first object dl_iterate_phdr names).
int take_build_id(dl_phdr_info* info, std::size_t, void* data)
{
    auto* id = static_cast<BuildId*>(data);
    for (int h = 0; h < info->dlpi_phnum; ++h) {
        const ElfW(Phdr)& header = info->dlpi_phdr[h];
        if (header.p_type != PT_NOTE)
            continue;
        const char* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        const char* end = at + header.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const char* name = at + sizeof note;
            const char* desc = name + ((note.n_namesz + 3) & ~3u);
            at = desc + ((note.n_descsz + 3) & ~3u);
            if (at > end)
                break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0 && note.n_descsz > 0 &&
                note.n_descsz <= BUILD_ID_ROOM) {
                std::memcpy(id->bytes, desc, note.n_descsz);
                id->size = note.n_descsz;
                return 1;
            }
        }
    }
    return 1;  // only the program's own object is looked at
}

// The program's build identity; size 0 when it has none.
BuildId program_build_id()
{
    BuildId id{};
    dl_iterate_phdr(take_build_id, &id);
    return id;
}

// The header for the table as it stands and the phrase file, checksum left 0;
// false when the program has no build identity.
bool make_header(const struct stat& file, ImageHeader& h)
{
    h = ImageHeader{};
    std::memcpy(h.magic, IMAGE_MAGIC, sizeof h.magic);
    h.version = IMAGE_VERSION;
    BuildId id = program_build_id();
    if (id.size == 0)
        return false;
    h.build_id_size = id.size;
    std::memcpy(h.build_id, id.bytes, id.size);
    h.device = file.st_dev;
    h.inode = file.st_ino;
    h.size = file.st_size;
    h.modified_seconds = file.st_mtim.tv_sec;
    h.modified_nanoseconds = file.st_mtim.tv_nsec;
    h.changed_seconds = file.st_ctim.tv_sec;
    h.changed_nanoseconds = file.st_ctim.tv_nsec;
    h.count = phrase_table.count;
    h.pool_used = string_pool.next;
    h.wild = static_cast<uint32_t>(phrase_lookup.wild_begin[LETTER_KEYS * WILD_KEYS]);
    return true;
}

// Whether the image's header is the one this build would write for the file,
// its figures within the table's bounds.
bool header_fits(const ImageHeader& read, const struct stat& file)
{
    ImageHeader expected;
    if (!make_header(file, expected))
        return false;
    return std::memcmp(read.magic, expected.magic, sizeof read.magic) == 0 &&
           read.version == expected.version && read.build_id_size == expected.build_id_size &&
           std::memcmp(read.build_id, expected.build_id, BUILD_ID_ROOM) == 0 &&
           read.device == expected.device && read.inode == expected.inode &&
           read.size == expected.size && read.modified_seconds == expected.modified_seconds &&
           read.modified_nanoseconds == expected.modified_nanoseconds &&
           read.changed_seconds == expected.changed_seconds &&
           read.changed_nanoseconds == expected.changed_nanoseconds && read.count <= PHRASE_MAX &&
           read.pool_used >= 1 && read.pool_used <= POOL_SIZE && read.wild <= read.count;
}

// Whether every text the table names lies within the pool's used bytes. The
// eight word offsets of an entry are compared at once, as the compiler's vector.
using Offsets = uint16_t __attribute__((vector_size(16)));
static_assert(sizeof(PhraseEntry::words) == sizeof(Offsets));

bool table_sound(std::size_t pool_used)
{
    if (string_pool.block[0] != '\0' || string_pool.block[pool_used - 1] != '\0')
        return false;
    auto limit = static_cast<uint16_t>(pool_used);
    Offsets beyond = {};
    uint16_t fields = 0;  // the highest description or suggestion offset
    unsigned ignored = 0;
    for (int i = 0; i < phrase_table.count; ++i) {
        const PhraseEntry& e = phrase_table.entries[i];
        Offsets words;
        std::memcpy(&words, e.words, sizeof words);
        beyond |= words >= limit;
        fields = std::max({fields, e.description, e.suggestion});
        ignored |= e.ignored;
    }
    uint16_t any = 0;
    for (int lane = 0; lane < 8; ++lane)
        any |= beyond[lane];
    return any == 0 && fields < limit && ignored == 0;
}

// Whether the file is the user's own and no one else may change it.
bool owned_alone(const struct stat& st)
{
    return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void forget_image_contents()
{
    phrase_table.count = 0;
    reset_string_pool();
    rebuild_letter_index();
}

// Reads exactly the spans from the offset; false on a short read or an error.
bool read_spans(int fd, ImageSpans& spans, off_t from)
{
    ssize_t n;
    do
        n = preadv(fd, spans.spans, spans.n, from);
    while (n < 0 && errno == EINTR);
    return n >= 0 && static_cast<std::size_t>(n) == spans.bytes;
}

// Whether the directory at path is the user's own; where there is none, whether
// the one above it is (so that it may be made there).
bool own_directory_or_none(char* path)
{
    struct stat st;
    if (lstat(path, &st) == 0)
        return S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    char* slash = std::strrchr(path, '/');
    if (errno != ENOENT || slash == nullptr)
        return false;
    *slash = '\0';
    bool own = lstat(slash == path ? "/" : path, &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == geteuid();
    *slash = '/';
    return own;
}

// Makes the directory for the image (and the cache directory above it) where
// they are missing; false where either is not the user's own (a run with
// another user's HOME writes nothing there).
bool make_image_directory(char* path)
{
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr || slash == path)
        return false;
    *slash = '\0';
    char* parent = std::strrchr(path, '/');
    bool made = false;
    if (parent != nullptr && parent != path) {
        *parent = '\0';
        made = own_directory_or_none(path) && (mkdir(path, 0700) == 0 || errno == EEXIST);
        *parent = '/';
    }
    struct stat st;
    made = made && (mkdir(path, 0700) == 0 || errno == EEXIST) && lstat(path, &st) == 0 &&
           S_ISDIR(st.st_mode) && owned_alone(st);
    *slash = '/';
    return made;
}

}  // namespace

bool phrase_image_path(const char* phrase_file_name, char* path, std::size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
    for (const char* p = phrase_file_name; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    int n;
    if (cache != nullptr && cache[0] == '/')
        n = std::snprintf(path, size, "%s/tavrel/phrases-%016llx.img", cache,
                          static_cast<unsigned long long>(hash));
    else if (home != nullptr && home[0] == '/')
        n = std::snprintf(path, size, "%s/.cache/tavrel/phrases-%016llx.img", home,
                          static_cast<unsigned long long>(hash));
    else
        return false;
    return n > 0 && static_cast<std::size_t>(n) < size;
}

bool read_phrase_image(const char* phrase_file_name, const struct stat& phrase_file)
{
    char path[4096];
    if (string_pool.next != 1 || !phrase_image_path(phrase_file_name, path, sizeof path))
        return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    ImageHeader h;
    struct stat image;
    bool taken = fstat(fd, &image) == 0 && S_ISREG(image.st_mode) && owned_alone(image) &&
                 pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
                 header_fits(h, phrase_file);
    if (taken) {
        ImageSpans spans = image_spans(h.count, h.pool_used, h.wild);
        taken = spans.whole && static_cast<std::size_t>(image.st_size) == sizeof h + spans.bytes;
        if (taken) {
            phrase_table.count = static_cast<uint16_t>(h.count);
            string_pool.next = static_cast<uint16_t>(h.pool_used);
            taken = read_spans(fd, spans, sizeof h) && checksum_of(spans) == h.checksum &&
                    phrase_lookup.wild_begin[LETTER_KEYS * WILD_KEYS] == static_cast<int>(h.wild);
            if (taken) {
                stamp_phrase_lookup();
                taken = table_sound(h.pool_used) && phrase_lookup_sound();
            }
            if (!taken)
                forget_image_contents();
        }
    }
    close(fd);
    return taken;
}

void write_phrase_image(const char* phrase_file_name, const struct stat& phrase_file)
{
    // A file changed in the last moments may change again within the same tick
    // of its times, unseen by them: its image waits for a later start.
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        now.tv_sec - phrase_file.st_ctim.tv_sec < SETTLED_SECONDS ||
        now.tv_sec - phrase_file.st_mtim.tv_sec < SETTLED_SECONDS)
        return;
    char path[4096];
    char temporary[4096 + 8];
    ImageHeader h;
    if (!phrase_image_path(phrase_file_name, path, sizeof path) || !make_header(phrase_file, h) ||
        !make_image_directory(path))
        return;
    ImageSpans spans = image_spans(h.count, h.pool_used, h.wild);
    if (!spans.whole)
        return;
    std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    int fd = mkostemp(temporary, O_CLOEXEC);  // made with mode 0600
    if (fd < 0)
        return;
    h.checksum = checksum_of(spans);
    iovec all[SPANS_MAX + 1];
    all[0] = {&h, sizeof h};
    std::memcpy(all + 1, spans.spans, sizeof(iovec) * static_cast<std::size_t>(spans.n));
    ssize_t n;
    do
        n = writev(fd, all, spans.n + 1);
    while (n < 0 && errno == EINTR);
    bool written = n >= 0 && static_cast<std::size_t>(n) == sizeof h + spans.bytes;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary, path) != 0)
        unlink(temporary);
}
