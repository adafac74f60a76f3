// The file selection dialog over temporary directories: paging and moving, entering
// directories and the parent, editing the path, and how names show.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "screens/file_dialog.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace {

constexpr int TEXT_TOP = 3;
constexpr int PROBLEM_TOP = 18;

class FileDialogTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        init_file_dialog();
        use_path(dir.path() + "/*.*");
    }

    void use_path(const std::string& path)
    {
        std::snprintf(file_dialog.path, sizeof file_dialog.path, "%s", path.c_str());
    }

    void files(const char* prefix, int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%03d", prefix, i);
            ASSERT_TRUE(dir.write(name, "x"));
        }
    }

    // Run the dialog over the scripted keys; the chosen path, or "" when none was chosen.
    std::string choose()
    {
        char out[PATH_CAPACITY];
        bool chosen = select_file(out, sizeof out);
        EXPECT_EQ(keys_left(), 0u);
        return chosen ? std::string(out) : std::string();
    }

    // The screen cell of entry e on the page that starts at s.
    static int entry_column(int e, int s) { return ((e - s) % 5) * 16 + 1; }
    static int entry_row(int e, int s) { return (e - s) / 5 + 2 + TEXT_TOP - 1; }

    void erase(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            keys({"Backspace"});
    }

    TempDir dir;
};

// The folder after "Too Many!" (the listing itself is tested in file_listing_test.cpp)
// is reached and opens.
TEST_F(FileDialogTest, TooManyTakesTheLastFileAndFoldersStay)
{
    files("f", 200);
    dir.make_dir("zz");  // sorts after every file
    keys({"End", "Enter"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(std::string(file_dialog.path), dir.path() + "/zz/*.*") << "the folder opens";
}

TEST_F(FileDialogTest, OpensTheHighlightedFileByItsPath)
{
    dir.write("a", "x");
    dir.write("b", "x");
    keys({"Right", "Right", "Right", "Down", "Enter"});
    EXPECT_EQ(choose(), dir.path() + "/b") << "Right at the end and Down do nothing";
    EXPECT_EQ(row_trimmed(TEXT_TOP), "") << "the text window is cleared";
}

TEST_F(FileDialogTest, DrawsPathRowGridAndKeys)
{
    files("f", 7);
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(row_trimmed(TEXT_TOP), "Path: " + dir.path() + "/*.*");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1),
              "../             f000            f001            f002            f003");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 2), "f004            f005            f006");
    EXPECT_EQ(row_trimmed(25), "F1 Open  F2 Edit Path  Esc Cancel");
    EXPECT_EQ(fg_at(1, 25), 9) << "key names bright";
    EXPECT_EQ(fg_at(4, 25), 1);
    EXPECT_EQ(attr_at(1, TEXT_TOP + 1), 0x71) << "the first entry in exchanged colours";
    EXPECT_EQ(attr_at(17, TEXT_TOP + 1), 0x17);
    EXPECT_EQ(row_text(1).substr(75, 4), "    ") << "no \"Wait\" while keys are read";
}

TEST_F(FileDialogTest, MonochromeHighlightIsInverse)
{
    monochrome();
    init_file_dialog();
    use_path(dir.path() + "/*.*");
    files("f", 2);
    keys({"Right"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(attr_at(17, TEXT_TOP + 1), 0x70);
    EXPECT_EQ(attr_at(1, TEXT_TOP + 1), 0x07);
}

// 69 files and the parent: page 1 holds 65 entries, page 2 five.
class LongList : public FileDialogTest {
protected:
    void SetUp() override
    {
        FileDialogTest::SetUp();
        files("f", 69);
    }
    // File entry i (1..69) is f(i-1).
    std::string file_of(int e) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "/f%03d", e - 1);
        return dir.path() + name;
    }
};

