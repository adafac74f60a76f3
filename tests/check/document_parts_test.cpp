// The plan of a large document's parts: stretches that follow each other from
// line starts to the end, none below the smallest size, in rounds of one part
// a worker that shrink towards the end, and within the most parts there may be.
#include <gtest/gtest.h>

#include <string>

#include "check/document_parts.h"
#include "support/temp_dir.h"

namespace {

struct PlanCase {
    const char* name;
    int64_t length;   // bytes of the document
    int line_length;  // bytes a line, its line end included
    int workers;
    int64_t min_bytes;
    bool shrinks;  // the first parts are well above the smallest size
};

std::string lines_of(int64_t length, int line_length)
{
    std::string text(static_cast<size_t>(length), 'a');
    for (int64_t at = line_length - 1; at < length; at += line_length)
        text[static_cast<size_t>(at)] = '\n';
    return text;
}

TEST(DocumentParts, PartsShrinkTowardsTheEndFromLineStartsAndKeepTheirBounds)
{
    static const PlanCase CASES[] = {
        {"fifteen workers, 8 MB", 8 << 20, 80, 15, 64 << 10, true},
        {"two workers", 4 << 20, 61, 2, 64 << 10, true},
        {"many workers, few bytes each", 1 << 20, 40, 64, 1, false},
        {"more parts than there may be", 4 << 20, 50, 200, 1, false},
        {"lines longer than the parts", 1 << 20, 300000, 4, 4096, false},
    };
    TempDir dir;
    for (const PlanCase& c : CASES) {
        SCOPED_TRACE(c.name);
        std::string text = lines_of(c.length, c.line_length);
        std::string path = dir.add("plan.txt", text);
        DocumentPart parts[DOCUMENT_PARTS_MAX];
        int count = plan_document_parts(path.c_str(), c.length, c.workers, c.min_bytes, parts);
        ASSERT_GE(count, 2);
        ASSERT_LE(count, DOCUMENT_PARTS_MAX);
        EXPECT_EQ(parts[0].from, 0);
        EXPECT_EQ(parts[count - 1].to, INT64_MAX);
        for (int k = 1; k < count; ++k) {
            EXPECT_EQ(parts[k - 1].to, parts[k].from);
            EXPECT_EQ(text[static_cast<size_t>(parts[k].from - 1)], '\n');
            EXPECT_GE(parts[k].from - parts[k - 1].from, c.min_bytes);
        }
        EXPECT_GE(c.length - parts[count - 1].from, c.min_bytes);
        // A later round's parts are no larger than an earlier round's (give
        // or take the line that ends a part).
        for (int k = c.workers; k + 1 < count; ++k)
            EXPECT_LE(parts[k].to - parts[k].from,
                      parts[k - c.workers].to - parts[k - c.workers].from + c.line_length);
        // The parts that end the document are smaller than the first ones.
        if (c.shrinks) {
            EXPECT_GT(count, 2 * c.workers);
            EXPECT_LT(2 * (parts[count - 2].to - parts[count - 2].from), parts[0].to);
        }
    }
}

TEST(DocumentParts, DocumentIsCheckedWholeWhenPartsWouldNotPay)
{
    TempDir dir;
    std::string path = dir.add("small.txt", lines_of(100000, 70));
    DocumentPart parts[DOCUMENT_PARTS_MAX];
    // Shorter than two parts, one worker, no part size, a document that cannot be read.
    EXPECT_EQ(plan_document_parts(path.c_str(), 100000, 8, 60000, parts), 1);
    EXPECT_EQ(plan_document_parts(path.c_str(), 100000, 1, 1000, parts), 1);
    EXPECT_EQ(plan_document_parts(path.c_str(), 100000, 8, 0, parts), 1);
    EXPECT_EQ(plan_document_parts(dir.file("missing.txt").c_str(), 100000, 8, 1000, parts), 1);
    EXPECT_EQ(parts[0].from, 0);
    EXPECT_EQ(parts[0].to, INT64_MAX);
    // One line without an end: nowhere to cut.
    std::string one_line = dir.add("one-line.txt", std::string(100000, 'a'));
    EXPECT_EQ(plan_document_parts(one_line.c_str(), 100000, 8, 1000, parts), 1);
}

}  // namespace
