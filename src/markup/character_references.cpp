// The named character references of HTML and Markdown, the numeric forms, and
// the reading of each character for the reader.
#include "markup/character_references.h"

#include <cstring>
#include <utf8proc.h>

namespace {

// The longest name of HTML has 31 characters (a longer one would not
// compile). The names are held in the records themselves, not pointed at: a
// table of pointers is relocated, page by page, at every start of the
// program, reference or not.
constexpr std::size_t NAME_ROOM = 32;

struct NamedReference {
    char name[NAME_ROOM];
    char32_t code;
};

// Every name of HTML that stands for one character, sorted by name (byte
// order) for the binary search; Markdown knows the same names.
constexpr NamedReference NAMED[] = {
#include "markup/html_entities.inc"
};

constexpr char32_t LAST_CODE = 0x10FFFF;

// The name of length bytes looked up; 0 when the table does not hold it.
char32_t code_of_name(const char* name, int64_t length)
{
    int low = 0;
    int high = static_cast<int>(sizeof NAMED / sizeof NAMED[0]);
    while (low < high) {
        int mid = (low + high) / 2;
        const char* key = NAMED[mid].name;
        int64_t key_length = static_cast<int64_t>(std::strlen(key));
        int64_t common = key_length < length ? key_length : length;
        int order = std::memcmp(key, name, static_cast<std::size_t>(common));
        if (order == 0)
            order = key_length < length ? -1 : key_length > length ? 1 : 0;
        if (order == 0)
            return NAMED[mid].code;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return 0;
}

int digit_value(unsigned char c, int base)
{
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    return value < base ? value : -1;
}

// "#" digits or "#x" hexadecimal digits, of length bytes; 0 for anything else.
char32_t code_of_number(const unsigned char* text, int64_t length)
{
    int base = 10;
    int64_t i = 1;
    if (length > 1 && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i >= length)
        return 0;
    uint32_t code = 0;
    for (; i < length; ++i) {
        int digit = digit_value(text[i], base);
        if (digit < 0)
            return 0;
        code = code * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
        if (code > LAST_CODE)
            return 0;
    }
    return code;
}

struct PlainForm {
    char32_t code;
    const char* ascii;
};

constexpr PlainForm PLAIN_FORMS[] = {
    {0xA0, " "},   {0x2002, " "}, {0x2003, " "},  {0x2009, " "},   {0x2018, "'"},
    {0x2019, "'"}, {0x201A, "'"}, {0x201C, "\""}, {0x201D, "\""},  {0x201E, "\""},
    {0x2013, "-"}, {0x2014, "-"}, {0x2212, "-"},  {0x2026, "..."},
};

}  // namespace

char32_t character_of_reference(const unsigned char* text, int64_t size)
{
    if (size < 3 || text[0] != '&' || text[size - 1] != ';')
        return 0;
    const unsigned char* inner = text + 1;
    int64_t length = size - 2;
    if (inner[0] == '#')
        return code_of_number(inner, length);
    return code_of_name(reinterpret_cast<const char*>(inner), length);
}

int reference_reading(char32_t code, unsigned char* out)
{
    for (const PlainForm& form : PLAIN_FORMS) {
        if (form.code == code) {
            int n = static_cast<int>(std::strlen(form.ascii));
            std::memcpy(out, form.ascii, static_cast<std::size_t>(n));
            return n;
        }
    }
    // A control character would move the lines: it reads as a blank.
    if ((code != 0 && code < 0x20) || code == 0x7F) {
        out[0] = ' ';
        return 1;
    }
    if (code == 0 || !utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(code)))
        code = 0xFFFD;
    return static_cast<int>(utf8proc_encode_char(static_cast<utf8proc_int32_t>(code),
                                                 reinterpret_cast<utf8proc_uint8_t*>(out)));
}
