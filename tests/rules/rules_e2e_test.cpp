// The built program checking a sample document in tmux at 80 x 25: problems met
// in the dialog and answered with Continue, Ignore and Quit, then the summary,
// Done, and the terminal given back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

std::string source_file(const std::string& name)
{
    std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CheckSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir.make_dir("home");
        // An empty phrase list, so only the built-in rules speak.
        ASSERT_TRUE(dir.write("phrases.tvp", ""));
        ASSERT_TRUE(dir.write("home/.config/tavrel/tavrel.inf",
                              "PATTERN_FILE=" + dir.file("phrases.tvp") + "\n"));
        std::string text = source_file("examples/report.txt");
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(dir.write("report.txt", text));
    }

    // Wait for the dialog of a problem; its rows are 18 to 21.
    ::testing::AssertionResult dialog_for(const std::string& description)
    {
        ::testing::AssertionResult shown = session->wait_for("Description: " + description);
        if (!shown)
            return shown;
        return session->wait_for("Esc Quit");
    }

    // Answer and wait until that dialog has gone.
    void answer(const std::string& key, const std::string& description)
    {
        session->send_keys({key});
        EXPECT_TRUE(session->wait_for("Description: " + description, 5000, false));
    }

    TempDir dir;
    std::string home;
    std::unique_ptr<TmuxSession> session;
};

TEST_F(CheckSample, AnswersThroughTheDialogUpToTheSummary)
{
    session = std::make_unique<TmuxSession>(
        program_command(TAVREL_BINARY, "report.txt", dir.file("status")), dir.path(), home);
    ASSERT_TRUE(session->started());

    ASSERT_TRUE(dialog_for("Sentence starts with small letter"));
    EXPECT_EQ(session->row(18), "The following problem was encountered in report.txt:");
    EXPECT_EQ(session->row(19), "  Problem: March. most");
    EXPECT_EQ(session->row(21), "  Suggestion: Change first letter to uppercase");
    EXPECT_EQ(session->row(25), "F1 Continue  F2 Save  F3 Print  F4 Ignore  Esc Quit");
    // The running text has reached the problem's words, which stand out in it.
    EXPECT_EQ(session->row(4), "March. most");
    CellStyle plain = session->style_at(3, 1);
    CellStyle problem = session->style_at(4, 1);
    EXPECT_TRUE(problem.fg != plain.fg || problem.bold != plain.bold) << session->screen();
    answer("F1", "Sentence starts with small letter");

    ASSERT_TRUE(dialog_for("Missing or incorrect spacing"));
    EXPECT_EQ(session->row(19), "  Problem: time,but");
    // Ignore keeps the dialog; Continue then leaves it. The second spacing problem
    // of the document ("missing.Both") is then never shown.
    session->send_keys({"F4"});
    EXPECT_TRUE(session->wait_for("Esc Quit"));
    answer("F1", "Missing or incorrect spacing");

    ASSERT_TRUE(dialog_for("Incorrect form of \"i.e.,\""));
    EXPECT_EQ(session->row(19), "  Problem: ie");
    answer("F1", "Incorrect form");

    ASSERT_TRUE(dialog_for("British spelling"));
    EXPECT_EQ(session->row(19), "  Problem: finalise");
    answer("F1", "British spelling");

    ASSERT_TRUE(dialog_for("Last word of sentence is a preposition"));
    answer("F1", "Last word of sentence");

    ASSERT_TRUE(dialog_for("Period or comma outside quotation"));
    answer("F1", "Period or comma");

    ASSERT_TRUE(dialog_for("Too many prepositional phrases"));
    EXPECT_EQ(session->row(19), "  Problem: --");
    // Quit: no balance check follows (the document leaves a parenthesis open).
    session->send_keys({"Escape"});

    ASSERT_TRUE(session->wait_for("Finished Checking"));
    std::string summary = session->screen();
    EXPECT_NE(summary.find("Finished Checking report.txt."), std::string::npos) << summary;
    EXPECT_NE(summary.find("8 problems were detected and 7 were reported."), std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("Unbalanced"), std::string::npos) << summary;
    EXPECT_TRUE(session->wait_for("Esc Done"));
    session->send_keys({"Escape"});

    ASSERT_TRUE(session->wait_for("tavrel-ended"));
    std::string status = dir.read("status");
    EXPECT_EQ(status.rfind("st=0", 0), 0u) << status;
    std::istringstream words(status);
    bool icanon = false;
    bool echo = false;
    for (std::string w; words >> w;) {
        icanon = icanon || w == "icanon";
        echo = echo || w == "echo";
    }
    EXPECT_TRUE(icanon && echo) << status;
}

}  // namespace
