// The outputs that programs read, checked by reading them back: the JSON lines
// parsed with every key and its type, the escapes of control characters and
// of bytes that are no UTF-8; the places of the problems that have no words;
// the escapes of GitHub's workflow commands; the SARIF log's required fields.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "report/machine_output.h"
#include "report/report_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Standard output into a file while `run` runs, with the given output.
template <typename Run>
std::string captured(const TempDir& dir, const Output* output, Run run)
{
    run_output = output;
    std::string out = stdout_while(dir.file("out.txt"), run);
    run_output = &OUTPUT_SCREEN;
    return out;
}

// No phrase list: only the built-in rules speak.
void plain_settings()
{
    reset_settings();
    reset_string_pool();
    phrase_table.count = 0;
    rebuild_letter_index();
}

std::vector<json> json_lines(const std::string& text)
{
    std::vector<json> objects;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        json parsed = json::parse(text.substr(from, at - from), nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << text.substr(from, at - from);
        objects.push_back(parsed);
    }
    EXPECT_EQ(from, text.size()) << "the output ends inside a line";
    return objects;
}

// The JSON objects of one document checked with --format=json.
std::vector<json> checked_as_json(const TempDir& dir, const std::string& document)
{
    EXPECT_TRUE(dir.write("doc.txt", document));
    std::string path = dir.file("doc.txt");
    return json_lines(captured(dir, &OUTPUT_JSON, [&] { check_document(path.c_str()); }));
}

const json* problem_of(const std::vector<json>& objects, const std::string& rule)
{
    for (const json& o : objects)
        if (o.value("type", "") == "problem" && o.value("rule", "") == rule)
            return &o;
    return nullptr;
}

TEST(JsonOutput, EveryKeyHasItsType)
{
    TempDir dir;
    plain_settings();
    std::vector<json> objects = checked_as_json(dir, "A line.\nThe the end (open.\n");
    ASSERT_EQ(objects.size(), 3u);  // the doubled word, the parenthesis, the summary
    const char* const numbers[] = {"line",     "column",     "char_column",
                                   "end_line", "end_column", "end_char_column",
                                   "offset",   "length",     "severity"};
    const char* const texts[] = {"type",        "file",       "rule",   "level",
                                 "description", "suggestion", "problem"};
    for (int i = 0; i < 2; ++i) {
        const json& p = objects[static_cast<size_t>(i)];
        EXPECT_EQ(p.size(), 17u) << p.dump();
        for (const char* key : numbers)
            EXPECT_TRUE(p.contains(key) && p[key].is_number_integer()) << key << " " << p.dump();
        for (const char* key : texts)
            EXPECT_TRUE(p.contains(key) && p[key].is_string()) << key << " " << p.dump();
        EXPECT_TRUE(p.contains("pattern") && p["pattern"].is_null()) << p.dump();
    }
    const json& doubled = objects[0];
    EXPECT_EQ(doubled["file"], dir.file("doc.txt"));
    EXPECT_EQ(doubled["rule"], "doubled-word");
    EXPECT_EQ(doubled["level"], "warning");
    EXPECT_EQ(doubled["severity"], 5);
    EXPECT_EQ(doubled["line"], 2);
    EXPECT_EQ(doubled["column"], 1);
    EXPECT_EQ(doubled["end_line"], 2);
    EXPECT_EQ(doubled["end_column"], 8);
    EXPECT_EQ(doubled["offset"], 8);
    EXPECT_EQ(doubled["length"], 7);
    EXPECT_EQ(doubled["problem"], "The the");
    EXPECT_EQ(objects[1]["problem"], "");  // a problem without words of its own

    const json& summary = objects[2];
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["file"], dir.file("doc.txt"));
    const char* const counts[] = {"problems_detected", "problems_reported",    "words",
                                  "sentences",         "active_voice_percent", "active_voice_limit",
                                  "style_score"};
    for (const char* key : counts)
        EXPECT_TRUE(summary.contains(key) && summary[key].is_number_integer()) << key;
    for (const char* key :
         {"syllables_per_word", "words_per_sentence", "reading_grade", "target_reader_level"})
        EXPECT_TRUE(summary.contains(key) && summary[key].is_number()) << key;
    EXPECT_TRUE(summary["style_band"].is_string());
    EXPECT_EQ(summary.size(), 14u) << summary.dump();
    EXPECT_EQ(summary["problems_reported"], 2);
    EXPECT_EQ(summary["words"], 6);
    EXPECT_EQ(summary["sentences"], 2);
}

