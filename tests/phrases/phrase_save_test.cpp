// Saving the phrase file: the written lines, the reload, and the safe replacement
// that leaves the old file whole whenever any step fails.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "phrase_fixture.h"
#include "phrases/phrase_file.h"
#include "phrases/scramble.h"
#include "support/scrambled.h"
#include "support/temp_dir.h"

namespace {

// Sets or clears the immutable flag; false when the system does not allow it.
bool set_immutable(const std::string& path, bool on)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

std::string many_lines(int n)
{
    std::string plain;
    for (int i = 0; i < n; ++i)
        plain += "phrase number " + std::string(1, static_cast<char>('a' + i % 26)) +
                 "|Wordy|a suggestion|5\n";
    return plain;
}

}  // namespace

class SavePhraseFile : public PhraseTest {
protected:
    TempDir dir;
    std::string name;
    std::string old_bytes;

    void SetUp() override
    {
        PhraseTest::SetUp();
        name = dir.file("tavrel.tvp");
        set_pattern_file(name.c_str());
    }
    // Puts the plain lines in the phrase file and loads them.
    void load(const std::string& plain)
    {
        old_bytes = scrambled(plain);
        ASSERT_TRUE(dir.write("tavrel.tvp", old_bytes));
        ASSERT_EQ(load_phrase_file(), 0) << phrase_error();
    }
    std::string saved_plain() { return scrambled(dir.read("tavrel.tvp")); }
};

TEST_F(SavePhraseFile, WritesEveryEntryWithItsTextsExpanded)
{
    load("# a comment\na lot|^W|many|3\none two three four five six seven eight|^^x|s|300\n");
    ASSERT_EQ(save_phrase_file(), 0);
    // A stray "^" would be lost on reading, so that entry keeps its stored texts.
    EXPECT_EQ(saved_plain(),
              "a lot  |Wordy|many|3\none two three four five six seven eight|^^x|s|44\n");
    EXPECT_FALSE(dir.exists("tavrel.$$$"));
}

TEST_F(SavePhraseFile, LoadsBackToTheSameTable)
{
    load("a lot|^W|many|3\na lot of|^R ^V|^Cmuch|9\nbad|||0\ncan't stand|x^^y|^|-1\n"
         "irregardless||regardless|5\n");
    auto snapshot = [] {
        std::string all;
        for (int i = 0; i < phrase_count(); ++i)
            all += text_at(i) + "|" + description_at(i) + "|" + suggestion_at(i) + "|" +
                   std::to_string(phrase_severity(*phrase_at(i))) + "\n";
        return all;
    };
    std::string before = snapshot();
    ASSERT_EQ(save_phrase_file(), 0);
    std::string first = dir.read("tavrel.tvp");
    ASSERT_EQ(load_phrase_file(), 0);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(save_phrase_file(), 0);
    EXPECT_EQ(dir.read("tavrel.tvp"), first);
}

// UTF-8 phrases, descriptions and suggestions go through the scrambling as
// their bytes; the phrase words are kept case folded, as ASCII ones are lowered.
TEST_F(SavePhraseFile, KeepsUtf8TextsThroughTheScrambling)
{
    load("D\xC3\xA9j\xC3\xA0 vu|Clich\xC3\xA9 \xC3\xA0 \xC3\xA9viter|Dites-le|4\n"
         "\xC3\x89lan vital|\xD0\x9F\xD1\x80\xD0\xB8|\xE6\x97\xA5|2\nSTRA\xC3\x9F"
         "E|x|y|1\n");
    ASSERT_EQ(phrase_count(), 3);
    ASSERT_EQ(save_phrase_file(), 0);
    EXPECT_EQ(saved_plain(),
              "d\xC3\xA9j\xC3\xA0 vu  |Clich\xC3\xA9 \xC3\xA0 \xC3\xA9viter|Dites-le|4\n"
              "\xC3\xA9lan vital  |\xD0\x9F\xD1\x80\xD0\xB8|\xE6\x97\xA5|2\n"
              "strasse  |x|y|1\n");
    ASSERT_EQ(load_phrase_file(), 0);
    EXPECT_EQ(description_at(1), "\xD0\x9F\xD1\x80\xD0\xB8");
}

TEST_F(SavePhraseFile, KeepsLinesThatWouldGrowPastTheLimitReadable)
{
    // 118 characters as written; expanded, the codes would make it far longer.
    std::string phrase = "alpha beta gamma delta epsilon zeta eta theta";
    std::string line =
        phrase + "|^W^R^V^A^S^J^O^G^R^W^R^V^A^S^J^O^G^R^W^R|^W^R^V^A^S^J^O^G^R^W^R^V^A|5";
    ASSERT_LE(line.size(), 120u);
    load(line + "\n");
    std::string description = description_at(0);
    ASSERT_EQ(save_phrase_file(), 0);
    ASSERT_EQ(load_phrase_file(), 0);
    ASSERT_EQ(phrase_count(), 1);
    EXPECT_EQ(description_at(0), description);
    EXPECT_EQ(phrase_severity(*phrase_at(0)), 5);
}

TEST_F(SavePhraseFile, CreatesAFileRemovedSinceTheLoad)
{
    load("a lot|^W|many|3\n");
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_EQ(save_phrase_file(), 0);
    EXPECT_EQ(saved_plain(), "a lot  |Wordy|many|3\n");
}

