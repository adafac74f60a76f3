// The HTML scanner's map: which bytes are prose, the character references, the
// comments and the block ends, on small documents and on the machine's own HTML.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "markup/markup_map.h"
#include "report/report_file.h"
#include "support/files.h"
#include "text/check_files.h"

namespace {

MarkupMap map_of(const std::string& html)
{
    MarkupMap map;
    find_html_markup(reinterpret_cast<const unsigned char*>(html.data()),
                     static_cast<int64_t>(html.size()), map);
    return map;
}

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The document as the map sees it: prose as itself (a reference as its
// character), every run of other bytes as one "_", and "#" where a block ends.
std::string render(const std::string& html)
{
    MarkupMap map = map_of(html);
    std::string out;
    std::size_t span = 0, reference = 0, block = 0;
    bool in_markup = false;
    for (int64_t at = 0; at < static_cast<int64_t>(html.size());) {
        while (block < map.block_ends.size() && map.block_ends[block] <= at) {
            out += '#';
            in_markup = false;
            ++block;
        }
        while (span < map.prose.size() && map.prose[span].end <= at)
            ++span;
        bool prose = span < map.prose.size() && map.prose[span].begin <= at;
        if (!prose) {
            if (!in_markup)
                out += '_';
            in_markup = true;
            ++at;
            continue;
        }
        in_markup = false;
        if (reference < map.references.size() && map.references[reference].begin == at) {
            out += utf8(map.references[reference].code);
            at = map.references[reference++].end;
            continue;
        }
        out += html[static_cast<std::size_t>(at++)];
    }
    return out;
}

TEST(HtmlMarkup, WhatIsProse)
{
    struct Case {
        const char* html;
        const char* seen;
    };
    const Case cases[] = {
        // Tags and attributes, a quoted ">" included, are markup; inline tags end no sentence.
        {"<p class=\"a>b\">Hi <b>there</b>.</p>", "#_Hi _there_.#_"},
        {"<a title='x > y' href=q.html>link</a> text", "_link_ text"},
        // Comments, an unclosed one to the end; the two empty forms.
        {"Text <!-- a > b --> more", "Text _ more"},
        {"a <!-- b", "a _"},
        {"x<!-->y<!--->z", "x_y_z"},
        // Declarations and processing instructions.
        {"<!DOCTYPE html><?xml version=\"1.0\"?>Hi", "_Hi"},
        // Raw text: a "<" inside is no tag; the end tag in any case, with a blank.
        {"<script>if (a<b) x();</script>Done", "_Done"},
        {"<STYLE>p > a {}</style >Done", "_Done"},
        {"<textarea><p>typed</p></textarea>After", "_After"},
        // Code: pre, code, kbd, samp, var; nested; in any case.
        {"<p>Run <code>a.b</code> now.</p>", "#_Run _ now.#_"},
        {"Press <kbd>Ctrl</kbd>, <samp>ok</samp>, <var>n</var>.", "Press _, _, _."},
        {"<pre><code>x.y</code> z.w</pre>After", "#_#_After"},
        {"<PRE>a.b</Pre>c", "#_#_c"},
        // A block's end closes inline code left open; a self-closed code opens none.
        {"<p><code>x.y</p><p>Words</p>", "#_#_#_Words#_"},
        {"A<code/>b", "A_b"},
        // An end tag with nothing open changes nothing.
        {"a</code>b", "a_b"},
        // A stray "<" is text; a tag left open runs to the end.
        {"a < b and a<3", "a < b and a<3"},
        {"Text <a href=\"x", "Text _"},
        // Table cells, items and headings each end a sentence.
        {"<table><tr><td>One</td><td>two</td></tr></table>", "#_#_#_One#_#_two#_#_#_"},
        {"<h1>Title</h1><ul><li>first<li>second</ul>", "#_Title#_#_#_first#_second#_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.html), c.seen) << c.html;
}

TEST(HtmlMarkup, CharacterReferences)
{
    struct Case {
        const char* html;
        const char* seen;
    };
    const Case cases[] = {
        {"caf&eacute; don&rsquo;t", "café don’t"},
        {"a&nbsp;b &amp; &lt;c&gt;", "a\u00A0b & <c>"},
        {"&#8217; &#x2014; &#X41; &#65", "’ — A A"},
        // Browsers read 0x80-0x9F as Windows-1252; invalid code points are U+FFFD.
        {"&#150; &#xD800; &#0; &#99999999;", "– \uFFFD \uFFFD \uFFFD"},
        // Names HTML does not know, and names without their ";", stay as they are.
        {"&bogus; &amp &; &#; &#x;", "&bogus; &amp &; &#; &#x;"},
        // Case matters in names.
        {"&AMP; &Amp;", "& &Amp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.html), c.seen) << c.html;
    // References in code or in attributes are no prose and are not recorded.
    std::string html = "<a title=\"&amp;\">x</a><code>&amp;</code>&amp;";
    MarkupMap map = map_of(html);
    ASSERT_EQ(map.references.size(), 1u);
    EXPECT_EQ(map.references[0].begin, static_cast<int64_t>(html.rfind('&')));
    EXPECT_EQ(map.references[0].end, static_cast<int64_t>(html.size()));
}

TEST(HtmlMarkup, CommentsAreListedWhole)
{
    std::string html = "a<!-- tavrel off -->b<pre><!--x--></pre><!-- open";
    MarkupMap map = map_of(html);
    ASSERT_EQ(map.comments.size(), 3u);
    EXPECT_EQ(html.substr(map.comments[0].begin, map.comments[0].end - map.comments[0].begin),
              "<!-- tavrel off -->");
    EXPECT_EQ(html.substr(map.comments[1].begin, map.comments[1].end - map.comments[1].begin),
              "<!--x-->");
    EXPECT_EQ(map.comments[2].end, static_cast<int64_t>(html.size()));
}

// Byte by byte, whether an independent reading calls it markup: from a "<" that
// begins a tag, a comment or a declaration to the next ">" (the end of a
// comment for a comment), and the whole of the elements named (by default
// script, style and pre) from their start tag to their end tag.
std::vector<bool> plainly_markup(const std::string& html,
                                 std::vector<const char*> elements = {"script", "style", "pre"})
{
    std::vector<bool> markup(html.size(), false);
    auto mark = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < html.size(); ++i)
            markup[i] = true;
    };
    std::string lower = html;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* element : elements) {
        std::string open = std::string("<") + element;
        std::string close = std::string("</") + element;
        for (std::size_t at = lower.find(open); at != std::string::npos;
             at = lower.find(open, at + 1)) {
            std::size_t end = lower.find(close, at);
            mark(at, end == std::string::npos ? html.size() : end);
        }
    }
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (at + 1 >= html.size())
            break;
        unsigned char next = static_cast<unsigned char>(html[at + 1]);
        if (html.compare(at, 4, "<!--") == 0) {
            std::size_t end = html.find("-->", at + 4);
            mark(at, end == std::string::npos ? html.size() : end + 3);
        } else if (std::isalpha(next) || next == '/' || next == '!' || next == '?') {
            std::size_t end = html.find('>', at);
            mark(at, end == std::string::npos ? html.size() : end + 1);
        }
    }
    return markup;
}

std::vector<std::string> machine_html_files()
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string extension = it->path().extension().string();
        if ((extension == ".html" || extension == ".htm") && it->is_regular_file(error))
            files.push_back(it->path().string());
    }
    return files;
}

