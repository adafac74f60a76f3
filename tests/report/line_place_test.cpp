// The FILE:LINE:COLUMN of the line format, counted from the reader's buffer
// where it still holds the bytes and from the file where it no longer does:
// the places agree with the document's own lines either way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "report/output_fixture.h"
#include "report/problem_place.h"
#include "report/report_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// Standard output into a file for the length of one check.
std::string check_in_line_format(const TempDir& dir, const std::string& document)
{
    return stdout_while(dir.file("out.txt"), [&] { check_document(document.c_str()); });
}

// A document of one doubled word per line, each after a lead of blanks (with a
// non-word every 41 characters) of the given width, and the lines of -l output
// that it must give. empty_between puts an empty line after each.
struct PlacedLines {
    std::string document;
    std::vector<std::string> expected;
};

PlacedLines doubled_word_lines(const std::string& name, const std::vector<int>& widths,
                               bool empty_between)
{
    PlacedLines p;
    int line = 1;
    for (int width : widths) {
        std::string lead(static_cast<size_t>(width), ' ');
        for (size_t i = 40; i + 1 < lead.size(); i += 41)
            lead[i] = 'x';  // non-words between
        p.document += lead + "Fine words the the end.\n";
        size_t column = lead.size() + std::string("Fine words ").size() + 1;
        p.expected.push_back(name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                             ": warning: Doubled word: Delete one word [the the] (doubled-word)");
        ++line;
        if (empty_between) {
            p.document += "\n";
            ++line;
        }
    }
    return p;
}

std::vector<std::string> output_lines(const TempDir& dir, const PlacedLines& p)
{
    EXPECT_TRUE(dir.write("doc.txt", p.document));
    run_output = &OUTPUT_LINES;
    reset_settings();
    reset_string_pool();
    phrase_table.count = 0;
    rebuild_letter_index();
    std::string out = check_in_line_format(dir, dir.file("doc.txt"));
    run_output = &OUTPUT_SCREEN;
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(out.substr(from, at - from));
    return lines;
}

TEST(LinePlace, DoubledWordsStandWhereTheDocumentHasThem)
{
    // Lines from a few bytes to far more than the buffer and its history hold.
    TempDir dir;
    PlacedLines p = doubled_word_lines(
        dir.file("doc.txt"), {0, 3, 70, 2100, 1, 5000, 17, 4090, 4100, 9000, 0, 12}, true);
    EXPECT_EQ(output_lines(dir, p), p.expected);
}

TEST(LinePlace, LineEndsAreCountedAtEveryPlaceInABlockOfBytes)
{
    // Line ends are counted 64 bytes at a time: 64 lines of 65 bytes put an end
    // (and a problem) at every place in such a block; lines of every length from
    // 24 to 63 bytes follow them.
    TempDir dir;
    std::vector<int> widths(64, 41);  // 41 blanks and "Fine words the the end.\n"
    for (int width = 0; width < 40; ++width)
        widths.push_back(width);
    PlacedLines p = doubled_word_lines(dir.file("doc.txt"), widths, false);
    EXPECT_EQ(output_lines(dir, p), p.expected);
}

TEST(LinePlace, LongRunsOfLineEndsBetweenTwoProblemsAreCountedWhole)
{
    // Line ends are tallied sixteen bytes at a time, up to 255 in each byte of
    // the tally: runs of empty lines about that many blocks long, and runs
    // longer than the reader's buffer.
    for (int run : {4079, 4080, 4081, 4095, 4097, 8161, 70001}) {
        SCOPED_TRACE(run);
        TempDir dir;
        PlacedLines p = doubled_word_lines(dir.file("doc.txt"), {3, 5}, false);
        size_t first_end = p.document.find('\n');
        p.document.insert(first_end, static_cast<size_t>(run), '\n');
        std::string second = p.expected[1];
        size_t number = second.find(":2:");
        p.expected[1] =
            second.substr(0, number) + ":" + std::to_string(2 + run) + second.substr(number + 2);
        EXPECT_EQ(output_lines(dir, p), p.expected);
    }
}

class LineCount : public OutputFixture {};

TEST_F(LineCount, EveryLineEndOfALongRunOfThemIsCounted)
{
    // A run of nothing but line ends fills every byte of the tally they are
    // added up in: stretches of every length up to past two of its rounds,
    // from a few starting places.
    constexpr int64_t RUN = 8300;
    begin_check("doc.txt", std::string(RUN, '\n') + "End.\n");
    int64_t wrong = 0;
    for (int64_t from : {0, 1, 7}) {
        for (int64_t to = from; to <= RUN; ++to) {
            uint64_t lines = 0;
            bool counted = count_lines_between(from, to, lines);
            wrong += !counted || lines != static_cast<uint64_t>(to - from);
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