TEST_F(LongList, MovesAcrossTwoPages)
{
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> moves;
        int chosen;
    } cases[] = {
        {"down from row 2 stays on page 1", {"Right", "Down"}, 6},
        {"down from the last row's third entry",
         {"Right", "Right", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
          "Down", "Down", "Down", "Down"},
         67},
        {"down past the last row of page 2 does nothing",
         {"Left", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
          "Down", "Down", "Down", "Down", "Down", "Right"},
         66},
        {"right from the page end", {"PageDown", "Left", "Right"}, 65},
        {"left from a page start", {"PageDown", "Left"}, 64},
        {"up from page 2", {"PageDown", "Right", "Right", "Up"}, 62},
        {"page down then up", {"PageDown", "PageDown", "PageUp", "Right"}, 1},
        {"up on page 1 does nothing", {"Right", "Up", "PageUp", "Left", "Right"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys(c.moves);
        keys({"Enter"});
        EXPECT_EQ(choose(), file_of(c.chosen));
    }
}

TEST_F(LongList, HomeAndEndGoToTheFirstAndTheLastEntry)
{
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> moves;
        int chosen;
    } cases[] = {
        {"end from page 1", {"End"}, 69},
        {"end on the last page", {"PageDown", "End"}, 69},
        {"end twice", {"End", "End"}, 69},
        {"home from page 2", {"End", "Home", "Right"}, 1},
        {"home on page 1", {"Right", "Right", "Down", "Home", "Right"}, 1},
        {"end then left", {"End", "Left"}, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys(c.moves);
        keys({"Enter"});
        EXPECT_EQ(choose(), file_of(c.chosen));
    }
}

TEST_F(LongList, EndDrawsTheLastPageWithTheLastEntryHighlighted)
{
    keys({"End"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(file_dialog.page_start, 65);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1),
              "f064            f065            f066            f067            f068");
    EXPECT_EQ(attr_at(entry_column(69, 65), entry_row(69, 65)), 0x71);
    EXPECT_EQ(attr_at(entry_column(65, 65), entry_row(65, 65)), 0x17);
}

TEST_F(FileDialogTest, DownOntoAShorterPageTakesItsEnd)
{
    files("f", 67);  // with the parent: 68 entries, page 2 holds 65 to 67
    keys({"PageDown", "Left", "Down", "Enter"});  // 64, then down to 69
    EXPECT_EQ(choose(), dir.path() + "/f066");
}

TEST_F(LongList, DrawsTheSecondPageWithTheHighlightInItsColumn)
{
    keys({"Right", "Right"});
    for (int i = 0; i < 13; ++i)
        keys({"Down"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(file_dialog.page_start, 65);
    EXPECT_EQ(file_dialog.page_end, 69);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1),
              "f064            f065            f066            f067            f068");
    EXPECT_EQ(row_trimmed(TEXT_TOP + 2), "");
    EXPECT_EQ(attr_at(entry_column(67, 65), entry_row(67, 65)), 0x71);
    EXPECT_EQ(attr_at(entry_column(66, 65), entry_row(66, 65)), 0x17);
}

TEST_F(LongList, EntersASubdirectoryFromPageTwo)
{
    dir.make_dir("zz");
    dir.write("zz/inner.txt", "x");
    keys({"PageDown", "Right", "Right", "Right", "Right", "Right", "Enter"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(std::string(file_dialog.path), dir.path() + "/zz/*.*");
    EXPECT_EQ(file_dialog.page_start, 0);
    EXPECT_EQ(row_trimmed(TEXT_TOP + 1), "../             inner.txt");
    EXPECT_EQ(attr_at(1, TEXT_TOP + 1), 0x71);

    keys({"Right", "Enter"});
    EXPECT_EQ(choose(), dir.path() + "/zz/inner.txt") << "the dialog reopens where it was";
}

TEST_F(FileDialogTest, ParentLeadsUpToTheRootWithTheSamePattern)
{
    // dir is /tmp/tavrel-test-XXXXXX: two parents reach the root.
    use_path(dir.path() + "/*.xyz");
    keys({"Enter"});
    EXPECT_THROW(choose(), ScriptEnded);
    std::string first_level = dir.path().substr(0, dir.path().rfind('/'));
    EXPECT_EQ(std::string(file_dialog.path), first_level + "/*.xyz");
    keys({"Enter"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(std::string(file_dialog.path), "/*.xyz");
    EXPECT_EQ(row_trimmed(TEXT_TOP), "Path: /*.xyz");
    EXPECT_NE(row_text(TEXT_TOP + 1).substr(0, 3), "../");
}

// A folder that is gone falls back to a parent or the current directory; only a path with
// neither (relative, in a current directory that was removed) still ends the dialog.
TEST_F(FileDialogTest, InvalidPathAtTheStartEndsTheDialog)
{
    char old_cwd[PATH_CAPACITY];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    std::string gone = dir.make_dir("gone");
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    use_path("nope/*.*");
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "nope/*.*");
    EXPECT_EQ(row_trimmed(PROBLEM_TOP + 1), "Is not a valid path");
    keys({"Esc"});
    EXPECT_EQ(choose(), "");
    EXPECT_EQ(chdir(old_cwd), 0);
}

TEST_F(FileDialogTest, RemovedFolderFallsBackToItsNearestParent)
{
    dir.write("sub/x.txt", "x");
    dir.write("y.txt", "x");
    struct Case {
        std::string remembered;
        std::string shown;
    } cases[] = {
        {dir.path() + "/sub/gone/*.txt", dir.path() + "/sub/*.txt"},
        {dir.path() + "/gone/deeper/still/*.txt", dir.path() + "/*.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        use_path(c.remembered);
        keys({"Right", "Right"});
        EXPECT_THROW(choose(), ScriptEnded);
        EXPECT_EQ(row_trimmed(TEXT_TOP), "Path: " + c.shown);
        EXPECT_EQ(std::string(file_dialog.path), c.shown) << "the dialog goes on from there";
        EXPECT_EQ(row_trimmed(PROBLEM_TOP), "") << "no message box";
    }
}

TEST_F(FileDialogTest, FolderRemovedBetweenUsesReopensAtItsParent)
{
    dir.write("a.txt", "x");
    dir.write("sub/b.txt", "x");
    keys({"Right", "Right", "Enter", "Esc"});  // into sub/, then cancel
    EXPECT_EQ(choose(), "");
    ASSERT_EQ(std::string(file_dialog.path), dir.path() + "/sub/*.*");
    ASSERT_EQ(unlink(dir.file("sub/b.txt").c_str()), 0);
    ASSERT_EQ(rmdir(dir.file("sub").c_str()), 0);

    keys({"F2", "Enter", "Right", "Enter"});
    EXPECT_EQ(choose(), dir.path() + "/a.txt") << "Edit Path is reached and the list opens";
}

TEST_F(FileDialogTest, RelativePathThatIsGoneFallsBackToTheCurrentDirectory)
{
    dir.write("a.md", "x");
    char old_cwd[PATH_CAPACITY];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    use_path("gone/*.md");
    keys({"Right", "Enter"});
    EXPECT_EQ(choose(), dir.path() + "/a.md");
    EXPECT_EQ(std::string(file_dialog.path), dir.path() + "/*.md");
    EXPECT_EQ(chdir(old_cwd), 0);
}

TEST_F(FileDialogTest, EditedPathThatDoesNotExistKeepsThePreviousList)
{
    dir.write("a.txt", "x");
    std::string old_path = file_dialog.path;
    keys({"F2"});
    erase(old_path.size());
    type("/no/such/dir/*.*");
    keys({"Enter"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(row_trimmed(PROBLEM_TOP), "/no/such/dir/*.*");
    EXPECT_EQ(row_trimmed(PROBLEM_TOP + 1), "Is not a valid path");

    keys({"F2"});
    erase(old_path.size());
    type("/no/such/dir/*.*");
    keys({"Enter", "Esc", "Right", "Enter"});
    EXPECT_EQ(choose(), dir.path() + "/a.txt");
    EXPECT_EQ(std::string(file_dialog.path), old_path);
}

TEST_F(FileDialogTest, EditedPathsAreResolvedAgainstTheCurrentDirectory)
{
    dir.make_dir("sub");
    dir.write("sub/x.md", "x");
    dir.write("y.md", "x");
    char old_cwd[PATH_CAPACITY];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    struct Case {
        const char* typed;
        std::string path;
    } cases[] = {
        {"*.md", dir.path() + "/*.md"},
        {"sub", dir.path() + "/sub/*.*"},
        {"sub/../sub/./", dir.path() + "/sub/*.*"},
        {"//", "/*.*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        use_path(dir.path() + "/*.*");
        keys({"F2"});
        erase(std::strlen(file_dialog.path));
        type(c.typed);
        keys({"Enter", "Esc"});
        choose();
        EXPECT_EQ(std::string(file_dialog.path), c.path);
    }
    EXPECT_EQ(chdir(old_cwd), 0);
}

TEST_F(FileDialogTest, InitTakesTheCurrentDirectoryAndPattern)
{
    char old_cwd[PATH_CAPACITY];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::snprintf(settings.FILENAME_PATTERN, sizeof settings.FILENAME_PATTERN, "*.doc");
    init_file_dialog();
    EXPECT_EQ(std::string(file_dialog.path), dir.path() + "/*.doc");
    ASSERT_EQ(chdir("/"), 0);
    init_file_dialog();
    EXPECT_EQ(std::string(file_dialog.path), "/*.doc");
    EXPECT_EQ(chdir(old_cwd), 0);
}

TEST_F(FileDialogTest, ShowsNamesLegiblyAndOpensThemWhole)
{
    struct Case {
        const char* name;
        std::string shown;
    } cases[] = {
        {"my notes.txt", "my notes.txt"},
        {"caf\xc3\xa9.txt", "caf\x82.txt"},
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "??.txt"},
        {"a-very-long-file-name-for-testing-01.txt", "a-very-\xaf-01.txt"},
        {"bad\x1b]0;pwned\x07\x1b[31m", std::string("bad\x1b]0;\xaf") + "d\x07\x1b[31m"},
        {"line\nbreak\r", "line\nbreak\r"},
        {"latin1-\xe9", "latin1-\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir one;
        use_path(one.path() + "/*.*");
        ASSERT_TRUE(one.write(c.name, "x"));
        keys({"Right", "Enter"});
        EXPECT_EQ(choose(), one.path() + "/" + c.name);
        keys({"Right"});
        EXPECT_THROW(choose(), ScriptEnded);
        EXPECT_EQ(row_text(TEXT_TOP + 1).substr(16, c.shown.size()), c.shown);
        EXPECT_EQ(attr_at(17, TEXT_TOP + 1), 0x71);
    }
    EXPECT_EQ(memory_backend_bells(), 0) << "a BEL in a name is shown, not rung";
}

TEST_F(FileDialogTest, LongDirectoryNameKeepsItsSlash)
{
    dir.make_dir("a-directory-with-a-long-name");
    ASSERT_FALSE(list_files(file_dialog.path, file_dialog.list));
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(row_text(TEXT_TOP + 1).substr(16, 16), "a-direc\xafg-name/ ");
}

TEST_F(FileDialogTest, LongPathShowsItsEnd)
{
    std::string deep = "d";
    for (int i = 0; i < 10; ++i)
        deep += "/directory-level-" + std::to_string(i);
    dir.make_dir(deep);
    dir.write(deep + "/f", "x");
    std::string path = dir.file(deep) + "/*.*";
    use_path(path);
    EXPECT_THROW(choose(), ScriptEnded);
    std::string row = row_text(TEXT_TOP);
    EXPECT_EQ(row.substr(0, 7), "Path: \xae");
    EXPECT_EQ(row.substr(7), path.substr(path.size() - 73));
}

// Names outside the code page show as their characters, so two of the same length
// differ; each wide character is one stand-in cell, so every name keeps its column.
TEST_F(FileDialogTest, ShowsNamesOfEveryScriptInTheirColumns)
{
    const char* const names[] = {
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt",  // Привет.txt
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.txt",  // Пример.txt
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt",              // 日本語.txt
        "zz.txt",
    };
    for (const char* name : names)
        ASSERT_TRUE(dir.write(name, "x"));
    keys({"Right", "Right"});
    EXPECT_THROW(choose(), ScriptEnded);
    EXPECT_EQ(row_utf8(TEXT_TOP + 1), "../             "
                                      "zz.txt          "
                                      "\u041f\u0440\u0438\u0432\u0435\u0442.txt      "
                                      "\u041f\u0440\u0438\u043c\u0435\u0440.txt      "
                                      "\ufffd\ufffd\ufffd.txt");
    EXPECT_EQ(attr_at(33, TEXT_TOP + 1), 0x71) << "Right twice: the Cyrillic name";
    EXPECT_EQ(attr_at(42, TEXT_TOP + 1), 0x71);
    EXPECT_EQ(attr_at(43, TEXT_TOP + 1), 0x17) << "the highlight ends with the name's cells";
}

}  // namespace
