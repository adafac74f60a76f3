// Fuzz target: any bytes as a plain-text document, checked whole and checked in
// parts that start at line starts chosen by the input, one part after another
// in this process as the workers of -j check them (each from a fresh start, the
// lines before it counted, the totals joined in order, the end of the check
// told from the joined totals, the report's header written only before the
// document's first output). The two give the same output byte for byte.
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/document_parts.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "report/problem_place.h"
#include "report/report_file.h"

namespace {

constexpr size_t MAX_LEN = 16384;

std::string document_path;
std::string captured;  // what the check wrote to standard output

bool capture(const char* bytes, size_t length)
{
    captured.append(bytes, length);
    return true;
}

// A lead reaches standard output only before anything else of the document.
bool capture_lead(const char* bytes, size_t length)
{
    if (captured.empty())
        captured.append(bytes, length);
    return true;
}

// The part being checked begins here: the lines before it, counted from the start.
int64_t part_from = 0;

bool lines_before_from_start(uint64_t& lines) { return count_lines_between(0, part_from, lines); }

// The line starts of the document that begin a part: every stride-th one.
std::vector<DocumentPart> parts_of(const uint8_t* text, size_t size, unsigned stride)
{
    std::vector<DocumentPart> parts{{0, INT64_MAX}};
    unsigned seen = 0;
    for (size_t i = 0; i + 1 < size; ++i) {
        if (text[i] != '\n' || ++seen % stride != 0)
            continue;
        int64_t from = static_cast<int64_t>(i + 1);
        parts.back().to = from;
        parts.push_back(DocumentPart{from, INT64_MAX});
    }
    return parts;
}

std::string whole_check()
{
    captured.clear();
    set_stdout_lead_sink(nullptr);
    check_document(document_path.c_str());
    flush_report_output();
    return captured;
}

std::string check_in_parts(const std::vector<DocumentPart>& parts)
{
    captured.clear();
    set_stdout_lead_sink(capture_lead);
    PartTotals whole{};
    for (const DocumentPart& part : parts) {
        PartTotals totals;
        part_from = part.from;
        check_document_part(document_path.c_str(), part, lines_before_from_start, totals);
        flush_report_output();
        join_part_totals(document_path.c_str(), part, whole, totals);
    }
    set_stdout_lead_sink(nullptr);
    finish_document_in_parts(document_path.c_str(), whole, !captured.empty(), nullptr, 0);
    flush_report_output();
    return captured;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_LINES);
    document_path = fuzz_path("document.txt");
    set_stdout_sink(capture);
    // The shipped list, so that phrases reach across the parts' ends.
    reset_string_pool();
    std::string phrases = fuzz_phrase_list_path();
    set_pattern_file(phrases.c_str());
    set_phrase_messages_quiet(true);
    load_phrase_file();
    set_phrase_messages_quiet(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > MAX_LEN)
        return -1;
    uint8_t mode = data[0];
    unsigned stride = data[1] % 5 + 1;
    const uint8_t* text = data + 2;
    size -= 2;
    fuzz_write_file(document_path, text, size);
    reset_settings();
    settings.STRICT_WORDS = (mode >> 1) & 1;
    settings.ENCODING = ((mode >> 2) & 1) != 0 ? ENCODING_UTF8 : ENCODING_AUTO;
    settings.REPORTING_LEVEL = static_cast<int16_t>((mode >> 3) % 2 == 0 ? 0 : 5);
    static const Output* const OUTPUTS[] = {&OUTPUT_LINES, &OUTPUT_REPORT, &OUTPUT_JSON,
                                            &OUTPUT_LINES};
    run_output = OUTPUTS[(mode >> 4) & 3];

    std::string whole = whole_check();
    DocumentCheck whole_ended = document_check;
    std::string in_parts = check_in_parts(parts_of(text, size, stride));
    FUZZ_CHECK(in_parts == whole);
    FUZZ_CHECK(document_check.open_failed == whole_ended.open_failed);
    FUZZ_CHECK(document_check.read_failed == whole_ended.read_failed);
    return 0;
}
