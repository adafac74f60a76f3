// The plain model of UTF-8 reading.
#include "text/utf8_model.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/syllable_model.h"

namespace {

struct Char {
    int bytes = 1;     // in the document
    std::string text;  // what the token's text gets ("" for a separator)
    bool word = false;
    bool letter = false;
    bool mark = false;
    bool form = false;  // typographic punctuation as ASCII
};

struct Form {
    const char* utf8;
    const char* ascii;
};

const Form FORMS[] = {
    {"\xE2\x80\x98", "'"}, {"\xE2\x80\x99", "'"}, {"\xE2\x80\x9C", "\""},  {"\xE2\x80\x9D", "\""},
    {"\xE2\x80\x93", "-"}, {"\xE2\x80\x94", "-"}, {"\xE2\x80\xA6", "..."}, {"\xC2\xA0", " "},
};

bool ascii_word_char(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '-'; }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int category(int32_t code) { return utf8proc_category(code); }
bool letter_category(int c) { return c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO; }
bool mark_category(int c) { return c >= UTF8PROC_CATEGORY_MN && c <= UTF8PROC_CATEGORY_ME; }

Char char_at(const std::string& doc, int64_t p)
{
    Char c;
    unsigned char b = static_cast<unsigned char>(doc[p]);
    if (b < 0x80) {
        c.text = std::string(1, static_cast<char>(b));
        c.word = ascii_word_char(b);
        c.letter = ascii_letter(static_cast<char>(b));
        return c;
    }
    for (const Form& f : FORMS) {
        size_t n = std::strlen(f.utf8);
        if (doc.compare(p, n, f.utf8) == 0) {
            c.bytes = static_cast<int>(n);
            c.text = f.ascii;
            c.word = ascii_word_char(static_cast<unsigned char>(f.ascii[0]));
            c.form = true;
            return c;
        }
    }
    utf8proc_int32_t code = -1;
    int64_t left = static_cast<int64_t>(doc.size()) - p;
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(doc.data() + p),
                                          left < 4 ? left : 4, &code);
    if (n <= 0)
        return c;  // one byte, a separator
    c.bytes = static_cast<int>(n);
    c.text = doc.substr(p, static_cast<size_t>(n));
    int k = category(code);
    c.letter = letter_category(k);
    c.mark = mark_category(k);
    c.word = c.letter || c.mark;
    return c;
}

std::vector<int32_t> code_points(const std::string& s)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < s.size();) {
        utf8proc_int32_t code = -1;
        utf8proc_ssize_t n =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                             static_cast<utf8proc_ssize_t>(s.size() - i), &code);
        if (n <= 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(n);
    }
    return out;
}

std::string folded(const std::string& s)
{
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
        static_cast<utf8proc_ssize_t>(s.size()), &out,
        static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
    std::string result = n >= 0 ? std::string(reinterpret_cast<char*>(out), n) : std::string();
    std::free(out);
    return result;
}

int32_t base_of(int32_t code)
{
    utf8proc_int32_t parts[8];
    int boundclass = 0;
    utf8proc_ssize_t n = utf8proc_decompose_char(
        code, parts, 8,
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK),
        &boundclass);
    return n >= 1 && n <= 8 ? parts[0] : code;
}

bool vowel(int32_t base)
{
    static const int32_t VOWELS[] = {'a',   'e',   'i',   'o',   'u',   'y',   0x3B1, 0x3B5,
                                     0x3B7, 0x3B9, 0x3BF, 0x3C5, 0x3C9, 0x430, 0x435, 0x438,
                                     0x43E, 0x443, 0x44B, 0x44D, 0x44E, 0x44F, 0x454, 0x456};
    for (int32_t v : VOWELS)
        if (v == base)
            return true;
    return false;
}

struct Facts {
    bool word;
    int syllables;
};

// The characters of a norm (a mark belongs to the letter before it), each a
// letter or not and a vowel or not; then the word test and the syllables.
Facts norm_facts(const std::string& norm, bool strict)
{
    std::vector<int32_t> bases;
    std::vector<bool> letters;
    for (int32_t code : code_points(norm)) {
        int k = category(code);
        if (mark_category(k) && !bases.empty())
            continue;
        bool letter = letter_category(k);
        bases.push_back(letter ? base_of(code) : code);
        letters.push_back(letter);
    }
    size_t m = bases.size();
    int l = 0;
    int v = 0;
    for (size_t i = 0; i < m; ++i) {
        l += letters[i];
        v += letters[i] && vowel(bases[i]);
    }
    bool word = true;
    if (m > 30)
        word = false;
    else if (strict && (l == 0 || v == 0))
        word = false;
    else if (strict && l == 1) {
        int32_t only = 0;
        for (size_t i = 0; i < m; ++i)
            if (letters[i])
                only = bases[i];
        word = only == 'a' || only == 'i' || only == 'o';
    }
    // Runs of vowels and of others; one syllable per run of the kind the norm
    // does not begin with.
    unsigned count =
        model_syllable_runs(m, [&](size_t i) { return letters[i] && vowel(bases[i]); });
    return {word, static_cast<int>(count)};
}