// Every C0 control character and DEL is escaped, so each object stays on its
// line; a byte that is no part of valid UTF-8 becomes U+FFFD, valid UTF-8 stays.
TEST(JsonOutput, ControlCharactersAndInvalidUtf8AreEscaped)
{
    TempDir dir;
    std::string text;
    for (int c = 1; c < 0x20; ++c)
        text.push_back(static_cast<char>(c));
    text += "\x7f|\xff|\xc3|\xe2\x80|caf\xc3\xa9|\"\\";
    std::string expected =
        text.substr(0, 0x1f) + "\x7f|\xef\xbf\xbd|\xef\xbf\xbd|\xef\xbf\xbd" + "|caf\xc3\xa9|\"\\";
    plain_settings();
    ASSERT_TRUE(dir.write("doc.txt", "Words.\n"));
    std::string out = captured(dir, &OUTPUT_JSON, [&] {
        ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
        bool rule_switch = true;
        ProblemReport problem{RULE_PHRASE, 9, "", text.c_str(), text.c_str()};
        output_json_problem(problem, rule_switch);
        close_document();
    });
    ASSERT_FALSE(out.empty());
    for (size_t i = 0; i + 1 < out.size(); ++i)
        EXPECT_GE(static_cast<unsigned char>(out[i]), 0x20) << "raw control byte at " << i;
    std::vector<json> objects = json_lines(out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["description"].get<std::string>(), expected);
    EXPECT_EQ(objects[0]["suggestion"].get<std::string>(), expected);
    EXPECT_EQ(objects[0]["level"], "error");
    EXPECT_TRUE(objects[0]["line"].is_null());  // no words and no place: no line
}

struct PlaceCase {
    const char* name;
    std::string document;
    const char* rule;
    int line;
    int column;       // in bytes
    int char_column;  // in characters
    int length;
    bool utf8_punctuation;
};