TEST(HtmlMarkup, TheMachinesHtmlHasNoProseInsideMarkup)
{
    int files = 0;
    for (const std::string& path : machine_html_files()) {
        std::string html = file_bytes(path);
        std::vector<bool> markup = plainly_markup(html);
        MarkupMap map = map_of(html);
        int64_t last_end = 0;
        for (const ByteSpan& span : map.prose) {
            ASSERT_LE(last_end, span.begin) << path;
            ASSERT_LT(span.begin, span.end) << path;
            ASSERT_LE(span.end, static_cast<int64_t>(html.size())) << path;
            for (int64_t at = span.begin; at < span.end; ++at)
                ASSERT_FALSE(markup[static_cast<std::size_t>(at)])
                    << path << " at byte " << at << ": "
                    << html.substr(static_cast<std::size_t>(span.begin),
                                   static_cast<std::size_t>(span.end - span.begin));
            last_end = span.end;
        }
        ++files;
    }
    if (files == 0)
        GTEST_SKIP() << "no HTML files under /usr/share/doc";
    RecordProperty("files", files);
}

// The byte offset of each "FILE:LINE:COLUMN:" line of -l output.
std::vector<int64_t> problem_offsets(const std::string& html, const std::string& out)
{
    std::vector<int64_t> line_starts{0};
    for (std::size_t i = 0; i < html.size(); ++i)
        if (html[i] == '\n')
            line_starts.push_back(static_cast<int64_t>(i) + 1);
    static const std::regex line_form(R"(^.*?:(\d+):(\d+): .*$)");
    std::vector<int64_t> offsets;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, line_form))
            continue;
        std::size_t number = std::stoul(m[1]);
        if (number >= 1 && number <= line_starts.size())
            offsets.push_back(line_starts[number - 1] + static_cast<int64_t>(std::stoul(m[2])) - 1);
    }
    return offsets;
}

// The machine's HTML checked as HTML: no problem stands in a tag, a comment, or
// script, style, pre, code, kbd, samp or var, as the reading above finds them.
TEST(HtmlMarkup, NoProblemOfTheMachinesHtmlLiesInMarkup)
{
    std::vector<std::string> files = machine_html_files();
    if (files.size() < 5)
        GTEST_SKIP() << "fewer than five HTML files under /usr/share/doc";
    reset_check_state(true);
    run_output = &OUTPUT_LINES;
    std::size_t as_text = 0, as_html = 0, wrong = 0;
    for (const std::string& path : files) {
        std::string html = file_bytes(path);
        std::vector<bool> markup =
            plainly_markup(html, {"script", "style", "pre", "code", "kbd", "samp", "var"});
        for (int16_t kind : {MARKUP_SETTING_TEXT, MARKUP_SETTING_AUTO}) {
            settings.MARKUP = kind;
            testing::internal::CaptureStdout();
            check_document(path.c_str());
            flush_report_output();
            std::vector<int64_t> offsets =
                problem_offsets(html, testing::internal::GetCapturedStdout());
            (kind == MARKUP_SETTING_TEXT ? as_text : as_html) += offsets.size();
            if (kind == MARKUP_SETTING_TEXT)
                continue;
            for (int64_t at : offsets)
                if (at < static_cast<int64_t>(markup.size()) &&
                    markup[static_cast<std::size_t>(at)] && ++wrong <= 20)
                    ADD_FAILURE() << path << " byte " << at << ": "
                                  << html.substr(static_cast<std::size_t>(at), 40);
        }
    }
    run_output = &OUTPUT_SCREEN;
    reset_settings();
    EXPECT_EQ(wrong, 0u);
    EXPECT_LT(as_html, as_text);
    std::cout << files.size() << " HTML files: " << as_text << " problems as plain text, "
              << as_html << " as HTML\n";
}

}  // namespace