bool letter_then_marks(const std::string& text, size_t& i)
{
    if (i < text.size() && ascii_letter(text[i])) {
        ++i;
        return true;
    }
    std::vector<int32_t> one = code_points(text.substr(i, 4));
    if (one.empty() || static_cast<unsigned char>(text[i]) < 0x80 ||
        !letter_category(category(one[0])))
        return false;
    utf8proc_int32_t code = 0;
    i += static_cast<size_t>(
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i), 4, &code));
    for (;;) {
        if (i >= text.size() || static_cast<unsigned char>(text[i]) < 0x80)
            return true;
        utf8proc_ssize_t n =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                             static_cast<utf8proc_ssize_t>(text.size() - i), &code);
        if (n <= 0 || !mark_category(category(code)))
            return true;
        i += static_cast<size_t>(n);
    }
}

bool abbreviation(const std::string& text, const std::string& norm)
{
    static const char* const LIST[] = {"ad", "am", "bc", "eg",  "etc",
                                       "ie", "nb", "pm", "viz", "vs"};
    for (const char* a : LIST)
        if (norm == a)
            return true;
    for (size_t i = 0; i < text.size();) {
        if (!letter_then_marks(text, i) || i >= text.size() || text[i] != '.')
            return false;
        ++i;
    }
    return true;
}

bool sentence_end(const std::string& text, const std::string& norm)
{
    if (abbreviation(text, norm))
        return false;
    size_t stop = text.find_first_of(".!?");
    if (stop == std::string::npos)
        return false;
    return stop + 1 == text.size() || text[stop + 1] == '"';
}

struct Raw {
    bool found = false;
    std::string text;
    int64_t start = 0, end = 0, after = 0;
};

Raw raw_at(const std::string& doc, int64_t p)
{
    Raw r;
    int64_t n = static_cast<int64_t>(doc.size());
    Char c;
    for (;;) {
        if (p >= n) {
            r.after = n;
            return r;
        }
        c = char_at(doc, p);
        if (c.word && !c.mark)
            break;
        p += c.bytes;
    }
    r.found = true;
    r.start = p;
    int characters = 0;
    for (;;) {
        bool cut = false;
        if (c.form) {
            cut = characters + static_cast<int>(c.text.size()) > 39;
            for (char a : c.text)
                if (characters < 39) {
                    r.text += a;
                    ++characters;
                }
        } else {
            r.text += c.text;
            ++characters;
        }
        bool after_letter = c.letter || c.mark;
        p += c.bytes;
        r.end = p;
        r.after = p;
        if (cut || p >= n)
            return r;
        c = char_at(doc, p);
        if (!c.word || (c.mark && !after_letter)) {
            r.after = p + c.bytes;
            return r;
        }
        if (characters == 39) {
            r.after = p + c.bytes;  // the 40th character is dropped
            return r;
        }
    }
}

}  // namespace

bool utf8_model_valid(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        utf8proc_int32_t code = -1;
        utf8proc_ssize_t n =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + i),
                             static_cast<utf8proc_ssize_t>(bytes.size() - i), &code);
        if (n <= 0)
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

Utf8ModelRead utf8_model_read(const std::string& doc, int64_t here, bool strict)
{
    Utf8ModelRead m;
    int64_t p = here;
    for (;;) {
        Raw r = raw_at(doc, p);
        if (!r.found) {
            m.after = r.after;
            return m;
        }
        ++m.consumed;
        std::string kept;
        for (size_t i = 0; i < r.text.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(r.text[i]);
            if (b >= 0x80 || ascii_letter(r.text[i]) ||
                (r.text[i] == '\'' && i + 1 < r.text.size()))
                kept += r.text[i];
        }
        std::string norm = folded(kept);
        Facts f = norm_facts(norm, strict);
        p = r.after;
        if (!f.word)
            continue;
        m.found = true;
        m.text = r.text;
        m.norm = norm;
        m.start = r.start;
        m.end = r.end;
        m.after = r.after;
        m.syllables = f.syllables;
        m.sentence_end = sentence_end(r.text, norm);
        return m;
    }
}
