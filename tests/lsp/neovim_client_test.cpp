// A real editor as the language server's client: Neovim, headless, with its
// built-in client (tests/lsp/test_init.lua) on a document, its diagnostics as
// Neovim holds them, and one code action applied to the buffer. Skipped when
// Neovim is not installed (scripts/deps installs it).
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

struct EditorCase {
    const char* file;
    const char* text;
    std::vector<std::string> diagnostics;  // as test_init.lua writes them
    const char* action;
    const char* edited;
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

void run_neovim(const EditorCase& c)
{
    TempDir dir;
    std::string document = dir.add(c.file, c.text);
    std::string command = "cd " + shell_quote(dir.path()) + " && HOME=" + shell_quote(dir.path()) +
                          " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) +
                          " XDG_DATA_HOME=" + shell_quote(dir.file("data")) +
                          " XDG_STATE_HOME=" + shell_quote(dir.file("state")) +
                          " TAVREL_BINARY=" + shell_quote(TAVREL_BINARY) +
                          " TAVREL_DOCUMENT=" + shell_quote(document) +
                          " TAVREL_RESULT=" + shell_quote(dir.file("result.txt")) +
                          " timeout 120 nvim --headless --clean -u " +
                          shell_quote(std::string(TAVREL_SOURCE_DIR) + "/tests/lsp/test_init.lua") +
                          " > nvim.log 2>&1 < /dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << dir.read("nvim.log");
    std::vector<std::string> result = lines_of(dir.read("result.txt"));
    ASSERT_FALSE(result.empty()) << dir.read("nvim.log");
    EXPECT_EQ(result.back(), "done");
    std::vector<std::string> expected = c.diagnostics;
    expected.push_back(std::string("applied: ") + c.action);
    expected.push_back("done");
    EXPECT_EQ(result, expected);
    EXPECT_EQ(dir.read(c.file), c.edited);
}

}  // namespace

TEST(NeovimClient, PlainTextDiagnosticsAndACodeActionInTheBuffer)
{
    if (!have_program("nvim"))
        GTEST_SKIP() << "nvim is not installed (scripts/deps installs it)";
    // Neovim gives columns in bytes: é is 2 of them and the emoji 4, where the
    // server counted 1 and 2 UTF-16 units.
    run_neovim(EditorCase{
        "notes.txt",
        "Caf\xC3\xA9 \xF0\x9F\x98\x80 the the cat sat.\n"
        "It was realised later.Then it ended.\n",
        {"0:11:0:18:doubled-word:Doubled word: Delete one word",
         "1:7:1:15:british-spelling:British spelling: American spelling: change \"ise\" to \"ize\"",
         "1:16:1:26:spacing:Missing or incorrect spacing: Insert space as needed"},
        "Delete the doubled word",
        "Caf\xC3\xA9 \xF0\x9F\x98\x80 the cat sat.\n"
        "It was realised later.Then it ended.\n"});
}

TEST(NeovimClient, MarkdownDiagnosticsLeaveTheMarkupOut)
{
    if (!have_program("nvim"))
        GTEST_SKIP() << "nvim is not installed (scripts/deps installs it)";
    // The doubled word in the code span is code, not prose.
    run_neovim(EditorCase{"notes.md",
                          "# Notes\n\nRun `the the` first. The the *cat* sat.\n",
                          {"2:21:2:28:doubled-word:Doubled word: Delete one word"},
                          "Delete the doubled word",
                          "# Notes\n\nRun `the the` first. The *cat* sat.\n"});
}
