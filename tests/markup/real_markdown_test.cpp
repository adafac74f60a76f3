// The machine's own Markdown documents, checked as Markdown: no problem lies in
// code, a code span, a URL, a tag or the front matter, as a classifier of its
// own (by lines, knowing nothing of the parser) finds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "report/report_file.h"
#include "text/check_files.h"

namespace {

struct Columns {
    size_t first;  // from 1
    size_t last;
};

// The stretches of each line (by its number, from 1) that are markup.
using Classified = std::vector<std::vector<Columns>>;

// A fence line: three or more backticks or tildes after blanks and quote marks.
bool fence_of(const std::string& line, std::string& fence)
{
    size_t i = line.find_first_not_of(" >");
    if (i == std::string::npos || (line[i] != '`' && line[i] != '~'))
        return false;
    size_t n = line.find_first_not_of(line[i], i);
    n = (n == std::string::npos ? line.size() : n) - i;
    if (n < 3)
        return false;
    fence = std::string(n, line[i]);
    return true;
}

// The matches of pattern, but those after a backslash (an escaped "<" is text).
void add_matches(const std::string& line, const std::regex& pattern, std::vector<Columns>& out)
{
    for (std::sregex_iterator m(line.begin(), line.end(), pattern), end; m != end; ++m) {
        size_t first = static_cast<size_t>(m->position()) + 1;
        if (first > 1 && line[first - 2] == '\\')
            continue;
        out.push_back({first, first + static_cast<size_t>(m->length()) - 1});
    }
}

// Code spans: a run of backticks up to the next run of the same length.
void add_code_spans(const std::string& line, std::vector<Columns>& out)
{
    for (size_t i = 0; (i = line.find('`', i)) != std::string::npos;) {
        size_t run_end = line.find_first_not_of('`', i);
        if (run_end == std::string::npos)
            return;
        std::string run(run_end - i, '`');
        size_t close = run_end;
        for (;;) {
            close = line.find(run, close);
            if (close == std::string::npos ||
                line.find_first_not_of('`', close) == close + run.size() ||
                close + run.size() == line.size())
                break;
            close = line.find_first_not_of('`', close);
        }
        if (close == std::string::npos) {
            i = run_end;
            continue;
        }
        out.push_back({i + 1, close + run.size()});
        i = close + run.size();
    }
}

Classified classify(const std::string& text)
{
    static const std::regex tag(R"(<[/!]?[A-Za-z][^<>]*>)");
    static const std::regex url(R"((https?://|www\.)[^\s)>\]]+)");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    Classified markup(lines.size() + 2);
    std::string open_fence;
    size_t front_end = 0;
    if (!lines.empty() && (lines[0].rfind("---", 0) == 0 || lines[0].rfind("+++", 0) == 0)) {
        for (size_t i = 1; i < lines.size() && front_end == 0; ++i)
            if (lines[i].rfind(lines[0].substr(0, 3), 0) == 0 || lines[i].rfind("...", 0) == 0)
                front_end = i + 1;
    }
    for (size_t n = 1; n <= lines.size(); ++n) {
        const std::string& line = lines[n - 1];
        std::vector<Columns>& out = markup[n];
        std::string fence;
        bool is_fence = fence_of(line, fence);
        if (n <= front_end || !open_fence.empty() || is_fence) {
            out.push_back({1, line.size() + 1});
            if (is_fence && open_fence.empty() && n > front_end)
                open_fence = fence;
            else if (is_fence && fence[0] == open_fence[0] && fence.size() >= open_fence.size())
                open_fence.clear();
            continue;
        }
        add_code_spans(line, out);
        add_matches(line, tag, out);
        add_matches(line, url, out);
    }
    return markup;
}

std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Position {
    size_t line;
    size_t column;
    std::string text;
};

std::vector<Position> positions_of(const std::string& out)
{
    static const std::regex line_form(R"(^.*?:(\d+):(\d+): .*$)");
    std::vector<Position> positions;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, line_form))
            positions.push_back({std::stoul(m[1]), std::stoul(m[2]), line});
    }
    return positions;
}

class RealMarkdown : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_check_state(true);
        run_output = &OUTPUT_LINES;
    }
    void TearDown() override
    {
        run_output = &OUTPUT_SCREEN;
        reset_settings();
    }

    std::vector<Position> check(const std::string& path, int16_t markup)
    {
        settings.MARKUP = markup;
        testing::internal::CaptureStdout();
        check_document(path.c_str());
        flush_report_output();
        return positions_of(testing::internal::GetCapturedStdout());
    }
};

TEST_F(RealMarkdown, NoProblemLiesInCodeUrlsTagsOrFrontMatter)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             "/usr/share/doc", std::filesystem::directory_options::skip_permission_denied, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->is_regular_file(error) && it->path().extension() == ".md")
            files.push_back(it->path().string());
    }
    if (files.size() < 5)
        GTEST_SKIP() << "fewer than five Markdown files under /usr/share/doc";
    size_t as_text = 0;
    size_t as_markdown = 0;
    size_t wrong = 0;
    for (const std::string& path : files) {
        as_text += check(path, MARKUP_SETTING_TEXT).size();
        std::vector<Position> found = check(path, MARKUP_SETTING_AUTO);
        as_markdown += found.size();
        Classified markup = classify(file_text(path));
        for (const Position& p : found) {
            if (p.line >= markup.size())
                continue;
            for (const Columns& c : markup[p.line]) {
                if (p.column >= c.first && p.column <= c.last) {
                    if (++wrong <= 20)
                        ADD_FAILURE() << "in markup: " << p.text;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_LT(as_markdown, as_text);
    std::cout << files.size() << " Markdown files: " << as_text << " problems as plain text, "
              << as_markdown << " as Markdown\n";
}

}  // namespace
