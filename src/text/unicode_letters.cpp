// The Unicode facts of UTF-8 reading, every one asked of utf8proc.
#include "text/unicode_letters.h"

#include <strings.h>
#include <utf8proc.h>

#include <cstring>

namespace {

// Code points of a folded word: a text of 39 characters unfolds to at most
// three each (the longest full case folding).
constexpr int FOLD_CODES_MAX = 3 * 4 * 39 + 1;

constexpr utf8proc_option_t FOLD_OPTIONS =
    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);

// What utf8proc says of a character of two bytes in UTF-8 (U+0080 to U+07FF:
// the accented Latin letters, Greek, Cyrillic and more), asked the first time
// the character is met and kept: most words of a document meet the same few.
struct TwoByteChar {
    bool known;
    CharKind kind;
    uint8_t fold_length;
    char fold[7];  // the character case folded in full and composed
    int32_t base;
};

constexpr int32_t TWO_BYTE_FIRST = 0x80;
constexpr int32_t TWO_BYTE_END = 0x800;
TwoByteChar two_byte_chars[TWO_BYTE_END - TWO_BYTE_FIRST];

CharKind kind_of_category(int category)
{
    switch (category) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return CHAR_LETTER;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return CHAR_MARK;
    default: return CHAR_OTHER;
    }
}

int fold_by_utf8proc(const char* in, int n, char* out, int capacity);
int32_t base_by_utf8proc(int32_t code);

const TwoByteChar& two_byte_char(int32_t code)
{
    TwoByteChar& c = two_byte_chars[code - TWO_BYTE_FIRST];
    if (!c.known) {
        c.kind = kind_of_category(utf8proc_category(code));
        char bytes[2] = {static_cast<char>(0xC0 | (code >> 6)),
                         static_cast<char>(0x80 | (code & 0x3F))};
        char folded[16];
        int length = fold_by_utf8proc(bytes, 2, folded, sizeof folded);
        // A fold too long to keep is asked of utf8proc each time (none is).
        c.fold_length = length >= 0 && length <= 7 ? static_cast<uint8_t>(length) : 0;
        std::memcpy(c.fold, folded, c.fold_length);
        c.base = base_by_utf8proc(code);
        c.known = true;
    }
    return c;
}

// The code point of a well-formed sequence of two bytes at p, or -1.
inline int32_t two_byte_code(const unsigned char* p, int available)
{
    if (available >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80)
        return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    return -1;
}

int fold_by_utf8proc(const char* in, int n, char* out, int capacity)
{
    utf8proc_int32_t codes[FOLD_CODES_MAX];
    utf8proc_ssize_t count = utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(in), n,
                                                codes, FOLD_CODES_MAX - 1, FOLD_OPTIONS);
    if (count < 0 || count >= FOLD_CODES_MAX)
        return -1;
    // Encoded in place: four bytes of room per code point, more than UTF-8 needs.
    utf8proc_ssize_t length = utf8proc_reencode(codes, count, FOLD_OPTIONS);
    if (length < 0 || length >= capacity)
        return -1;
    std::memcpy(out, codes, static_cast<size_t>(length));
    out[length] = '\0';
    return static_cast<int>(length);
}

int32_t base_by_utf8proc(int32_t code)
{
    utf8proc_int32_t parts[8];
    int boundclass = 0;
    utf8proc_ssize_t n = utf8proc_decompose_char(
        code, parts, 8,
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK),
        &boundclass);
    return n >= 1 && n <= 8 ? parts[0] : code;
}

