// Fuzz target: any bytes as a document read as UTF-8, word by word, each read
// compared with the plain model of UTF-8 reading (tests/text/utf8_model.h):
// the same text, norm, offsets, consumed tokens, syllables and sentence end,
// and never a byte sequence in a word that is not valid UTF-8. Then a word
// picked by the input is read again after a rewind, as the rules do.
#include <cstring>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "text/document_reader.h"
#include "text/read_state.h"
#include "text/utf8_model.h"

namespace {

constexpr size_t MAX_LEN = 16384;

std::string document_path;
std::vector<Token> tokens;

void check_read(const std::string& doc, bool strict, bool found, const Token& token, int64_t here)
{
    Utf8ModelRead m = utf8_model_read(doc, here, strict);
    FUZZ_CHECK(found == m.found);
    FUZZ_CHECK(tell_position() == m.after);
    FUZZ_CHECK(read_state.consumed == m.consumed);
    if (!found) {
        FUZZ_CHECK(token.text[0] == '\0' && token.norm[0] == '\0');
        return;
    }
    FUZZ_CHECK(token.position == here);
    FUZZ_CHECK(m.text == token.text);
    FUZZ_CHECK(m.norm == token.norm);
    FUZZ_CHECK(token.start == m.start && token.end == m.end);
    FUZZ_CHECK(count_syllables(token) == m.syllables);
    FUZZ_CHECK(token.sentence_end == m.sentence_end);
    FUZZ_CHECK(is_word(token));
    FUZZ_CHECK(utf8_model_valid(token.text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_REPORT);
    document_path = fuzz_path("document.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    fuzz_write_file(document_path, data, size);
    std::string doc(reinterpret_cast<const char*>(data), size);
    // The first byte, also part of the document, picks strict words or not.
    bool strict = size > 0 && (data[0] & 1) != 0;
    settings.STRICT_WORDS = strict ? 1 : 0;
    settings.ENCODING = ENCODING_UTF8;
    reset_document_check();
    FUZZ_CHECK(!open_document(document_path.c_str()));

    tokens.clear();
    Token token;
    for (;;) {
        int64_t here = tell_position();
        bool found = read_token(token);
        check_read(doc, strict, found, token, here);
        if (!found)
            break;
        tokens.push_back(token);
    }
    if (!tokens.empty()) {
        size_t pick = (size_t{data[size - 1]} * 131 + size) % tokens.size();
        rewind_to_token(tokens[pick]);
        int64_t here = tell_position();
        FUZZ_CHECK(here == tokens[pick].position);
        bool found = read_token(token);
        check_read(doc, strict, found, token, here);
        FUZZ_CHECK(found && token.start == tokens[pick].start);
    }
    close_document();
    return 0;
}
