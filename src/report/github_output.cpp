// GitHub Actions workflow commands, one per problem: the runner shows each as
// an annotation of its file and line, an error, a warning or a notice by the
// problem's level.
#include <cstdio>
#include <exception>

#include "report/machine_output.h"
#include "report/problem_place.h"
#include "report/report_internal.h"
#include "text/document_reader.h"

namespace {

// The command's word for a level.
const char* command_of(Level level)
{
    switch (level) {
    case LEVEL_NOTE: return "notice";
    case LEVEL_ERROR: return "error";
    default: return "warning";
    }
}

void write_github_problem(const ProblemReport& problem)
{
    ProblemPlace place = locate_current_problem(true);
    std::string line = "::";
    line += command_of(level_of_severity(problem.severity));
    line += " file=";
    line += github_escaped(document_name(), true);
    if (place.known) {
        line += ",line=" + std::to_string(place.start.line);
        line += ",col=" + std::to_string(place.start.char_column);
        line += ",endLine=" + std::to_string(place.end.line);
        line += ",endColumn=" + std::to_string(place.end.char_column);
    }
    line += ",title=";
    line += github_escaped(rule_name(problem.rule), true);
    line += "::";
    std::string message = problem.description;
    message += ": ";
    message += problem.suggestion;
    line += github_escaped(message.c_str(), false);
    line.push_back('\n');
    LinePart part{line.data(), line.size()};
    if (!stdout_parts(&part, 1))
        show_stdout_alert_once();
}

}  // namespace

std::string github_escaped(const char* text, bool property)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '%': out += "%25"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        case ':': out += property ? "%3A" : ":"; break;
        case ',': out += property ? "%2C" : ","; break;
        default: out.push_back(*p); break;
        }
    }
    return out;
}

bool output_github_problem(const ProblemReport& problem, bool&)
{
    try {
        write_github_problem(problem);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel: a problem could not be written: %s\n", e.what());
    }
    return true;
}
