// The benchmark scripts of bench/ on real input (they measure, these tests never
// do): the results file keeps every section it is not given, the terminal
// harness stops at the program's own dialog or line, and a trial run of the
// speed goals gives its figures marked as not to be quoted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>

#include "package/shell_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

const std::string BENCH = TAVREL_SOURCE_DIR "/bench/";
const std::string LETTER = TAVREL_SOURCE_DIR "/examples/letter.txt";

struct MergeCase {
    const char* what;
    const char* file;
    const char* text;
    const char* expected;
};

const MergeCase MERGE_CASES[] = {
    {"a section replaced where it stands, a new one added at the end, a heading in a code "
     "block left alone",
     "# Results\nintro\n\n## A\na\n```\n## B\n```\n\n## B\nold b\n\n## C\nc\n",
     "## B\nnew b\n\n\n## D\nd\n",
     "# Results\nintro\n\n## A\na\n```\n## B\n```\n\n## B\nnew b\n\n## C\nc\n\n## D\nd\n"},
    {"the title replaced with the lines before the first section",
     "# Old title\nold line\n\n## A\na\n\n## B\nb\n", "# New title\nnew line\n\n## B\nb2\n",
     "# New title\nnew line\n\n## A\na\n\n## B\nb2\n"},
    {"the last section replaced, nothing after it lost or doubled", "# T\n\n## A\na\n\n## B\nb\n",
     "## B\nb2\nmore\n", "# T\n\n## A\na\n\n## B\nb2\nmore\n"},
};

TEST(BenchMergeSections, PutsEachSectionInItsPlaceAndKeepsTheRest)
{
    for (const MergeCase& c : MERGE_CASES) {
        TempDir dir;
        std::string file = dir.add("RESULTS.md", c.file);
        std::string text = dir.add("new.md", c.text);
        RunResult r =
            run_shell(shell_quote(BENCH + "merge-sections") + " " + file + " " + shell_quote(text));
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.output;
        EXPECT_EQ(dir.read("RESULTS.md"), c.expected) << c.what;
    }
}

TEST(BenchInteractive, StopsAtTheDialogOrAtTheBatchLine)
{
    TempDir dir;
    struct {
        std::string command;
        std::string until;
        std::string on_screen;
    } cases[] = {
        {shell_quote(TAVREL_BINARY) + " " + shell_quote(LETTER), "Description: Doubled word",
         "Problem: the the"},
        // The batch run's last line comes as it ends: the pane stays to show it, and
        // the lines before it too.
        {shell_quote(TAVREL_BINARY) + " -l " + shell_quote(LETTER), "(unbalanced-quote)",
         "[the the] (doubled-word)"},
    };
    for (const auto& c : cases) {
        RunResult r =
            run_shell("cd " + shell_quote(dir.path()) + " && " +
                      shell_quote(BENCH + "interactive") + " --until " + shell_quote(c.until) +
                      " --timeout 20 --screen screen.txt -- " + c.command);
        EXPECT_EQ(r.status, 0) << c.command << ": " << r.output;
        EXPECT_TRUE(std::regex_match(r.output, std::regex("[0-9]+\\.[0-9]{6}\n")))
            << c.command << ": " << r.output;
        EXPECT_NE(dir.read("screen.txt").find(c.on_screen), std::string::npos)
            << c.command << ":\n"
            << dir.read("screen.txt");
    }
    RunResult never = run_shell(shell_quote(BENCH + "interactive") +
                                " --until 'not in the letter' --timeout 1 -- " +
                                shell_quote(TAVREL_BINARY) + " -l " + shell_quote(LETTER));
    EXPECT_EQ(never.status, 1);
    EXPECT_NE(never.output.find("\"not in the letter\" not shown within 1 s"), std::string::npos)
        << never.output;
}

TEST(BenchGoals, TrialRunGivesEveryRowItWasAskedForAndIsNeverWritten)
{
    TempDir dir;
    std::string goals = shell_quote(BENCH + "goals");
    RunResult refused = run_shell(goals + " --quick --write");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("--write needs a whole run"), std::string::npos)
        << refused.output;

    RunResult r = run_shell(goals + " --quick --size 1 --only interactive,startup --build " +
                            shell_quote(TAVREL_BUILD_DIR) + " --work " + shell_quote(dir.path()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("## Speed goals, side by side (a trial run: not to be quoted)"),
              std::string::npos)
        << r.output;
    // Each row with its figures: three rounds, the load and a verdict, whichever it is.
    const std::regex figures(R"(\| 3 \| [0-9.]+ / [0-9.]+ \| (met|NOT met) \|$)");
    for (const std::string goal : {"| interactive check (A) against", "| start-up: loops of 50"}) {
        size_t at = r.output.find("\n" + goal);
        ASSERT_NE(at, std::string::npos) << goal << "\n" << r.output;
        std::string row = r.output.substr(at + 1, r.output.find('\n', at + 1) - at - 1);
        EXPECT_TRUE(std::regex_search(row, figures)) << row;
    }
}

TEST(BenchGoals, AFailingRunGivesNoFigure)
{
    TempDir dir;
    // A build whose program refuses every command line, as an old build refuses a new option.
    std::string fake = dir.make_dir("build");
    ASSERT_TRUE(
        dir.write("build/tavrel", "#!/bin/sh\necho 'tavrel: unknown option' >&2\nexit 2\n"));
    ASSERT_EQ(chmod(dir.file("build/tavrel").c_str(), 0755), 0);
    ASSERT_TRUE(dir.write("build/tavrel.tvp", ""));
    RunResult r = run_shell(shell_quote(BENCH + "goals") + " --quick --only startup --build " +
                            shell_quote(fake) + " --work " + shell_quote(dir.file("work")));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("tavrel: unknown option"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("| | | | | | | no figure"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("met |"), std::string::npos) << r.output;
}

}  // namespace