// The problems without words stand where the fault is: the first "of" of the
// sentence, the first bracket left open (or closing one too many), the last
// quotation mark. Some places lie lines before the last problem's, one far
// enough to be counted from an anchor; a UTF-8 mark's place counts its bytes.
TEST(ProblemPlaces, ProblemsWithoutWordsStandAtTheirMark)
{
    std::string far;  // a sentence of 20,000 bytes, its first "of" at the start
    far = "The top of it";
    for (int i = 0; i < 1000; ++i)
        far += " and sixteen\n";
    far += " the the of all of bees of cats.\n";
    // 124,000 bytes of problems between an open parenthesis and a lone quotation
    // mark: the one counted back to, the other on from an anchor past it.
    std::string open_early = "A (first one.\n";
    for (int i = 0; i < 4000; ++i)
        open_early += "Words and words the the words.\n";
    open_early += "She said \"so.\n";
    const PlaceCase cases[] = {
        {"of-phrases on its line", "We spoke of a view of a hill of a valley of a town.\n",
         "of-phrases", 1, 10, 10, 2, false},
        {"of-phrases lines back",
         "Words here.\nThe top of the hill\nthe the of all\nof bees of cats.\n", "of-phrases", 2, 9,
         9, 2, false},
        {"of-phrases far back", far, "of-phrases", 1, 9, 9, 2, false},
        {"nested open", "One (two (three) four.\n", "unbalanced-parenthesis", 1, 5, 5, 1, false},
        {"closed then open", "(a) b (c (d) e.\n", "unbalanced-parenthesis", 1, 7, 7, 1, false},
        {"closing too many", "a) b (c) d) e.\n", "unbalanced-parenthesis", 1, 2, 2, 1, false},
        {"bracket", "Text.\nA [b [c] d.\n", "unbalanced-bracket", 2, 3, 3, 1, false},
        {"brace", "x } y { z { w.\n", "unbalanced-brace", 1, 7, 7, 1, false},
        {"last quotation mark", "She said \"hi\" and \"bye.\n", "unbalanced-quote", 1, 19, 19, 1,
         false},
        {"open far before the end", open_early, "unbalanced-parenthesis", 1, 3, 3, 1, false},
        {"quotation mark far after it", open_early, "unbalanced-quote", 4002, 10, 10, 1, false},
        {"UTF-8 mark",
         "Caf\xc3\xa9 \xe2\x80\x9chi\xe2\x80\x9d \xe2\x80\x9c"
         "bye.\n",
         "unbalanced-quote", 1, 16, 11, 3, true},
    };
    TempDir dir;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        plain_settings();
        settings.ENCODING = c.utf8_punctuation ? ENCODING_UTF8 : ENCODING_CP437;
        std::vector<json> objects = checked_as_json(dir, c.document);
        const json* p = problem_of(objects, c.rule);
        ASSERT_NE(p, nullptr) << json(objects).dump();
        EXPECT_EQ((*p)["line"], c.line);
        EXPECT_EQ((*p)["column"], c.column);
        EXPECT_EQ((*p)["char_column"], c.char_column);
        EXPECT_EQ((*p)["length"], c.length);
        EXPECT_EQ((*p)["end_line"], c.line);
        EXPECT_EQ((*p)["end_column"], c.column + c.length);
        // The offset names the very bytes.
        int64_t offset = (*p)["offset"];
        std::string at =
            c.document.substr(static_cast<size_t>(offset), static_cast<size_t>(c.length));
        if (std::string(c.rule) == "of-phrases")
            EXPECT_EQ(at, "of");
        else
            EXPECT_TRUE(at.find_first_of("()[]{}\"") != std::string::npos || at == "\xe2\x80\x9c")
                << at;
    }
    reset_settings();
}

// The places are the same whichever way the counting went: the lines format
// of the far case names the line the JSON does.
TEST(ProblemPlaces, LinesFormatNamesTheSamePlace)
{
    TempDir dir;
    plain_settings();
    std::string doc = "One line.\nThe view of the hill\nof the side of a\nvalley of stones.\n";
    ASSERT_TRUE(dir.write("doc.txt", doc));
    std::string path = dir.file("doc.txt");
    std::string lines = captured(dir, &OUTPUT_LINES, [&] { check_document(path.c_str()); });
    EXPECT_EQ(lines, path + ":2:10: warning: Too many prepositional phrases: Rewrite sentence "
                            "(of-phrases)\n");
}

