// One version string, TAVREL_VERSION of the build, everywhere a user sees one:
// --version, the title line, the report header, the README's screen, both man
// pages and the change log as installed. (The package's own version is checked
// with the package.)
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "package/shell_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

const std::string VERSION = TAVREL_VERSION;
const std::string TITLE = "Halvane (Tavrel) " + VERSION;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The title line of the screen shown in the README.
std::string readme_title()
{
    std::string readme = file_bytes(TAVREL_SOURCE_DIR "/README.md");
    size_t at = readme.find("## What it looks like");
    if (at == std::string::npos)
        return "";
    at = readme.find("```text\n", at);
    return at == std::string::npos ? "" : first_line(readme.substr(at + 8));
}

// The version field of a man page's .TH line: .TH NAME SECTION "DATE" "SOURCE" ...
std::string man_source(const std::string& page)
{
    std::smatch m;
    std::string th = first_line(page);
    if (!std::regex_search(th, m, std::regex(R"re(^\.TH \S+ \S+ "[^"]*" "([^"]*)")re")))
        return th;
    return m[1];
}

std::string title_on_screen(const TempDir& dir)
{
    TmuxSession session(shell_quote(TAVREL_BINARY), dir.path(), dir.make_dir("home"));
    if (!session.started() || !session.wait_for("Esc Exit"))
        return session.screen();
    std::string row = session.row(1);
    session.send_keys({"Escape"});
    return row.substr(0, row.find("  "));
}

TEST(OneVersion, EveryPlaceShowsTheVersionOfTheBuild)
{
    TempDir dir;
    ASSERT_TRUE(install_into(dir.file("prefix")));
    ASSERT_TRUE(dir.write("memo.txt", "A short and clean note.\n"));
    std::string report =
        run_shell("cd " + shell_quote(dir.path()) + " && env -u XDG_CONFIG_HOME HOME=" +
                  shell_quote(dir.file("home")) + " " + shell_quote(TAVREL_BINARY) + " -b memo.txt")
            .output;
    std::string man1 = dir.file("prefix/share/man/man1/");
    struct Place {
        const char* where;
        std::string shown;
        std::string expected;
    } places[] = {
        {"tavrel --version", run_shell(shell_quote(TAVREL_BINARY) + " --version").output,
         "tavrel " + VERSION + "\n"},
        {"the title line", title_on_screen(dir), TITLE},
        {"the report header", first_line(report), TITLE},
        {"the README's screen", readme_title(), TITLE},
        {"man tavrel", man_source(read_maybe_gzipped(man1 + "tavrel.1")), "tavrel " + VERSION},
        {"man tavrel-phrases", man_source(read_maybe_gzipped(man1 + "tavrel-phrases.1")),
         "tavrel " + VERSION},
        {"the change log's latest entry",
         first_line(read_maybe_gzipped(dir.file("prefix/share/doc/tavrel/changelog"))),
         "tavrel (" + VERSION + ") unstable; urgency=medium"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.where);
        EXPECT_EQ(place.shown, place.expected);
    }
}

}  // namespace
