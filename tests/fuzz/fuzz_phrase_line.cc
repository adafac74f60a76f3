// Fuzz target: one phrase line parsed into an entry, with the string pool filled
// beforehand to a level the first byte chooses. A parse that succeeds gives one to
// eight lower-case words and the fields of the line; success or not, the pool
// never runs past its end.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"

namespace {

constexpr size_t LINE_MAX_LEN = 130;
constexpr size_t MAX_LEN = LINE_MAX_LEN + 1;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The pool use before the parse: coarse steps over the whole pool, then byte
// steps over its last few hundred bytes, where running out is likely.
size_t pool_level(uint8_t choice)
{
    if (choice < 128)
        return static_cast<size_t>(choice) * 500;
    return POOL_SIZE - static_cast<size_t>(choice - 127) * 2;
}

void fill_pool(size_t level)
{
    static char filler[1000];
    std::memset(filler, 'x', sizeof filler - 1);
    reset_string_pool();
    while (string_pool.next < level) {
        size_t room = level - string_pool.next;  // a text takes its length plus one
        size_t length = room > sizeof filler ? sizeof filler - 1 : room - 1;
        filler[length] = '\0';
        uint16_t offset = pool_store(filler);
        filler[length] = 'x';
        if (offset == 0)
            break;
    }
}

// The text of a pool offset, which must end inside the pool.
std::string pooled(uint16_t offset)
{
    FUZZ_CHECK(offset > 0 && offset < POOL_SIZE);
    const char* text = pool_text(offset);
    size_t room = static_cast<size_t>(POOL_SIZE - offset);
    size_t length = strnlen(text, room);
    FUZZ_CHECK(length < room);
    return std::string(text, length);
}

// Field n (0-based) of the line between "|" characters.
std::string field(const std::string& line, int n)
{
    size_t begin = 0;
    for (int i = 0; i < n; ++i)
        begin = line.find('|', begin) + 1;
    size_t end = line.find('|', begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The severity the line must give: the low 8 bits of its number, where that number
// is small enough that no reading of it can overflow.
bool expected_severity(const std::string& text, int& severity)
{
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    size_t count = 0;
    while (digits[count] >= '0' && digits[count] <= '9')
        ++count;
    if (count > 9)
        return false;
    severity = static_cast<int>(std::strtol(p, nullptr, 10)) & 0xFF;
    return true;
}

void check_entry(const std::string& line, const PhraseEntry& entry)
{
    int words = 0;
    bool ended = false;
    for (int i = 0; i < PHRASE_WORDS; ++i) {
        std::string word = pooled(entry.words[i]);
        if (word.empty()) {
            ended = true;
            continue;
        }
        FUZZ_CHECK(!ended);  // nothing after the first empty word
        ++words;
        // Letters beyond ASCII are the bytes of their UTF-8 forms.
        auto beyond_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
        FUZZ_CHECK(word[0] == '*' || word[0] == '?' || (word[0] >= 'a' && word[0] <= 'z') ||
                   beyond_ascii(word[0]));
        for (char c : word)
            FUZZ_CHECK((c >= 'a' && c <= 'z') || c == '*' || c == '?' || c == '\'' || c == '-' ||
                       beyond_ascii(c));
    }
    FUZZ_CHECK(words >= 1 && words <= PHRASE_WORDS);
    FUZZ_CHECK(pooled(entry.description) == field(line, 1));
    FUZZ_CHECK(pooled(entry.suggestion) == field(line, 2));
    int severity;
    if (expected_severity(field(line, 3), severity))
        FUZZ_CHECK(entry.severity == severity);
    FUZZ_CHECK(entry.ignored == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_REPORT);
    set_phrase_messages_quiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > MAX_LEN)
        return -1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    std::string line(bytes, strnlen(bytes, size - 1));
    fill_pool(pool_level(data[0]));
    uint16_t before = string_pool.next;

    PhraseEntry entry;
    std::memset(&entry, 0xA5, sizeof entry);
    int result = parse_phrase_line(line.c_str(), entry);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(string_pool.next >= before && string_pool.next <= POOL_SIZE);
    if (result == 0) {
        // A letter, of ASCII or beyond it (the first byte of its UTF-8 form).
        FUZZ_CHECK(is_letter(line[0]) || static_cast<unsigned char>(line[0]) >= 0x80);
        FUZZ_CHECK(std::count(line.begin(), line.end(), '|') >= 3);
        check_entry(line, entry);
    } else {
        FUZZ_CHECK(phrase_error()[0] != '\0');
    }
    return 0;
}
