// The options that --help lists are the options of the man page, and the
// options the README uses are real ones: for tavrel and for tavrel-phrases.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/tmux_session.h"

namespace {

using Names = std::set<std::string>;

std::string output_of(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string describe(const Names& names)
{
    std::string out;
    for (const std::string& name : names)
        out += " " + name;
    return out.empty() ? " (none)" : out;
}

// Option and command lines of a help text: two blanks, then the name. An
// option's name stops at its "=VALUE" in every text here.
Names help_entries(const std::string& help, const std::regex& entry)
{
    Names names;
    for (const std::string& line : lines_of(help)) {
        std::smatch m;
        if (std::regex_search(line, m, entry))
            names.insert(m[1]);
    }
    return names;
}

// The first word of every tagged paragraph (.TP) of one section of a man page.
Names man_entries(const std::string& page, const std::string& section)
{
    Names names;
    bool in_section = false;
    bool after_tp = false;
    for (std::string line : lines_of(page)) {
        if (line.rfind(".SH", 0) == 0) {
            in_section = line.find(section) != std::string::npos;
            continue;
        }
        if (!in_section)
            continue;
        if (after_tp) {
            after_tp = false;
            for (size_t at; (at = line.find("\\-")) != std::string::npos;)
                line.erase(at, 1);
            std::smatch m;
            if (std::regex_search(line, m, std::regex(R"(^\.[BI]+ +"?([^ "\\=]+))")))
                names.insert(m[1]);
        }
        if (line == ".TP")
            after_tp = true;
    }
    return names;
}

// Options written after the program's name in the README, as in "tavrel -b FILE".
Names readme_options(const std::string& readme, const std::string& program)
{
    Names names;
    std::regex use("(^|[ /`])" + program + "((?: +-[^ `]*)+)");
    std::regex option("-[^ `=]*");
    for (const std::string& line : lines_of(readme)) {
        for (std::sregex_iterator it(line.begin(), line.end(), use), end; it != end; ++it) {
            std::string words = (*it)[2];
            for (std::sregex_iterator o(words.begin(), words.end(), option); o != end; ++o)
                names.insert(o->str());
        }
    }
    return names;
}

// The options of the README's option table: the first word of each code span
// in the first cell of its rows.
Names readme_table_options(const std::string& readme)
{
    Names names;
    for (const std::string& line : lines_of(readme)) {
        if (line.rfind("| `", 0) != 0)
            continue;
        std::string cell = line.substr(1, line.find('|', 1) - 1);
        std::regex span("`(-[^ `=]*)[^`]*`");
        for (std::sregex_iterator it(cell.begin(), cell.end(), span), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

TEST(OptionsDocumented, TavrelHelpAndManPageListTheSameOptions)
{
    std::string help = output_of(shell_quote(TAVREL_BINARY) + " --help");
    Names from_help = help_entries(help, std::regex(R"(^  (-[^ =]*)[ =])"));
    Names from_man = man_entries(file_bytes(TAVREL_SOURCE_DIR "/man/tavrel.1"), "OPTIONS");
    EXPECT_GE(from_help.size(), 5u) << help;
    EXPECT_EQ(from_help, from_man)
        << "--help:" << describe(from_help) << "\nman/tavrel.1 OPTIONS:" << describe(from_man);
    Names table = readme_table_options(file_bytes(TAVREL_SOURCE_DIR "/README.md"));
    EXPECT_EQ(table, from_help) << "README.md option table:" << describe(table)
                                << "\n--help:" << describe(from_help);
    Names used = readme_options(file_bytes(TAVREL_SOURCE_DIR "/README.md"), "tavrel");
    for (const std::string& option : used) {
        EXPECT_EQ(from_help.count(option), 1u)
            << "README.md uses tavrel " << option << ", which --help does not list";
    }
}

TEST(OptionsDocumented, PhraseToolHelpAndManPageListTheSameCommands)
{
    std::string tool = std::string(TAVREL_BUILD_DIR) + "/tavrel-phrases";
    std::string help = output_of(shell_quote(tool) + " --help");
    Names from_help = help_entries(help, std::regex(R"(^  ([a-z]+|-[^ ]*)  )"));
    // --help itself is offered by the short usage a wrong command line prints.
    std::string usage = output_of(shell_quote(tool));
    for (const std::string& text : {help, usage}) {
        std::regex option(R"((^|[ "])(--?[a-z][a-z-]*))");
        for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
            from_help.insert((*it)[2]);
    }
    Names from_man = man_entries(file_bytes(TAVREL_SOURCE_DIR "/man/tavrel-phrases.1"), "COMMANDS");
    EXPECT_GE(from_help.size(), 3u) << help;
    EXPECT_EQ(from_help, from_man) << "--help and usage:" << describe(from_help)
                                   << "\nman/tavrel-phrases.1 COMMANDS:" << describe(from_man);
    Names used = readme_options(file_bytes(TAVREL_SOURCE_DIR "/README.md"), "tavrel-phrases");
    for (const std::string& option : used) {
        EXPECT_EQ(from_help.count(option), 1u) << "README.md uses tavrel-phrases " << option;
    }
}

// The summary shown in the README is what the program prints for that document.
TEST(ReadmeExample, SummaryIsTheProgramsOwn)
{
    std::string readme = file_bytes(TAVREL_SOURCE_DIR "/README.md");
    const std::string intro = "as `build/tavrel -b examples/letter.txt`";
    size_t at = readme.find(intro);
    ASSERT_NE(at, std::string::npos);
    size_t begin = readme.find("```text\n", at);
    ASSERT_NE(begin, std::string::npos);
    begin += 8;
    std::string shown = readme.substr(begin, readme.find("```", begin) - begin);
    // No configuration of the user running the tests may change the result.
    std::string output = output_of("cd " + shell_quote(TAVREL_SOURCE_DIR) +
                                   " && env -u XDG_CONFIG_HOME HOME=/nonexistent " +
                                   shell_quote(TAVREL_BINARY) + " -b examples/letter.txt");
    size_t summary = output.find("Finished Checking examples/letter.txt.");
    ASSERT_NE(summary, std::string::npos) << output;
    std::string printed = output.substr(summary);
    while (printed.size() > 1 && printed.substr(printed.size() - 2) == "\n\n")
        printed.pop_back();
    EXPECT_EQ(shown, printed) << "update the summary in README.md";
}

}  // namespace