// fold_utf8 for a text of ASCII and two-byte characters without combining
// marks: each character folds on its own (no two of them compose), so the
// kept folds are joined. False for any other text.
bool fold_two_byte_text(const char* in, int n, char* out, int capacity, int& length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    int m = 0;
    for (int i = 0; i < n;) {
        if (p[i] < 0x80) {
            if (m + 1 >= capacity)
                return false;
            unsigned char c = p[i++];
            out[m++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
            continue;
        }
        int32_t code = two_byte_code(p + i, n - i);
        if (code < 0)
            return false;
        const TwoByteChar& c = two_byte_char(code);
        if (c.kind == CHAR_MARK || c.fold_length == 0 || m + c.fold_length >= capacity)
            return false;
        std::memcpy(out + m, c.fold, c.fold_length);
        m += c.fold_length;
        i += 2;
    }
    out[m] = '\0';
    length = m;
    return true;
}

}  // namespace

int decode_utf8(const unsigned char* p, int available, int32_t& code)
{
    int32_t two = two_byte_code(p, available);
    if (two >= 0) {
        code = two;
        return 2;
    }
    utf8proc_int32_t c = -1;
    int n = available < 4 ? available : 4;
    utf8proc_ssize_t length = utf8proc_iterate(p, n, &c);
    if (length <= 0) {
        code = -1;
        return -1;
    }
    code = c;
    return static_cast<int>(length);
}

CharKind char_kind(int32_t code) { return kind_of_category(utf8proc_category(code)); }

bool has_high_byte(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    return false;
}

int fold_utf8(const char* in, int n, char* out, int capacity)
{
    int length = 0;
    if (fold_two_byte_text(in, n, out, capacity, length))
        return length;
    return fold_by_utf8proc(in, n, out, capacity);
}

int fold_utf8_by_library(const char* in, int n, char* out, int capacity)
{
    return fold_by_utf8proc(in, n, out, capacity);
}

bool is_small_letter_at(const char* p)
{
    int32_t code = 0;
    int available = static_cast<int>(strnlen(p, 4));
    if (decode_utf8(reinterpret_cast<const unsigned char*>(p), available, code) < 0)
        return false;
    return utf8proc_category(code) == UTF8PROC_CATEGORY_LL;
}

int utf8_letter_length(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    int32_t code = 0;
    int available = static_cast<int>(strnlen(p, 4));
    int size = u[0] >= 0x80 ? decode_utf8(u, available, code) : -1;
    if (size < 0 || char_kind(code) != CHAR_LETTER)
        return 0;
    for (;;) {
        int more = u[size] >= 0x80
                       ? decode_utf8(u + size, static_cast<int>(strnlen(p + size, 4)), code)
                       : -1;
        if (more < 0 || char_kind(code) != CHAR_MARK)
            return size;
        size += more;
    }
}

bool same_folded(const char* a, const char* b)
{
    if (strcasecmp(a, b) == 0)
        return true;
    int na = static_cast<int>(std::strlen(a));
    int nb = static_cast<int>(std::strlen(b));
    if (!has_high_byte(a, na) && !has_high_byte(b, nb))
        return false;
    char fa[FOLD_CODES_MAX * 4];
    char fb[FOLD_CODES_MAX * 4];
    int la = fold_utf8(a, na, fa, sizeof fa);
    int lb = fold_utf8(b, nb, fb, sizeof fb);
    return la >= 0 && la == lb && std::memcmp(fa, fb, static_cast<size_t>(la)) == 0;
}

int32_t base_letter(int32_t code)
{
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code | 0x20 : code;
    if (code < TWO_BYTE_END)
        return two_byte_char(code).base;
    return base_by_utf8proc(code);
}

bool is_vowel_letter(int32_t base)
{
    switch (base) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
    // Greek: alpha, epsilon, eta, iota, omicron, upsilon, omega.
    case 0x3B1:
    case 0x3B5:
    case 0x3B7:
    case 0x3B9:
    case 0x3BF:
    case 0x3C5:
    case 0x3C9:
    // Cyrillic: a, ie, i, o, u, yeru, e, yu, ya, and the Ukrainian ie and i.
    case 0x430:
    case 0x435:
    case 0x438:
    case 0x43E:
    case 0x443:
    case 0x44B:
    case 0x44D:
    case 0x44E:
    case 0x44F:
    case 0x454:
    case 0x456: return true;
    default: return false;
    }
}
