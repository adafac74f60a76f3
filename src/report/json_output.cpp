// JSON Lines on standard output: an object for each problem, with its place,
// rule, severity and texts, and an object for each document's summary. The
// texts are written by nlohmann-json, whose replace mode turns each byte that
// is no part of valid UTF-8 into U+FFFD, so that every line parses.
#include <cmath>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "base/rounding.h"
#include "phrases/phrase_match.h"
#include "phrases/phrase_table.h"
#include "report/machine_output.h"
#include "report/problem_place.h"
#include "report/report_internal.h"
#include "text/document_reader.h"
#include "text/statistics.h"

namespace {

using json = nlohmann::ordered_json;

// A number of the summary as its text shows it, to one decimal.
double one_decimal(double value) { return round_half_away(value * 10.0) / 10.0; }

json place_value(bool known, int64_t value) { return known ? json(value) : json(nullptr); }

// The pattern of the phrase list's entry for a phrase problem, else null.
json phrase_pattern(const ProblemReport& problem)
{
    if (problem.rule != RULE_PHRASE || reported_phrase == nullptr)
        return nullptr;
    char pattern[256];
    size_t length = phrase_text(*reported_phrase, pattern, sizeof pattern);
    // The words are joined by blanks, with blanks after the last.
    while (length > 0 && pattern[length - 1] == ' ')
        --length;
    return std::string(pattern, length);
}

json problem_object(const ProblemReport& problem)
{
    ProblemPlace place = locate_current_problem(true);
    bool known = place.known;
    return json{
        {"type", "problem"},
        {"file", document_name()},
        {"line", place_value(known, static_cast<int64_t>(place.start.line))},
        {"column", place_value(known, place.start.column)},
        {"char_column", place_value(known, place.start.char_column)},
        {"end_line", place_value(known, static_cast<int64_t>(place.end.line))},
        {"end_column", place_value(known, place.end.column)},
        {"end_char_column", place_value(known, place.end.char_column)},
        {"offset", place_value(known, place.range.offset)},
        {"length", place_value(known, place.range.length)},
        {"rule", rule_name(problem.rule)},
        {"severity", problem.severity},
        {"level", level_name(level_of_severity(problem.severity))},
        {"description", problem.description},
        {"suggestion", problem.suggestion},
        {"problem", problem_words.count > 0
                        ? std::string(problem.text, problem_text_length(problem.text))
                        : std::string()},
        {"pattern", phrase_pattern(problem)},
    };
}

json summary_object()
{
    SummaryFigures f = summary_figures();
    return json{
        {"type", "summary"},
        {"file", document_name()},
        {"problems_detected", f.problems_detected},
        {"problems_reported", f.problems_reported},
        {"words", f.words},
        {"sentences", f.sentences},
        {"syllables_per_word", one_decimal(f.syllables_per_word)},
        {"words_per_sentence", one_decimal(f.words_per_sentence)},
        {"active_voice_percent", f.active_voice_percent},
        {"active_voice_limit", f.active_voice_limit},
        {"reading_grade", one_decimal(f.reading_grade)},
        {"target_reader_level", one_decimal(f.target_reader_level)},
        {"style_score", f.style_score},
        {"style_band", f.style_band},
    };
}

// The object as one line on standard output.
void write_json_line(const json& object)
{
    std::string line = object.dump(-1, ' ', false, json::error_handler_t::replace);
    line.push_back('\n');
    LinePart part{line.data(), line.size()};
    if (!stdout_parts(&part, 1))
        show_stdout_alert_once();
}

}  // namespace

bool output_json_problem(const ProblemReport& problem, bool&)
{
    try {
        write_json_line(problem_object(problem));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel: a problem could not be written as JSON: %s\n", e.what());
    }
    return true;
}

void output_json_summary()
{
    try {
        write_json_line(summary_object());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel: a summary could not be written as JSON: %s\n", e.what());
    }
}
