// Fuzz target: any bytes as a document, checked whole as a batch run does, with
// the shipped phrase list or with none (the first byte chooses, together with a
// few settings). A problem is never reported without being detected, and a batch
// check leaves no report file beside the document.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "check/check_driver.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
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

void load_shipped_phrases()
{
    phrase_table.count = 0;
    rebuild_letter_index();
    empty_table = phrase_table;
    std::string path = fuzz_phrase_list_path();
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
