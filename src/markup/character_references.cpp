// The named character references a document is likely to hold, the numeric
// forms, and the reading of each character for the reader.
#include "markup/character_references.h"

#include <cstring>
#include <utf8proc.h>

namespace {

struct NamedReference {
    const char* name;
    char32_t code;
};

// Sorted by name (byte order), for the binary search. The Latin-1 letters and
// signs, the typographic punctuation and the few symbols documents use.
constexpr NamedReference NAMED[] = {
    {"AElig", 0xC6},    {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Agrave", 0xC0},
    {"Aring", 0xC5},    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Ccedil", 0xC7},
    {"Dagger", 0x2021}, {"ETH", 0xD0},      {"Eacute", 0xC9},   {"Ecirc", 0xCA},
    {"Egrave", 0xC8},   {"Euml", 0xCB},     {"Iacute", 0xCD},   {"Icirc", 0xCE},
    {"Igrave", 0xCC},   {"Iuml", 0xCF},     {"Ntilde", 0xD1},   {"OElig", 0x152},
    {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Ograve", 0xD2},   {"Oslash", 0xD8},
    {"Otilde", 0xD5},   {"Ouml", 0xD6},     {"Prime", 0x2033},  {"Scaron", 0x160},
    {"THORN", 0xDE},    {"Uacute", 0xDA},   {"Ucirc", 0xDB},    {"Ugrave", 0xD9},
    {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"Yuml", 0x178},    {"aacute", 0xE1},
    {"acirc", 0xE2},    {"acute", 0xB4},    {"aelig", 0xE6},    {"agrave", 0xE0},
    {"amp", 0x26},      {"apos", 0x27},     {"aring", 0xE5},    {"atilde", 0xE3},
    {"auml", 0xE4},     {"bdquo", 0x201E},  {"brvbar", 0xA6},   {"bull", 0x2022},
    {"ccedil", 0xE7},   {"cedil", 0xB8},    {"cent", 0xA2},     {"circ", 0x2C6},
    {"copy", 0xA9},     {"curren", 0xA4},   {"dagger", 0x2020}, {"darr", 0x2193},
    {"deg", 0xB0},      {"divide", 0xF7},   {"eacute", 0xE9},   {"ecirc", 0xEA},
    {"egrave", 0xE8},   {"emsp", 0x2003},   {"ensp", 0x2002},   {"eth", 0xF0},
    {"euml", 0xEB},     {"euro", 0x20AC},   {"frac12", 0xBD},   {"frac14", 0xBC},
    {"frac34", 0xBE},   {"ge", 0x2265},     {"gt", 0x3E},       {"harr", 0x2194},
    {"hellip", 0x2026}, {"iacute", 0xED},   {"icirc", 0xEE},    {"iexcl", 0xA1},
    {"igrave", 0xEC},   {"infin", 0x221E},  {"iquest", 0xBF},   {"iuml", 0xEF},
    {"laquo", 0xAB},    {"larr", 0x2190},   {"ldquo", 0x201C},  {"le", 0x2264},
    {"lrm", 0x200E},    {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x3C},
    {"macr", 0xAF},     {"mdash", 0x2014},  {"micro", 0xB5},    {"middot", 0xB7},
    {"minus", 0x2212},  {"nbsp", 0xA0},     {"ndash", 0x2013},  {"ne", 0x2260},
    {"not", 0xAC},      {"ntilde", 0xF1},   {"oacute", 0xF3},   {"ocirc", 0xF4},
    {"oelig", 0x153},   {"ograve", 0xF2},   {"ordf", 0xAA},     {"ordm", 0xBA},
    {"oslash", 0xF8},   {"otilde", 0xF5},   {"ouml", 0xF6},     {"para", 0xB6},
    {"permil", 0x2030}, {"plusmn", 0xB1},   {"pound", 0xA3},    {"prime", 0x2032},
    {"quot", 0x22},     {"raquo", 0xBB},    {"rarr", 0x2192},   {"rdquo", 0x201D},
    {"reg", 0xAE},      {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"scaron", 0x161},  {"sect", 0xA7},     {"shy", 0xAD},
    {"sup1", 0xB9},     {"sup2", 0xB2},     {"sup3", 0xB3},     {"szlig", 0xDF},
    {"thinsp", 0x2009}, {"thorn", 0xFE},    {"tilde", 0x2DC},   {"times", 0xD7},
    {"trade", 0x2122},  {"uacute", 0xFA},   {"uarr", 0x2191},   {"ucirc", 0xFB},
    {"ugrave", 0xF9},   {"uml", 0xA8},      {"uuml", 0xFC},     {"yacute", 0xFD},
    {"yen", 0xA5},      {"yuml", 0xFF},     {"zwj", 0x200D},    {"zwnj", 0x200C},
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
