// Building the server's messages.
#include "lsp/protocol_replies.h"

#include <cmath>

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

json range_json(const OpenDocument& document, ByteRange range)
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

json diagnostic_json(const OpenDocument& document, const FoundProblem& problem)
{
    return json{{"range", range_json(document, problem.range)},
                {"severity", severity_of_level(level_of_severity(problem.severity))},
                {"code", rule_name(problem.rule)},
                {"source", "tavrel"},
                {"message", problem.description + ": " + problem.suggestion}};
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
double tenths(float x) { return std::round(static_cast<double>(x) * 10.0) / 10.0; }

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

json diagnostics_params(const OpenDocument& document)
{
    json list = json::array();
    for (const FoundProblem& problem : document.found)
        list.push_back(diagnostic_json(document, problem));
    return json{{"uri", document.uri}, {"version", document.version}, {"diagnostics", list}};
}

json code_actions(const OpenDocument& document, ByteRange bytes)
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
