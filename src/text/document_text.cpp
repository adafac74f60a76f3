// A word as the document holds it: in UTF-8 reading the reader's text has the
// ASCII forms of typographic punctuation, and the report shows the document's
// own bytes.
#include <cstring>

#include "text/document_reader.h"
#include "text/read_state.h"
#include "text/token_scan.h"

int token_document_text(const Token& token, char* out)
{
    return token_document_text(token, token_text_length(token), out);
}

namespace {

// The bytes of the document that read as token (the UTF-8 punctuation among
// them taken as ASCII) into out; false when they read otherwise (a document
// changed since it was read).
bool same_word_bytes(const Token& token, int text_length, char* out, int& length)
{
    int64_t size = token.end - token.start;
    if (size <= 0 || size > TOKEN_BYTES_MAX)
        return false;
    unsigned char bytes[TOKEN_BYTES_MAX];
    int64_t n = read_document_at(token.start, bytes, size);
    if (n != size)
        return false;
    char ascii[TOKEN_BYTES_MAX + 4];
    int m = 0;
    for (int i = 0; i < n && m + 3 <= TOKEN_BYTES_MAX + 3;) {
        const Utf8Punctuation* form = match_utf8_form(bytes + i, static_cast<int>(n) - i);
        if (form != nullptr) {
            for (const char* a = form->ascii; *a != '\0'; ++a)
                ascii[m++] = *a;
            i += form->length;
        } else {
            ascii[m++] = static_cast<char>(bytes[i++]);
        }
    }
    // (The bytes of a letter, from 0x80 up, are word bytes too.)
    for (int i = 0; i < m; ++i) {
        unsigned char c = static_cast<unsigned char>(ascii[i]);
        bool same = i < text_length ? ascii[i] == token.text[i] : ascii[i] == '.';
        if (!same || !(is_word_char(c) || c >= 0x80))
            return false;
    }
    if (m < text_length)
        return false;
    std::memcpy(out, bytes, static_cast<size_t>(n));
    out[n] = '\0';
    length = static_cast<int>(n);
    return true;
}

}  // namespace

int token_document_text(const Token& token, int text_length, char* out)
{
    // Without UTF-8 punctuation the text is the word as the document holds it.
    // (A fixed-size copy of the whole array: out has the room.)
    if (!read_state.utf8) {
        static_assert(TOKEN_SHORT_BYTES <= TOKEN_BYTES_MAX + 1);
        std::memcpy(out, token.text, TOKEN_SHORT_BYTES);
        out[text_length] = '\0';
        return text_length;
    }
    int length = 0;
    if (same_word_bytes(token, text_length, out, length))
        return length;
    std::memcpy(out, token.text, static_cast<size_t>(text_length));
    out[text_length] = '\0';
    return text_length;
}
