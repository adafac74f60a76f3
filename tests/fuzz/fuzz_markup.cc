// Fuzz target: any bytes as a Markdown document. Its prose must keep the
// document's length and every line end in its place and add none; each byte
// is the document's own, a blank, or part of a character reference's reading;
// the map and the sentence breaks are in order and inside the document; and
// the check of the prose keeps the counters' invariants.
#include <cstring>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "markup/markup_source.h"
#include "report/report_file.h"
#include "text/check_counters.h"

namespace {

constexpr size_t MAX_LEN = 65536;

bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

// The stretch of the reference that holds offset i, or of none.
bool in_reference(const MarkupMap& map, int64_t i)
{
    for (const CharacterReference& r : map.references)
        if (i >= r.begin && i < r.end + 256)  // a reading moves the rest of its word up
            return true;
    return false;
}

void check_spans_in_order(const std::vector<ByteSpan>& spans, int64_t length)
{
    int64_t at = 0;
    for (const ByteSpan& s : spans) {
        FUZZ_CHECK(s.begin >= at && s.begin < s.end && s.end <= length);
        at = s.end;
    }
}

void check_rising(const std::vector<int64_t>& offsets, int64_t length)
{
    for (size_t i = 0; i < offsets.size(); ++i) {
        FUZZ_CHECK(offsets[i] >= 0 && offsets[i] <= length);
        FUZZ_CHECK(i == 0 || offsets[i] > offsets[i - 1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet_stdout();
    fuzz_start_program(&OUTPUT_REPORT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_LEN)
        return -1;
    int64_t length = static_cast<int64_t>(size);
    std::vector<unsigned char> prose(data, data + size);
    MarkupMap map;
    std::vector<int64_t> breaks;
    std::vector<int64_t> hidden;
    make_prose(MARKUP_MARKDOWN, prose.data(), length, map, breaks, hidden);

    check_spans_in_order(map.prose, length);
    check_spans_in_order(map.comments, length);
    check_rising(breaks, length);
    check_rising(hidden, length);
    for (int64_t b : breaks)
        FUZZ_CHECK(b > 0 && prose[static_cast<size_t>(b - 1)] != ' ');
    for (size_t i = 0; i < size; ++i) {
        FUZZ_CHECK(is_line_end(data[i]) == is_line_end(prose[i]));
        FUZZ_CHECK(prose[i] == data[i] || prose[i] == ' ' ||
                   in_reference(map, static_cast<int64_t>(i)));
    }

    reset_settings();
    settings.ENCODING = size > 0 && (data[0] & 1) != 0 ? ENCODING_UTF8 : ENCODING_CP437;
    check_document_text("fuzz.md", data, length, MARKUP_MARKDOWN);
    flush_report_output();
    FUZZ_CHECK(counters.problems_reported <= counters.problems_detected);
    FUZZ_CHECK(counters.sentences <= counters.words);
    FUZZ_CHECK(counters.passive_sentences <= counters.sentences);
    return 0;
}