TEST(GithubOutput, EscapesWhatTheWorkflowCommandsNeed)
{
    struct Case {
        const char* text;
        const char* as_message;
        const char* as_property;
    } cases[] = {
        {"plain text", "plain text", "plain text"},
        {"100%", "100%25", "100%25"},
        {"a\r\nb", "a%0D%0Ab", "a%0D%0Ab"},
        {"a: b, c", "a: b, c", "a%3A b%2C c"},
        {"%0A", "%250A", "%250A"},
        {"::error::", "::error::", "%3A%3Aerror%3A%3A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(github_escaped(c.text, false), c.as_message);
        EXPECT_EQ(github_escaped(c.text, true), c.as_property);
    }
}

TEST(GithubOutput, OneCommandPerProblemByLevel)
{
    TempDir dir;
    plain_settings();
    settings.REPORTING_LEVEL = 0;
    settings.PUNCTUATION_SEVERITY = 8;
    settings.WORD_USAGE_SEVERITY = 2;
    std::string name = "a,b:c%.txt";
    ASSERT_TRUE(dir.write(name, "The the end (open.\n"));
    std::string path = dir.file(name);
    std::string out = captured(dir, &OUTPUT_GITHUB, [&] { check_document(path.c_str()); });
    std::string file = github_escaped(path.c_str(), true);
    EXPECT_EQ(out, "::notice file=" + file +
                       ",line=1,col=1,endLine=1,endColumn=8,title=doubled-word::Doubled word: "
                       "Delete one word\n"
                       "::error file=" +
                       file +
                       ",line=1,col=13,endLine=1,endColumn=14,title=unbalanced-parenthesis::"
                       "Unbalanced parenthesis -- Too many '(': Delete '(' or add ')' as "
                       "required\n");
    reset_settings();
}

// The log of a run of three documents (one clean) holds what SARIF 2.1.0
// requires: version, runs, each run's tool.driver.name, and per result a
// message text, with ruleId and ruleIndex naming one of the driver's rules and
// a location in the document.
TEST(SarifOutput, TheLogHasTheRequiredFields)
{
    TempDir dir;
    plain_settings();
    ASSERT_TRUE(dir.write("one.txt", "The the end.\n"));
    ASSERT_TRUE(dir.write("clean.txt", "A plain line.\n"));
    ASSERT_TRUE(dir.write("two words.txt", "Fine.\nSo \"open (it.\n"));
    std::string out = captured(dir, &OUTPUT_SARIF, [&] {
        begin_run_output();
        for (const char* name : {"one.txt", "clean.txt", "two words.txt"})
            check_document(dir.file(name).c_str());
        end_run_output();
    });
    json log = json::parse(out, nullptr, false);
    ASSERT_FALSE(log.is_discarded()) << out;
    EXPECT_EQ(log["version"], "2.1.0");
    EXPECT_TRUE(log["$schema"].is_string());
    ASSERT_TRUE(log["runs"].is_array());
    ASSERT_EQ(log["runs"].size(), 1u);
    const json& run = log["runs"][0];
    const json& driver = run["tool"]["driver"];
    EXPECT_EQ(driver["name"], "tavrel");
    EXPECT_TRUE(driver["version"].is_string());
    ASSERT_TRUE(driver["rules"].is_array());
    EXPECT_EQ(driver["rules"].size(), static_cast<size_t>(RULE_COUNT));
    for (const json& rule : driver["rules"]) {
        EXPECT_TRUE(rule["id"].is_string());
        EXPECT_FALSE(rule["shortDescription"]["text"].get<std::string>().empty());
    }
    ASSERT_TRUE(run["results"].is_array());
    ASSERT_EQ(run["results"].size(), 3u);
    std::vector<std::string> uris;
    for (const json& result : run["results"]) {
        EXPECT_FALSE(result["message"]["text"].get<std::string>().empty());
        size_t index = result["ruleIndex"];
        ASSERT_LT(index, driver["rules"].size());
        EXPECT_EQ(result["ruleId"], driver["rules"][index]["id"]);
        EXPECT_EQ(result["level"], "warning");
        const json& location = result["locations"][0]["physicalLocation"];
        uris.push_back(location["artifactLocation"]["uri"]);
        const json& region = location["region"];
        EXPECT_GE(region["startLine"].get<int>(), 1);
        EXPECT_GE(region["startColumn"].get<int>(), 1);
        EXPECT_GE(region["endLine"].get<int>(), region["startLine"].get<int>());
        EXPECT_GT(region["endColumn"].get<int>(), region["startColumn"].get<int>());
    }
    EXPECT_EQ(uris[0], artifact_uri(dir.file("one.txt").c_str()));
    EXPECT_EQ(uris[1], artifact_uri(dir.file("two words.txt").c_str()));
    EXPECT_EQ(run["results"][1]["ruleId"], "unbalanced-parenthesis");
    EXPECT_EQ(run["results"][1]["locations"][0]["physicalLocation"]["region"]["startLine"], 2);
}

TEST(SarifOutput, ArtifactUrisArePercentEncoded)
{
    EXPECT_EQ(artifact_uri("docs/a-b_c.~1.txt"), "docs/a-b_c.~1.txt");
    EXPECT_EQ(artifact_uri("my notes#1%.txt"), "my%20notes%231%25.txt");
    EXPECT_EQ(artifact_uri("/srv/caf\xc3\xa9.txt"), "file:///srv/caf%C3%A9.txt");
}

}  // namespace
