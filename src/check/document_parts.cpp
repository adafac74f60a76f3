// A large plain-text document checked in parts. A part begins just after a
// sentence that leaves no state behind: the rules that look at a word and the
// one after it are done with it in the part before (which reads on into the
// next part, as the phrase matcher and the word rules read ahead), the "of"
// count starts again at every sentence end, and the statistics carry only
// the be-verb flag across one, which the part boundary requires clear. What
// does carry over is summed (the counters) or joined (the bracket tallies,
// whose places depend on the order), and the lines before a part are counted
// by whoever checks it, so that its places are those of the whole document.
#include "check/document_parts.h"

#include <unistd.h>

#include <cstring>

#include "base/files.h"
#include "check/check_driver.h"
#include "check/check_steps.h"
#include "report/problem_place.h"
#include "report/report_file.h"
#include "text/document_reader.h"
#include "text/statistics.h"

namespace {

// The first offset after `at` that follows a line end in the file, or -1 when
// there is none before its end (or it cannot be read).
int64_t next_line_start(int fd, int64_t at)
{
    // Lines are short: a small read first, larger ones for a long line.
    static char chunk[65536];
    for (size_t want = 4096;; want = sizeof chunk) {
        ssize_t n = pread(fd, chunk, want, at);
        if (n <= 0)
            return -1;
        if (const void* end = std::memchr(chunk, '\n', static_cast<size_t>(n)))
            return at + (static_cast<const char*>(end) - chunk) + 1;
        at += n;
    }
}

// Where a part whose stretch begins at `from` begins: just after the first
// sentence end from there on that leaves no be-verb pending for the next
// sentence; INT64_MAX when there is none (the part before then reads on to
// the document's end). Reads the open document from a fresh start; the check
// resets everything it touched.
int64_t part_start(int64_t from)
{
    if (from <= 0 || from == INT64_MAX)
        return from;
    reset_reader_state();
    reset_statistics_state();
    set_first_read_hook(update_word_statistics);
    read_part(from, INT64_MAX);
    Token word;
    while (read_token(word))
        if (word.sentence_end && !be_verb_flag)
            return tell_position();
    return INT64_MAX;
}

void add_counters(CheckCounters& to, const CheckCounters& from)
{
    to.words += from.words;
    to.sentences += from.sentences;
    to.syllables += from.syllables;
    to.complex_words += from.complex_words;
    to.passive_sentences += from.passive_sentences;
    to.small_words += from.small_words;
    to.suffix_words += from.suffix_words;
    to.problems_detected += from.problems_detected;
    to.problems_reported += from.problems_reported;
    for (int level = 0; level < 3; ++level)
        to.reported_at_level[level] += from.reported_at_level[level];
}

// The tallies of whole with those of the part read again on top of them, for
// a part whose own tallies did not keep a place that the joining needs.
void tally_part_again(const char* path, const DocumentPart& part, Tallies& whole)
{
    if (open_document(path))
        return;
    int64_t end = part_start(part.to);
    int64_t begin = part_start(part.from);
    reset_reader_state();
    set_first_read_hook(nullptr);
    set_document_tallies(whole);
    if (begin < end) {
        read_part(begin, end);
        Token word;
        while (read_token(word) && word.start < end) {
        }
    }
    whole = document_tallies();
    close_document();
}

}  // namespace

int plan_document_parts(const char* path, int64_t length, int workers, int64_t min_bytes,
                        DocumentPart* parts)
{
    parts[0] = DocumentPart{0, INT64_MAX};
    if (workers < 2 || min_bytes <= 0 || length < 2 * min_bytes)
        return 1;
    // The smallest part: min_bytes, or more for a document that would need
    // more than half the most parts there may be.
    int64_t least = (2 * length + DOCUMENT_PARTS_MAX - 1) / DOCUMENT_PARTS_MAX;
    if (least < min_bytes)
        least = min_bytes;
    int fd = open_regular_file(path);
    if (fd < 0)
        return 1;
    // The parts come in rounds of one a worker, each round's parts holding
    // half of what is left: the parts shrink towards the end, so that the
    // workers, taking them as they come free, end close together.
    int planned = 1;
    int64_t at = 0;  // where the last part planned begins
    int64_t round_part = 0;
    for (int in_round = workers; planned < DOCUMENT_PARTS_MAX; ++in_round) {
        if (in_round == workers) {
            round_part = (length - at) / (2 * static_cast<int64_t>(workers));
            if (round_part < least)
                round_part = least;
            in_round = 0;
        }
        int64_t cut = at + round_part;
        // What would be left after the cut stays with the last part.
        if (length - cut < least)
            break;
        int64_t from = next_line_start(fd, cut);
        if (from < 0 || from >= length)
            break;
        parts[planned - 1].to = from;
        parts[planned++] = DocumentPart{from, INT64_MAX};
        at = from;
    }
    close(fd);
    return planned;
}

void check_document_part(const char* path, const DocumentPart& part, LinesBeforePart lines_before,
                         PartTotals& totals)
{
    document_check = DocumentCheck{};
    totals = PartTotals{};
    if (open_document(path)) {
        totals.open_failed = true;
        return;
    }
    int64_t length = document_length();
    int64_t end = part_start(part.to);
    int64_t begin = part_start(part.from);
    reset_document_check();
    uint64_t lines = 0;
    if (part.from > 0 && lines_before(lines))
        start_lines_at(part.from, lines + 1);
    // A part whose stretch holds no place to begin has nothing to check.
    if (begin < end) {
        read_part(begin, end);
        totals.stopped = check_words(length, end);
    }
    totals.read_failed = document_read_error();
    totals.counters = counters;
    totals.tallies = document_tallies();
    close_document();
}

void join_part_totals(const char* path, const DocumentPart& part, PartTotals& whole,
                      const PartTotals& next)
{
    if (whole.stopped || whole.read_failed || whole.open_failed)
        return;
    add_counters(whole.counters, next.counters);
    if (!join_tallies(whole.tallies, next.tallies))
        tally_part_again(path, part, whole.tallies);
    whole.stopped = next.stopped;
    whole.open_failed = next.open_failed;
    whole.read_failed = next.read_failed;
}

void finish_document_in_parts(const char* path, const PartTotals& whole, bool wrote,
                              const LineStart* starts, int count)
{
    document_check = DocumentCheck{};
    if (whole.open_failed || open_document(path)) {
        tell_open_failure(path);
        return;
    }
    int64_t length = document_length();
    reset_document_check();
    // The header of the report leads the first part's output that has any.
    report_state.stdout_header_pending = !wrote;
    for (int k = 0; k < count; ++k)
        add_line_start(starts[k].offset, starts[k].line);
    counters = whole.counters;
    set_document_tallies(whole.tallies);
    // Where the reading of the whole check ends.
    seek_position(length);
    finish_check(length, whole.stopped, whole.read_failed);
}
