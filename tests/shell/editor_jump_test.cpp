// A real editor reads the lines of -l: Vim, headless, takes them into its
// quickfix list with its default errorformat and jumps to each problem of the
// example letter, those without words of their own (too many "of"s, an open
// parenthesis, an odd quotation mark) among them. Where it lands is checked
// against the places of the JSON format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

// sh -c command in dir, with a private HOME and no configuration.
int run_in(const TempDir& dir, const std::string& command)
{
    std::string full = "cd " + shell_quote(dir.path()) + " && env HOME=" + shell_quote(dir.path()) +
                       " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) + " " + command;
    int rc = std::system(full.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(EditorJump, VimReachesTheLineAndColumnOfEveryProblem)
{
    ASSERT_EQ(std::system("command -v vim > /dev/null 2>&1"), 0) << "vim (scripts/deps tests)";
    TempDir dir;
    ASSERT_TRUE(dir.write("letter.txt",
                          file_bytes(std::string(TAVREL_SOURCE_DIR) + "/examples/letter.txt")));
    std::string tavrel = shell_quote(TAVREL_BINARY);
    ASSERT_EQ(run_in(dir, tavrel + " --format=json letter.txt > places.json"), 1);

    // The places Vim must reach, in the order of the lines.
    std::vector<std::string> expected;
    std::vector<std::string> rules;
    for (const std::string& line : lines_of(dir.read("places.json"))) {
        nlohmann::json o = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(o.is_discarded()) << line;
        if (o["type"] != "problem")
            continue;
        expected.push_back("letter.txt:" + std::to_string(o["line"].get<int>()) + ":" +
                           std::to_string(o["column"].get<int>()));
        rules.push_back(o["rule"]);
    }
    ASSERT_EQ(expected.size(), 12u);
    for (const char* rule : {"of-phrases", "unbalanced-parenthesis", "unbalanced-quote"})
        EXPECT_NE(std::find(rules.begin(), rules.end(), rule), rules.end()) << rule;

    std::string script = "let out = []\n"
                         "cexpr system(\"" +
                         tavrel +
                         " -l letter.txt\")\n"
                         "for i in range(1, len(getqflist()))\n"
                         "  execute 'silent cc ' . i\n"
                         "  call add(out, bufname('%') . ':' . line('.') . ':' . col('.'))\n"
                         "endfor\n"
                         "call writefile(out, 'jumps.txt')\n"
                         "qall!\n";
    ASSERT_TRUE(dir.write("jumps.vim", script));
    run_in(dir, "vim -es -N -u NONE -i NONE -S jumps.vim < /dev/null > vim.out 2>&1");
    EXPECT_EQ(lines_of(dir.read("jumps.txt")), expected) << dir.read("vim.out");
}

}  // namespace
