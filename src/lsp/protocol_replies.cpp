// Building the server's messages.
#include "lsp/protocol_replies.h"

#include <cmath>

#include "base/rounding.h"
#include "base/version.h"
#include "config/settings.h"
#include "lsp/exact_fixes.h"
#include "text/check_counters.h"
#include "text/statistics.h"

using nlohmann::json;

namespace {

json position_json(const OpenDocument& document, int64_t offset)
{
    TextPosition p = position_of_offset(document.text, document.lines, offset);
    return json{{"line", p.line}, {"character", p.character}};
}

json range_json(const OpenDocument& document, ProblemSpan range)
{
    return json{{"start", position_json(document, range.start)},
                {"end", position_json(document, range.end)}};
}

// The protocol's DiagnosticSeverity of a level: Error 1, Warning 2, Information 3.
int severity_of_level(Level level)
{
    switch (level) {
    case LEVEL_ERROR: return 1;
    case LEVEL_WARNING: return 2;
    default: return 3;
    }
}

// A string as JSON text; bytes that are no UTF-8 (a phrase file's own) become U+FFFD.
std::string json_string(const std::string& text)
{
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

void append_position(std::string& out, TextPosition p)
{
    out += "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.character) +
           "}";
}

// One diagnostic, as JSON text.
void append_diagnostic(std::string& out, const OpenDocument& document, const FoundProblem& problem,
                       PositionCursor& cursor)
{
    out += "{\"range\":{\"start\":";
    append_position(out, next_position(document.text, document.lines, cursor, problem.range.start));
    out += ",\"end\":";
    append_position(out, next_position(document.text, document.lines, cursor, problem.range.end));
    out +=
        "},\"severity\":" + std::to_string(severity_of_level(level_of_severity(problem.severity)));
    out += ",\"code\":\"";
    out += rule_name(problem.rule);
    out += "\",\"source\":\"tavrel\",\"message\":";
    out += json_string(problem.description + ": " + problem.suggestion);
    out += '}';
}

// The same diagnostic as a value, for the code actions that name it.
json diagnostic_json(const OpenDocument& document, const FoundProblem& problem)
{
    std::string text;
    PositionCursor cursor;
    append_diagnostic(text, document, problem, cursor);
    return json::parse(text, nullptr, false);
}

json fix_action(const OpenDocument& document, const FoundProblem& problem, const TextFix& fix)
{
    json edit{{"range", range_json(document, fix.range)}, {"newText", fix.replacement}};
    return json{{"title", fix.title},
                {"kind", "quickfix"},
                {"isPreferred", true},
                {"diagnostics", json::array({diagnostic_json(document, problem)})},
                {"edit", {{"changes", {{document.uri, json::array({edit})}}}}}};
}

json ignore_action(const OpenDocument& document, const FoundProblem& problem)
{
    std::string title = std::string("Ignore ") + rule_name(problem.rule) + " in this document";
    return json{{"title", title},
                {"kind", "quickfix"},
                {"diagnostics", json::array({diagnostic_json(document, problem)})},
                {"command",
                 {{"title", title},
                  {"command", COMMAND_IGNORE},
                  {"arguments", json::array({document.uri, rule_name(problem.rule)})}}}};
}

// A figure as the summary shows it, to one decimal place.
double tenths(float x) { return round_half_away(static_cast<double>(x) * 10.0) / 10.0; }

// The summary's lines, gathered as write_summary writes them.
std::string summary_text;

bool append_summary(const char* text)
{
    summary_text += text;
    return true;
}

}  // namespace

json result_message(const json& id, json result)
{
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json error_message(const json& id, int code, const std::string& text)
{
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}};
}

json notification_message(const char* method, json params)
{
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

json initialize_result()
{
    json sync{{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}};
    json capabilities{
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", sync},
        {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
        {"executeCommandProvider", {{"commands", json::array({COMMAND_SUMMARY, COMMAND_IGNORE})}}},
    };
    return json{{"capabilities", capabilities},
                {"serverInfo", {{"name", "tavrel"}, {"version", PROGRAM_VERSION}}}};
}

std::string diagnostics_notification(const OpenDocument& document)
{
    // Written as text, not built as a tree of JSON values first: a long document
    // has thousands of diagnostics, and the tree's allocations would cost more
    // than the check. The strings go through the library's escaping.
    std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\","
                       "\"params\":{\"uri\":";
    body += json_string(document.uri);
    body += ",\"version\":" + std::to_string(document.version) + ",\"diagnostics\":[";
    PositionCursor cursor;
    for (std::size_t i = 0; i < document.found.size(); ++i) {
        if (i > 0)
            body += ',';
        append_diagnostic(body, document, document.found[i], cursor);
    }
    body += "]}}";
    return body;
}

json code_actions(const OpenDocument& document, ProblemSpan bytes)
{
    json actions = json::array();
    bool ignore_offered[RULE_COUNT] = {};
    for (const FoundProblem& problem : document.found) {
        if (problem.range.start > bytes.end || problem.range.end < bytes.start)
            continue;
        if (std::optional<TextFix> fix = exact_fix(problem, document.text))
            actions.push_back(fix_action(document, problem, *fix));
        if (!ignore_offered[problem.rule]) {
            ignore_offered[problem.rule] = true;
            actions.push_back(ignore_action(document, problem));
        }
    }
    return actions;
}

json summary_result()
{
    summary_text.clear();
    (void)write_summary(append_summary, "\n", '*');
    const CheckCounters& c = counters;
    int score = style_score();
    return json{
        {"text", summary_text},
        {"words", c.words},
        {"sentences", c.sentences},
        {"syllables", c.syllables},
        {"complexWords", c.complex_words},
        {"passiveSentences", c.passive_sentences},
        {"activeVoicePercent", active_share(c.sentences)},
        {"readingGrade", tenths(reading_grade(c.words, c.sentences, c.complex_words))},
        {"targetReaderLevel", tenths(target_reader_level())},
        {"problemsDetected", c.problems_detected},
        {"problemsReported", c.problems_reported},
        {"score", score},
        {"band", score_band(score)},
    };
}
