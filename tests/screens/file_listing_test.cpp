// The file dialog's path logic without a screen: the DOS patterns, listing a directory
// into the entry table (hidden names, sorting, the parent, "Too Many!"), the paths an
// entry leads to, the way back from a folder that is gone, and typed paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "config/settings.h"
#include "screens/file_listing.h"
#include "support/temp_dir.h"

namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(MatchDosPattern, FollowsDosWildcardRules)
{
    const PatternCase cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*.*", "notes.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"ab?", "ab", true},
        {"ab?", "abcd", false},
        {"*.", "readme", true},
        {"*.", "a.txt", false},
        {"doc.*", "doc", true},
        {"doc.*", "DOC.txt", true},
        {"doc.*", "docs", false},
        {"*", "anything at all", true},
        {"*a*b", "xxaYYb", true},
        {"*a*b", "xxaYYbc", false},
        {"caf?.txt", "caf\xc3\xa9.txt", true},
        {"CAF\xc3\xa9*", "caf\xc3\xa9.md", true},
        // One "?" is one character of any script, whatever its bytes.
        {"??????.txt", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt", true},
        {"?????.txt", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt", false},
        {"???.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", true},
        {"??.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", false},
        {"\xe6\x97\xa5?\xe8\xaa\x9e.*", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", true},
        {"", "x", false},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
        EXPECT_EQ(match_dos_pattern(c.pattern, c.name), c.matches);
    }
}

// A "?" that ends the name part (a dot of the pattern follows its run) or the extension
// also matches nothing, as a DOS name may be shorter than the field its pattern covers.
TEST(MatchDosPattern, QuestionMarkMayMatchNothingWhereAPartEnds)
{
    const PatternCase cases[] = {
        {"a?.txt", "a.txt", true},
        {"a?.txt", "ab.txt", true},
        {"a?.txt", "abc.txt", false},
        {"a?.txt", "b.txt", false},
        {"A?.TXT", "ab.txt", true},
        {"a??.*", "a.txt", true},
        {"a??.*", "ab.txt", true},
        {"a??.*", "abc.txt", true},
        {"a??.*", "abcd.txt", false},
        {"a??.*", "a", true},
        {"a??.*", "ab.c.d", true},
        {"a??.txt", "a.x.txt", true},
        {"a?b.txt", "ab.txt", false},
        {"a?.b?.txt", "a.b.txt", true},
        {"*?.txt", "a.b.txt", true},
        {"?.txt", "x.txt", true},
        {"x.t??", "x.t", true},
        {"x.t??", "x.tx", true},
        {"x.t??", "x.txt", true},
        {"x.t??", "x.txtx", false},
        {"caf??.txt", "caf\xc3\xa9.txt", true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
        EXPECT_EQ(match_dos_pattern(c.pattern, c.name), c.matches);
    }
}

// The rules written out as plain recursion, for ASCII names: every way a "*" or a "?" can
// go is tried.
bool fold_equal(char a, char b) { return std::tolower(a) == std::tolower(b); }

bool model_glob(std::string_view p, std::string_view n)
{
    if (p.empty())
        return n.empty();
    std::string_view rest = p.substr(1);
    if (p[0] == '*') {
        for (std::size_t k = 0; k <= n.size(); ++k)
            if (model_glob(rest, n.substr(k)))
                return true;
        return false;
    }
    if (p[0] == '?') {
        if (n.empty())
            return model_glob(rest, n);
        std::size_t after_run = p.find_first_not_of('?');
        bool ends_name_part = after_run != std::string_view::npos && p[after_run] == '.';
        return model_glob(rest, n.substr(1)) ||
               (ends_name_part && n[0] == '.' && model_glob(rest, n));
    }
    return !n.empty() && fold_equal(p[0], n[0]) && model_glob(rest, n.substr(1));
}

bool model_match(std::string_view p, std::string_view n)
{
    if (model_glob(p, n))
        return true;
    if (p.size() >= 2 && p.substr(p.size() - 2) == ".*")
        return model_glob(p.substr(0, p.size() - 2), n);
    if (!p.empty() && p.back() == '.' && n.find('.') == std::string_view::npos)
        return model_glob(p.substr(0, p.size() - 1), n);
    return false;
}

// Every string of up to max_len characters from alphabet.
std::vector<std::string> all_strings(std::string_view alphabet, std::size_t max_len)
{
    std::vector<std::string> out = {""};
    for (std::size_t from = 0; from < out.size(); ++from)
        if (out[from].size() < max_len)
            for (char c : alphabet)
                out.push_back(out[from] + c);
    return out;
}

TEST(MatchDosPattern, AgreesWithEveryWayTheWildcardsCanGo)
{
    std::vector<std::string> names = all_strings("aB.", 5);
    int wrong = 0;
    for (const std::string& pattern : all_strings("Ab.*?", 5))
        for (const std::string& name : names)
            if (match_dos_pattern(pattern.c_str(), name.c_str()) != model_match(pattern, name) &&
                ++wrong <= 10)
                ADD_FAILURE() << "pattern \"" << pattern << "\" name \"" << name << "\"";
    EXPECT_EQ(wrong, 0);
}

TEST(MatchDosPattern, ManyStarsAgainstALongNameFinish)
{
    std::string name(250, 'a');
    EXPECT_FALSE(match_dos_pattern("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", name.c_str()));
    EXPECT_TRUE(match_dos_pattern("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", name.c_str()));
}
// Works in another current directory, and goes back to the old one when it ends.
class InDirectory {
public:
    explicit InDirectory(const std::string& path)
    {
        EXPECT_NE(getcwd(old_, sizeof old_), nullptr);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~InDirectory() { EXPECT_EQ(chdir(old_), 0); }

private:
    char old_[PATH_CAPACITY];
};

class FileListingTest : public ::testing::Test {
protected:
    // The temporary directory with every name: what the dialog starts with.
    std::string all() const { return dir.path() + "/*.*"; }
    bool list(const std::string& path) { return list_files(path.c_str(), listing); }
    std::string entry(int i) const { return listing.entries[i].name; }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < listing.count; ++i)
            out.push_back(entry(i));
        return out;
    }

    void files(const char* prefix, int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%03d", prefix, i);
            ASSERT_TRUE(dir.write(name, "x"));
        }
    }

    TempDir dir;
    FileList listing{};
};