TEST_F(SavePhraseFile, KeepsTheModeOfTheOldFile)
{
    load("a lot|^W|many|3\n");
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    ASSERT_EQ(save_phrase_file(), 0);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SavePhraseFile, ALinkAtTheNameSurvivesAndItsTargetIsReplaced)
{
    dir.make_dir("store");
    std::string real = dir.file("store/real.tvp");
    ASSERT_TRUE(dir.write("store/real.tvp", scrambled("a lot|^W|many|3\n")));
    ASSERT_EQ(symlink("store/real.tvp", name.c_str()), 0);
    ASSERT_EQ(load_phrase_file(), 0);
    fill_table({"zebra|x|y|1"});
    ASSERT_EQ(save_phrase_file(), 0);
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(scrambled(dir.read("store/real.tvp")), "a lot  |Wordy|many|3\nzebra  |x|y|1\n");
    EXPECT_FALSE(dir.exists("store/tavrel.$$$"));
}

TEST_F(SavePhraseFile, ReplacesAStaleTemporaryLinkWithoutFollowingIt)
{
    load("a lot|^W|many|3\n");
    ASSERT_TRUE(dir.write("victim", "precious"));
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("tavrel.$$$").c_str()), 0);
    ASSERT_EQ(save_phrase_file(), 0);
    EXPECT_EQ(dir.read("victim"), "precious");
    EXPECT_EQ(saved_plain(), "a lot  |Wordy|many|3\n");
}

TEST_F(SavePhraseFile, RemovesAStaleTemporaryEmptyDirectory)
{
    load("a lot|^W|many|3\n");
    dir.make_dir("tavrel.$$$");
    std::string messages = messages_of([&] { EXPECT_EQ(save_phrase_file(), 0); });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(saved_plain(), "a lot  |Wordy|many|3\n");
    EXPECT_FALSE(dir.exists("tavrel.$$$"));
}

TEST_F(SavePhraseFile, AStaleTemporaryDirectoryWithSomethingInItStaysAndIsNamed)
{
    load("a lot|^W|many|3\n");
    dir.make_dir("tavrel.$$$");
    ASSERT_TRUE(dir.write("tavrel.$$$/notes.txt", "kept"));
    std::string messages = messages_of([&] { EXPECT_EQ(save_phrase_file(), 1); });
    EXPECT_EQ(messages, "tavrel: Error opening temporary file " + dir.file("tavrel.$$$") +
                            " It is a directory that is not empty.\n");
    EXPECT_EQ(dir.read("tavrel.tvp"), old_bytes);
    EXPECT_EQ(dir.read("tavrel.$$$/notes.txt"), "kept");
}

TEST_F(SavePhraseFile, AFailedWriteLeavesTheOldFileWhole)
{
    // A table larger than the stream buffer fails in the middle; a small one only
    // when the stream is flushed at its close.
    struct Case {
        const char* name;
        int lines;
        rlim_t limit;
    } cases[] = {
        {"large table", 400, 4096},
        {"small table", 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load("a|x|y|1\n");
        phrase_table.count = 0;
        std::string plain = many_lines(c.lines);
        std::size_t at = 0;
        while (at < plain.size()) {
            std::size_t end = plain.find('\n', at);
            fill_table({plain.substr(at, end - at).c_str()});
            at = end + 1;
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            set_phrase_messages_quiet(true);
            int result = save_phrase_file();
            bool message =
                std::string(phrase_error()) == "Error writing to temporary file tavrel.$$$";
            _exit(result == 1 && message ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(dir.read("tavrel.tvp"), old_bytes);
        EXPECT_FALSE(dir.exists("tavrel.$$$"));
    }
}

TEST_F(SavePhraseFile, AFailedRenameLeavesTheOldFileWhole)
{
    load("a lot|^W|many|3\n");
    fill_table({"zebra|x|y|1"});
    if (!set_immutable(name, true))
        GTEST_SKIP() << "the file system does not allow an immutable file here";
    std::string messages = messages_of([&] { EXPECT_EQ(save_phrase_file(), 1); });
    set_immutable(name, false);
    EXPECT_EQ(messages, "tavrel: Error renaming temporary file tavrel.$$$ to " + name + "\n");
    EXPECT_EQ(dir.read("tavrel.tvp"), old_bytes);
    // The complete new table stays in the temporary file that the message names.
    EXPECT_EQ(scrambled(dir.read("tavrel.$$$")), "a lot  |Wordy|many|3\nzebra  |x|y|1\n");
}

TEST_F(SavePhraseFile, AnUnwritableDirectoryLeavesTheOldFileWhole)
{
    load("a lot|^W|many|3\n");
    if (!set_immutable(dir.path(), true))
        GTEST_SKIP() << "the file system does not allow an immutable directory here";
    std::string messages = messages_of([&] { EXPECT_EQ(save_phrase_file(), 1); });
    set_immutable(dir.path(), false);
    EXPECT_EQ(messages, "tavrel: Error opening temporary file tavrel.$$$\n");
    EXPECT_EQ(dir.read("tavrel.tvp"), old_bytes);
    EXPECT_FALSE(dir.exists("tavrel.$$$"));
}
