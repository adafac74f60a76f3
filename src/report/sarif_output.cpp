// One SARIF 2.1.0 log for the whole run, for code-scanning upload: the head
// with the tool and its rules before the first document, one result per
// problem as each document is checked, the tail after the last. The columns
// are counted in characters (columnKind unicodeCodePoints).
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>

#include "base/version.h"
#include "report/machine_output.h"
#include "report/problem_place.h"
#include "report/report_internal.h"
#include "text/document_reader.h"

namespace {

using json = nlohmann::ordered_json;

// What each rule finds, in the order of RuleId.
constexpr const char* RULE_SUMMARIES[RULE_COUNT] = {
    "A phrase of the phrase list: wordy, trite, misused or jargon",
    "The same word twice in a row",
    "A sentence that begins with a small letter",
    "\"i.e.\" or \"e.g.\" written in another form",
    "A punctuation mark without the space after it, or with one before it",
    "A full stop or comma outside the closing quotation mark",
    "A colon or semicolon inside the closing quotation mark",
    "A British spelling (-ise) where American spelling is preferred",
    "An American spelling (-ize) where British spelling is preferred",
    "A sentence that ends in a preposition",
    "A sentence with more prepositional phrases (\"of\") than the limit",
    "More opening than closing parentheses, or the other way round",
    "More opening than closing square brackets, or the other way round",
    "More opening than closing braces, or the other way round",
    "An odd number of double quotation marks",
};

// Whether a result has been written in this process: the ones after it are
// preceded by a comma.
bool sarif_result_written = false;

json tool_object()
{
    json rules = json::array();
    for (int r = 0; r < RULE_COUNT; ++r) {
        RuleId rule = static_cast<RuleId>(r);
        rules.push_back(
            json{{"id", rule_name(rule)}, {"shortDescription", json{{"text", RULE_SUMMARIES[r]}}}});
    }
    return json{
        {"driver", json{{"name", "tavrel"}, {"version", PROGRAM_VERSION}, {"rules", rules}}}};
}

json result_object(const ProblemReport& problem)
{
    ProblemPlace place = locate_current_problem(true);
    std::string message = problem.description;
    message += ": ";
    message += problem.suggestion;
    json physical{{"artifactLocation", json{{"uri", artifact_uri(document_name())}}}};
    if (place.known)
        physical["region"] = json{{"startLine", place.start.line},
                                  {"startColumn", place.start.char_column},
                                  {"endLine", place.end.line},
                                  {"endColumn", place.end.char_column}};
    return json{{"ruleId", rule_name(problem.rule)},
                {"ruleIndex", static_cast<int>(problem.rule)},
                {"level", level_name(level_of_severity(problem.severity))},
                {"message", json{{"text", message}}},
                {"locations", json::array({json{{"physicalLocation", physical}}})}};
}

void write_text(const std::string& text)
{
    LinePart part{text.data(), text.size()};
    if (!stdout_parts(&part, 1))
        show_stdout_alert_once();
}

std::string dumped(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string artifact_uri(const char* path)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = path[0] == '/' ? "file://" : "";
    for (const char* p = path; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (kept) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(HEX[c >> 4]);
            uri.push_back(HEX[c & 15]);
        }
    }
    return uri;
}

void begin_sarif_run()
{
    sarif_result_written = false;
    try {
        write_text("{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\","
                   "\"version\":\"2.1.0\",\"runs\":[{\"tool\":" +
                   dumped(tool_object()) + ",\"columnKind\":\"unicodeCodePoints\",\"results\":[\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel: the SARIF log could not be begun: %s\n", e.what());
    }
}

bool output_sarif_problem(const ProblemReport& problem, bool&)
{
    try {
        std::string text = sarif_result_written ? "," : "";
        text += dumped(result_object(problem));
        text.push_back('\n');
        write_text(text);
        sarif_result_written = true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel: a problem could not be written as SARIF: %s\n", e.what());
    }
    return true;
}

void end_sarif_run() { write_text("]}]}\n"); }

void begin_sarif_part(bool after_output) { sarif_result_written = after_output; }

bool sarif_part_wrote() { return sarif_result_written; }
