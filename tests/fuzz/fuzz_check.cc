// Fuzz target: any bytes as a document, checked whole as a batch run does, with
// the shipped phrase list or with none (the first byte chooses, together with a
// few settings). A problem is never reported without being detected, and a batch
// check leaves no report file beside the document.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "check/check_driver.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include "report/report_file.h"

namespace {

constexpr size_t MAX_LEN = 16384;

std::string document_path;
std::string report_path;
PhraseTable shipped_table;
PhraseTable empty_table;

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The phrase file the build made; failing that, the plain list scrambled here.
std::string phrase_list_path()
{
    std::string built = std::string(TAVREL_BUILD_DIR) + "/tavrel.tvp";
    if (exists(built))
        return built;
    std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/data/phrases.txt", std::ios::binary);
    if (!in)
        return "";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reset_scramble();
    for (char& c : text)
        c = static_cast<char>(scramble_char(static_cast<unsigned char>(c)));
    std::string scrambled = fuzz_path("phrases.tvp");
    fuzz_write_file(scrambled, text.data(), text.size());
    return scrambled;
}

void load_shipped_phrases()
{
    phrase_table.count = 0;
    rebuild_letter_index();
    empty_table = phrase_table;
    std::string path = phrase_list_path();
    reset_string_pool();
    if (!path.empty()) {
        set_pattern_file(path.c_str());
        set_phrase_messages_quiet(true);
        if (load_phrase_file() != 0)
            std::fprintf(stderr, "fuzz_check: %s did not load: %s\n", path.c_str(), phrase_error());
        set_phrase_messages_quiet(false);
    } else {
        std::fprintf(stderr, "fuzz_check: no phrase list found; checking without one\n");
    }
    shipped_table = phrase_table;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet_stdout();
    fuzz_start_program(&OUTPUT_REPORT);
    document_path = fuzz_path("document.txt");
    report_path = fuzz_path("document.T01");
    load_shipped_phrases();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    fuzz_write_file(document_path, data, size);
    uint8_t mode = size > 0 ? data[0] : 0;
    reset_settings();
    settings.STRICT_WORDS = (mode >> 1) & 1;
    settings.SPELLING_PREFERENCE = (mode >> 2) & 1;
    settings.ENCODING = ((mode >> 3) & 1) != 0 ? ENCODING_UTF8 : ENCODING_CP437;
    settings.REPORTING_LEVEL = static_cast<int16_t>((mode >> 4) % 10);
    phrase_table = (mode & 1) ? shipped_table : empty_table;

    check_document(document_path.c_str());
    flush_report_output();

    FUZZ_CHECK(!document_check.open_failed);
    FUZZ_CHECK(counters.problems_reported <= counters.problems_detected);
    FUZZ_CHECK(counters.sentences <= counters.words);
    FUZZ_CHECK(counters.passive_sentences <= counters.sentences);
    FUZZ_CHECK(counters.small_words <= counters.words);
    FUZZ_CHECK(counters.complex_words <= counters.words);
    FUZZ_CHECK(counters.syllables >= counters.words);
    FUZZ_CHECK(!exists(report_path));
    return 0;
}