TEST_F(FileListingTest, ListsDirectoriesAndMatchingFilesSorted)
{
    dir.write("b.txt", "x");
    dir.write("A.txt", "x");
    dir.write("notes.md", "x");
    dir.write(".hidden.txt", "x");
    dir.make_dir("sub");
    dir.make_dir(".hiddendir");
    ASSERT_EQ(symlink((dir.path() + "/sub").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
    ASSERT_FALSE(list(dir.path() + "/*.TXT"));
    ASSERT_EQ(listing.count, 5);
    const char* expected[] = {"../", "A.txt", "b.txt", "link/", "sub/"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entry(i), expected[i]);
}

TEST_F(FileListingTest, ParentStaysFirstBeforeNamesThatSortEarlier)
{
    dir.write("-dash", "x");
    dir.write(" space", "x");
    ASSERT_FALSE(list(all()));
    EXPECT_EQ(entry(0), "../");
    EXPECT_EQ(entry(1), " space");
    EXPECT_EQ(entry(2), "-dash");
}

TEST_F(FileListingTest, RootHasNoParentEntry)
{
    ASSERT_FALSE(list("/*.*"));
    for (int i = 0; i < listing.count; ++i)
        EXPECT_NE(entry(i), "../");
}

TEST_F(FileListingTest, MissingDirectoryIsNotValid)
{
    files("f", 3);
    ASSERT_FALSE(list(all()));
    EXPECT_TRUE(list(dir.path() + "/nope/*.*"));
    EXPECT_EQ(listing.count, 0);
}

TEST_F(FileListingTest, TooManyFilesMarksTheLastEntry)
{
    files("f", 200);
    ASSERT_FALSE(list(all()));
    EXPECT_EQ(listing.count, DIALOG_ENTRY_MAX);
    EXPECT_EQ(entry(DIALOG_ENTRY_MAX - 1), "Too Many!");
    EXPECT_EQ(entry(0), "../");

    ASSERT_FALSE(list(dir.path() + "/f00?"));
    EXPECT_EQ(listing.count, 11) << "the parent and f000 to f009";
    EXPECT_EQ(entry(10), "f009");
}

TEST_F(FileListingTest, QuestionMarksListShorterNames)
{
    for (const char* name : {"a.txt", "ab.txt", "abc.txt", "abcd.txt", "b.txt", "a"})
        ASSERT_TRUE(dir.write(name, "x"));
    struct Case {
        const char* pattern;
        std::vector<std::string> listed;
    } cases[] = {
        {"a?.txt", {"../", "a.txt", "ab.txt"}},
        {"a??.*", {"../", "a", "a.txt", "ab.txt", "abc.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        ASSERT_FALSE(list(dir.path() + "/" + c.pattern));
        EXPECT_EQ(listed(), c.listed);
    }
}

TEST_F(FileListingTest, TooManyTakesTheLastFileAndFoldersStay)
{
    files("f", 200);
    dir.make_dir("zz");  // sorts after every file
    ASSERT_FALSE(list(all()));
    ASSERT_EQ(listing.count, DIALOG_ENTRY_MAX);
    EXPECT_EQ(entry(DIALOG_ENTRY_MAX - 1), "zz/");
    EXPECT_EQ(entry(DIALOG_ENTRY_MAX - 2), "Too Many!");
    EXPECT_EQ(entry(DIALOG_ENTRY_MAX - 3).substr(0, 1), "f");
}

TEST_F(FileListingTest, FullListOfFoldersGetsNoMarkInPlaceOfOne)
{
    for (int i = 0; i < DIALOG_ENTRY_MAX + 2; ++i)
        dir.make_dir("d" + std::to_string(i));
    dir.write("a.txt", "x");
    ASSERT_FALSE(list(all()));
    ASSERT_EQ(listing.count, DIALOG_ENTRY_MAX);
    for (int i = 0; i < DIALOG_ENTRY_MAX; ++i)
        EXPECT_EQ(entry(i).back(), '/') << entry(i);
}

TEST(DialogPath, SplitsIntoDirectoryAndPattern)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* pattern;
    } cases[] = {
        {"/home/ann/*.txt", "/home/ann", "*.txt"},
        {"/*.*", "/", "*.*"},
        {"notes/*.md", "notes", "*.md"},
        {"*.md", ".", "*.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char directory[PATH_CAPACITY];
        directory_of(c.path, directory, sizeof directory);
        EXPECT_STREQ(directory, c.directory);
        EXPECT_STREQ(path_pattern(c.path), c.pattern);
    }
}

// "../" keeps the pattern one folder up, down to the root; a subdirectory adds its name.
TEST(DialogPath, EnteringAnEntryKeepsThePattern)
{
    struct Case {
        const char* path;
        const char* entry;
        const char* entered;
    } cases[] = {
        {"/a/b/*.x", "../", "/a/*.x"},        {"/a/*.x", "../", "/*.x"},
        {"/a/*.x", "sub/", "/a/sub/*.x"},     {"/*.x", "sub/", "/sub/*.x"},
        {"/a/b/*.x", "..x/", "/a/b/..x/*.x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " then " + c.entry);
        char out[PATH_CAPACITY];
        ASSERT_TRUE(entered_path(c.path, c.entry, out, sizeof out));
        EXPECT_STREQ(out, c.entered);
    }
    char small[8];
    EXPECT_FALSE(entered_path("/a/*.x", "longer/", small, sizeof small));
}

TEST(DialogPath, ChosenFileTakesThePlaceOfThePattern)
{
    char out[PATH_CAPACITY];
    ASSERT_TRUE(chosen_file_path("/a/b/*.x", "f.x", out, sizeof out));
    EXPECT_STREQ(out, "/a/b/f.x");
    ASSERT_TRUE(chosen_file_path("/*.x", "f.x", out, sizeof out));
    EXPECT_STREQ(out, "/f.x");
    char small[8];
    EXPECT_FALSE(chosen_file_path("/a/b/*.x", "file.x", small, sizeof small));
    EXPECT_STREQ(small, "") << "no cut-off path is left to open";
}

TEST_F(FileListingTest, GoneFolderFallsBackToItsNearestParentThatLists)
{
    dir.write("sub/x.txt", "x");
    dir.write("y.txt", "x");
    struct Case {
        std::string remembered;
        std::string found;
        std::vector<std::string> listed;
    } cases[] = {
        {dir.path() + "/sub/gone/*.txt", dir.path() + "/sub/*.txt", {"../", "x.txt"}},
        {dir.path() + "/gone/deeper/still/*.txt", dir.path() + "/*.txt", {"../", "sub/", "y.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        char out[PATH_CAPACITY];
        ASSERT_TRUE(fall_back_to_parent(c.remembered.c_str(), listing, out, sizeof out));
        EXPECT_EQ(std::string(out), c.found);
        EXPECT_EQ(listed(), c.listed);
    }
    char out[PATH_CAPACITY];
    ASSERT_TRUE(fall_back_to_parent("/tavrel-no-such-folder/*.x", listing, out, sizeof out));
    EXPECT_STREQ(out, "/*.x") << "the root is the last parent";
}

TEST_F(FileListingTest, RelativePathFallsBackToTheCurrentDirectoryWhileThereIsOne)
{
    dir.write("a.md", "x");
    char out[PATH_CAPACITY];
    {
        InDirectory here(dir.path());
        ASSERT_TRUE(fall_back_to_parent("gone/*.md", listing, out, sizeof out));
        EXPECT_EQ(std::string(out), dir.path() + "/*.md");
        EXPECT_EQ(listed(), (std::vector<std::string>{"../", "a.md"}));
    }
    std::string gone = dir.make_dir("gone");
    InDirectory there(gone);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    EXPECT_FALSE(fall_back_to_parent("nope/*.*", listing, out, sizeof out));
}

TEST_F(FileListingTest, TypedPathsAreResolvedAgainstTheCurrentDirectory)
{
    dir.make_dir("sub");
    InDirectory here(dir.path());
    std::string current = dir.path() + "/*.*";
    struct Case {
        const char* typed;
        std::string path;
    } cases[] = {
        {"*.md", dir.path() + "/*.md"},
        {"sub", dir.path() + "/sub/*.*"},
        {"sub/../sub/./", dir.path() + "/sub/*.*"},
        {"//", "/*.*"},
        {"/no/such/dir/*.*", "/no/such/dir/*.*"},
        {"/a//b/./c/../*.txt", "/a/b/*.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        char out[PATH_CAPACITY];
        ASSERT_TRUE(resolve_typed_path(c.typed, current.c_str(), out, sizeof out));
        EXPECT_EQ(std::string(out), c.path);
    }
    char small[16];
    EXPECT_FALSE(resolve_typed_path("/a/b/", "/x/a-long-pattern*", small, sizeof small));
}

}  // namespace
