// The document runner and problem recorder shared by the rule and report tests.
#include "rules/rule_harness.h"
#include "rules/preposition_rules.h"

#include <gtest/gtest.h>

#include "check/check_driver.h"
#include "config/settings.h"
#include "rules/word_rules.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/statistics.h"

std::vector<SeenProblem> seen_problems;

namespace {

void record_problem(RuleId rule, const char* problem, const char* description,
                    const char* suggestion, uint16_t severity)
{
    seen_problems.push_back(SeenProblem{problem, description, suggestion, severity, rule});
}

}  // namespace

void start_recording()
{
    reset_settings();
    seen_problems.clear();
    problem_observer = record_problem;
}

void stop_recording() { problem_observer = nullptr; }

std::string seen_descriptions()
{
    std::string out;
    for (const SeenProblem& seen : seen_problems) {
        if (!out.empty())
            out += " | ";
        out += seen.description;
    }
    return out;
}

void open_rules_document(const TempDir& dir, std::string_view text)
{
    std::string path = dir.file("document.txt");
    EXPECT_TRUE(dir.write("document.txt", text));
    reset_document_check();
    EXPECT_FALSE(open_document(path.c_str()));
}

bool run_word_rules(const TempDir& dir, std::string_view text, void (*with_switches)())
{
    open_rules_document(dir, text);
    if (with_switches != nullptr)
        with_switches();
    bool go_on = true;
    Token token;
    while (go_on && read_token(token)) {
        count_of_word(token);
        go_on = check_word_rules(token);
    }
    close_document();
    return go_on;
}
