// The built program checking a Markdown document on the screen in tmux: the
// running text shows only its prose, and the report file the prose context.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

TEST(MarkdownOnScreen, RunningTextAndReportShowOnlyTheProse)
{
    TempDir dir;
    std::string home = dir.make_dir("home");
    ASSERT_TRUE(dir.write("phrases.tvp", ""));
    ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf",
                          "PATTERN_FILE=" + dir.file("phrases.tvp") + "\n"));
    ASSERT_TRUE(dir.write("guide.md",
                          "# Guide\n\nRun `compile.now` first, see <https://x.org/a,b>.\n\n"
                          "```sh\nbuildtool a,b install.now\n```\n\n"
                          "It is the the end.\n"));
    auto session = std::make_unique<TmuxSession>(
        program_command(TAVREL_BINARY, "guide.md", dir.file("status")), dir.path(), home);
    ASSERT_TRUE(session->started());

    ASSERT_TRUE(session->wait_for("Description: Doubled word"));
    ASSERT_TRUE(session->wait_for("Esc Quit"));
    std::string screen = session->screen();
    EXPECT_NE(screen.find("Guide"), std::string::npos) << screen;
    EXPECT_NE(screen.find("the the"), std::string::npos) << screen;
    for (const char* code : {"compile", "buildtool", "install", "https", "```", "#"})
        EXPECT_EQ(screen.find(code), std::string::npos) << code << "\n" << screen;

    session->send_keys({"F2"});  // the problem and its context into guide.T01
    session->send_keys({"F1"});
    EXPECT_TRUE(session->wait_for("Description: Doubled word", 5000, false));
    ASSERT_TRUE(session->wait_for("Finished Checking"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for("tavrel-ended", 5000));

    std::ifstream in(dir.file("guide.T01"), std::ios::binary);
    std::ostringstream report;
    report << in.rdbuf();
    EXPECT_NE(report.str().find("the the"), std::string::npos) << report.str();
    for (const char* code : {"buildtool", "install.now", "https"})
        EXPECT_EQ(report.str().find(code), std::string::npos) << code << "\n" << report.str();
}

}  // namespace
