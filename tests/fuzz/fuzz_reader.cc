// Fuzz target: any bytes as a document, read word by word to the end, then one
// word read again after a rewind and after a context read. Each token must be a
// well-formed word of the document, positions must only grow, and reading a
// stretch again must leave the tallies and the counters as they were.
#include <cstring>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "report/report_file.h"
#include "text/document_reader.h"

namespace {

constexpr size_t MAX_LEN = 65536;

std::string document_path;
std::vector<Token> tokens;

struct SeenTallies {
    int16_t paren, brace, bracket;
    uint16_t quotes;
    bool operator==(const SeenTallies&) const = default;
};

SeenTallies tallies()
{
    const Tallies& t = document_tallies();
    return {t.paren_balance, t.brace_balance, t.bracket_balance, t.quote_count};
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_word_char(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '-'; }

// norm as it must be: the letters of text in lower case, and its apostrophes but a final one.
std::string expected_norm(const char* text)
{
    std::string norm;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        if (is_letter(text[i]))
            norm += static_cast<char>(text[i] | 0x20);
        else if (text[i] == '\'' && i + 1 != length)
            norm += '\'';
    }
    return norm;
}

bool same_token(const Token& a, const Token& b)
{
    return a.position == b.position && a.start == b.start && std::strcmp(a.text, b.text) == 0 &&
           std::strcmp(a.norm, b.norm) == 0;
}

void check_token(const Token& token, const uint8_t* data, size_t size, bool literal)
{
    size_t length = strnlen(token.text, sizeof token.text);
    // Letters beyond ASCII (UTF-8 reading) are checked by fuzz_utf8_reader.
    bool ascii = true;
    for (size_t i = 0; i < length; ++i)
        ascii &= static_cast<unsigned char>(token.text[i]) < 0x80;
    FUZZ_CHECK(literal ? ascii : true);
    FUZZ_CHECK(length >= 1 &&
               length <= static_cast<size_t>(ascii ? TOKEN_TEXT_MAX : TOKEN_TEXT_BYTES));
    if (ascii) {
        FUZZ_CHECK(strnlen(token.norm, sizeof token.norm) <= length);
        for (size_t i = 0; i < length; ++i)
            FUZZ_CHECK(is_word_char(static_cast<unsigned char>(token.text[i])));
        FUZZ_CHECK(expected_norm(token.text) == token.norm);
    }
    FUZZ_CHECK(token.position >= 0 && token.position <= token.start);
    FUZZ_CHECK(token.start + static_cast<int64_t>(length) <= static_cast<int64_t>(size));
    // Without the UTF-8 punctuation folding the text is the document's own bytes.
    if (literal)
        FUZZ_CHECK(std::memcmp(data + token.start, token.text, length) == 0);
    FUZZ_CHECK(is_word(token));
    FUZZ_CHECK(count_syllables(token) >= 1);
}

void check_end(const Token& token)
{
    FUZZ_CHECK(token.text[0] == '\0');
    FUZZ_CHECK(token.norm[0] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_REPORT);
    document_path = fuzz_path("document.txt");
    tokens.reserve(MAX_LEN / 2 + 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    fuzz_write_file(document_path, data, size);
    // The first byte, also part of the document, picks the reader's two modes.
    uint8_t mode = size > 0 ? data[0] : 0;
    settings.STRICT_WORDS = mode & 1;
    settings.ENCODING = ((mode >> 1) & 1) != 0 ? ENCODING_UTF8 : ENCODING_CP437;
    bool literal = settings.ENCODING == ENCODING_CP437;

    reset_document_check();
    FUZZ_CHECK(!open_document(document_path.c_str()));
    FUZZ_CHECK(document_length() == static_cast<int64_t>(size));

    tokens.clear();
    Token token;
    int64_t last_position = 0;
    while (read_token(token)) {
        check_token(token, data, size, literal);
        FUZZ_CHECK(token.position >= last_position);
        if (!tokens.empty())
            FUZZ_CHECK(token.start > tokens.back().start);
        last_position = token.position;
        tokens.push_back(token);
    }
    check_end(token);
    FUZZ_CHECK(tell_position() <= static_cast<int64_t>(size));
    FUZZ_CHECK(!read_token(token));
    check_end(token);

    const SeenTallies tallied = tallies();
    const CheckCounters counted = counters;
    if (!tokens.empty()) {
        // A word picked by the input: rewind to it, read its context, then read on to the end.
        size_t pick = (size_t{data[size - 1]} * 131 + size) % tokens.size();
        rewind_to_token(tokens[pick]);
        FUZZ_CHECK(tell_position() == tokens[pick].position);
        read_context();
        FUZZ_CHECK(tell_position() == tokens[pick].position);
        FUZZ_CHECK(context_words.count <= CONTEXT_WORDS_MAX);
        for (int i = 0; i < context_words.count; ++i)
            check_token(context_words.words[i], data, size, literal);
        for (size_t i = pick; i < tokens.size(); ++i) {
            FUZZ_CHECK(read_token(token));
            FUZZ_CHECK(same_token(token, tokens[i]));
        }
        FUZZ_CHECK(!read_token(token));
        // Rewinding to a word ahead of the reader does nothing.
        rewind_to_token(tokens[pick]);
        rewind_to_token(tokens.back());
        FUZZ_CHECK(read_token(token));
        FUZZ_CHECK(same_token(token, tokens[pick]));
    }
    FUZZ_CHECK(tallies() == tallied);
    FUZZ_CHECK(std::memcmp(&counters, &counted, sizeof counters) == 0);
    close_document();
    return 0;
}
