// Saving the phrase file under faults: SIGKILL at every write, sync, close and rename
// and at random moments; a full disk, a file size limit, directories that cannot be
// written, failing syncs and renames, and a link to another disk. The phrase file is
// always the old one or the new one, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "run_support.h"
#include "support/temp_dir.h"

namespace {

const std::string TOOL = std::string(TAVREL_BUILD_DIR) + "/tavrel-phrases";
// As many phrases as the 64000-byte pool holds comfortably: some 60 KB of file.
constexpr int TABLE_SIZE = 1000;
const char* const TRACED = "openat,write,fsync,close,rename,renameat2";

// A plain phrase list of `count` sorted phrases; `edition` changes every description.
std::string plain_list(int count, const std::string& edition)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string code = "p";
        for (int n = i, k = 0; k < 4; ++k, n /= 26)
            code.insert(1, 1, static_cast<char>('a' + n % 26));
        char line[160];
        std::snprintf(line, sizeof line, "%s word|%s wording %04d|Use a plainer word|%d\n",
                      code.c_str(), edition.c_str(), i, i % 10);
        text += line;
    }
    return text;
}

class PhraseSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(have_run_program("strace")) << "strace is needed for the fault injection";
        ASSERT_TRUE(dir.write("old.txt", plain_list(TABLE_SIZE, "Old")));
        ASSERT_TRUE(dir.write("new.txt", plain_list(TABLE_SIZE, "New")));
        for (const char* edition : {"old", "new"}) {
            RunResult r = run_program({TOOL, "pack", dir.file(std::string(edition) + ".txt"),
                                       dir.file("ref-" + std::string(edition) + ".tvp")});
            ASSERT_EQ(r.status, 0) << r.err;
        }
        old_bytes = dir.read("ref-old.tvp");
        new_bytes = dir.read("ref-new.tvp");
        // Larger than several 2048-byte buffers, so a save is many writes.
        ASSERT_GT(old_bytes.size(), 20u * 2048u);
        ASSERT_NE(old_bytes, new_bytes);
    }

    // Replace the phrase file at path by the old table (a fresh file).
    void put_old(const std::string& path) { ASSERT_TRUE(write_bytes(path, old_bytes)); }

    // "old", "new", "missing" or "mixed" for the file at path.
    std::string state_of(const std::string& path)
    {
        bool exists = false;
        std::string bytes = file_bytes(path, &exists);
        if (!exists)
            return "missing";
        if (bytes == old_bytes)
            return "old";
        if (bytes == new_bytes)
            return "new";
        return "mixed (" + std::to_string(bytes.size()) + " bytes)";
    }

    std::vector<std::string> pack_new(const std::string& target, const std::string& inject = "")
    {
        std::vector<std::string> argv;
        if (!inject.empty())
            argv = {"strace", "-f",
                    "-o",     "/dev/null",
                    "-e",     std::string("trace=") + TRACED,
                    "-e",     "inject=" + inject};
        argv.insert(argv.end(), {TOOL, "pack", dir.file("new.txt"), target});
        return argv;
    }

    // How often each traced call happens in one whole save.
    std::map<std::string, int> call_counts(const std::string& target)
    {
        std::string log = dir.file("calls.log");
        RunResult r = run_program({"strace", "-f", "-o", log, "-e", std::string("trace=") + TRACED,
                                   TOOL, "pack", dir.file("new.txt"), target});
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, int> counts;
        std::regex call(R"(^(?:\d+\s+)?([a-z0-9_]+)\()");
        std::string text = file_bytes(log);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::smatch m;
            std::string line = text.substr(start, end - start);
            if (std::regex_search(line, m, call))
                ++counts[m[1]];
            start = end + 1;
        }
        return counts;
    }

    TempDir dir;
    std::string old_bytes;
    std::string new_bytes;
};

TEST_F(PhraseSave, KillAtEveryTracedCallLeavesTheOldOrTheNewFile)
{
    std::string target = dir.file("phrases.tvp");
    put_old(target);
    std::map<std::string, int> counts = call_counts(target);
    ASSERT_GT(counts["write"], 20) << "the save should take many writes";
    ASSERT_GE(counts["fsync"], 1);
    ASSERT_GE(counts["rename"] + counts["renameat2"], 1);
    int stale_seen = 0;
    for (const auto& [call, count] : counts) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(call + " #" + std::to_string(n));
            put_old(target);
            stale_seen += path_exists(dir.file(TEMP_PHRASE_FILE)) ? 1 : 0;
            RunResult r =
                run_program(pack_new(target, call + ":signal=KILL:when=" + std::to_string(n)), {});
            EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
            std::string state = state_of(target);
            EXPECT_TRUE(state == "old" || state == "new") << state;
        }
    }
    EXPECT_GT(stale_seen, 0) << "no kill ever left a temporary file behind";
    // A stale temporary file from a killed save does not stop the next one.
    put_old(target);
    ASSERT_TRUE(dir.write(TEMP_PHRASE_FILE, "stale half of a table"));
    RunResult r = run_program(pack_new(target));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(state_of(target), "new");
}

// save_phrase_file itself, in a forked child that the test kills at spread-out moments
// from the start of the save to past its end.
TEST_F(PhraseSave, KillAtRandomMomentsLeavesTheOldOrTheNewFile)
{
    std::string target = dir.file("phrases.tvp");
    reset_string_pool();
    set_phrase_messages_quiet(true);
    set_pattern_file(dir.file("ref-new.tvp").c_str());
    ASSERT_EQ(load_phrase_file(), 0);
    ASSERT_EQ(phrase_count(), TABLE_SIZE);
    set_pattern_file(target.c_str());

    auto save_in_child = [&](long delay_us, bool kill_it) -> int {
        int ready[2];
        if (pipe(ready) != 0)
            return -1;
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            (void)!write(ready[1], "g", 1);
            _exit(save_phrase_file());
        }
        close(ready[1]);
        char go;
        (void)!read(ready[0], &go, 1);
        close(ready[0]);
        if (kill_it) {
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delay_us);
            while (std::chrono::steady_clock::now() < until) {
            }
            kill(pid, SIGKILL);
        }
        return wait_program(pid);
    };

    put_old(target);
    auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(save_in_child(0, false), 0);
    long whole_us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - begun)
                        .count();
    // The program writes its own layout of the same table: that is "new" here.
    new_bytes = file_bytes(target);
    ASSERT_GT(new_bytes.size(), 20u * 2048u);
    ASSERT_NE(new_bytes, old_bytes);
    ASSERT_EQ(run_program({TOOL, "check", target}).status, 0);

    std::mt19937 random(20240501);
    std::uniform_int_distribution<long> delay(0, whole_us + whole_us / 4);
    std::map<std::string, int> outcomes;
    for (int run = 0; run < 200; ++run) {
        long us = delay(random);
        SCOPED_TRACE("kill after " + std::to_string(us) + " us");
        put_old(target);
        save_in_child(us, true);
        std::string state = state_of(target);
        ++outcomes[state];
        ASSERT_TRUE(state == "old" || state == "new") << state;
    }
    set_phrase_messages_quiet(false);
    std::printf("a whole save took %ld us; after 200 kills: %d old, %d new\n", whole_us,
                outcomes["old"], outcomes["new"]);
}

// Each fault makes the save fail with its message and leaves the phrase file as it was.
TEST_F(PhraseSave, FailuresLeaveThePhraseFileByteForByte)
{
    struct Case {
        const char* name;
        // Prepares the case in root (an empty directory); "" or why it cannot run here.
        std::function<std::string(const std::string& root, std::unique_ptr<SmallDisk>& disk)> setup;
        std::string folder;  // where the phrase file lies, under root
        std::string inject;  // strace fault, "" for none
        long size_limit;
        bool as_nobody;
        const char* message;
        bool temp_holds_new;  // the complete table stays in the temporary file
    };
    auto nothing = [](const std::string&, std::unique_ptr<SmallDisk>&) { return std::string(); };
    Case cases[] = {
        {"full disk",
         [](const std::string& root, std::unique_ptr<SmallDisk>& disk) {
             disk = std::make_unique<SmallDisk>(root + "/disk", "256k");
             if (!disk->ok())
                 return disk->why();
             return std::string();
         },
         "disk", "", -1, false, "Error writing to temporary file", false},
        {"file size limit", nothing, "plain", "", 16384, false, "Error writing to temporary file",
         false},
        {"write fails", nothing, "plain", "write:error=ENOSPC:when=2", -1, false,
         "Error writing to temporary file", false},
        {"sync fails", nothing, "plain", "fsync:error=EIO:when=1", -1, false,
         "Error writing to temporary file", false},
        {"immutable directory", nothing, "locked", "", -1, false, "Error opening temporary file",
         false},
        {"directory not writable for the user", nothing, "closed", "", -1, true,
         "Error opening temporary file", false},
        {"rename across devices", nothing, "plain", "rename,renameat2:error=EXDEV", -1, false,
         "Error renaming temporary file", true},
        {"immutable phrase file", nothing, "pinned", "", -1, false, "Error renaming temporary file",
         true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string root = dir.make_dir(std::string("case-") + std::to_string(&c - cases));
        std::unique_ptr<SmallDisk> disk;
        std::string why = c.setup(root, disk);
        if (!why.empty()) {
            ADD_FAILURE() << "cannot set up: " << why;
            continue;
        }
        std::string folder = root + "/" + c.folder;
        mkdir(folder.c_str(), 0755);
        std::string target = folder + "/phrases.tvp";
        put_old(target);
        if (disk) {
            ASSERT_TRUE(disk->fill(16 * 1024)) << "could not fill the small disk";
        }
        std::string lock;
        if (c.folder == "locked")
            lock = folder;
        if (c.folder == "pinned")
            lock = target;
        if (!lock.empty()) {
            std::string failed = set_immutable(lock, true);
            if (!failed.empty()) {
                ADD_FAILURE() << "cannot make it immutable: " << failed;
                continue;
            }
        }
        if (c.as_nobody) {
            chmod(dir.path().c_str(), 0755);
            chmod(root.c_str(), 0755);
            chmod(folder.c_str(), 0555);
            chmod(dir.file("new.txt").c_str(), 0644);
        }
        RunOptions options;
        options.file_size_limit = c.size_limit;
        options.as_nobody = c.as_nobody;
        RunResult r = run_program(pack_new(target, c.inject), options);
        if (!lock.empty())
            set_immutable(lock, false);
        EXPECT_EQ(r.status, 1) << "(153 is death by SIGXFSZ) " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(state_of(target), "old");
        std::string temp = folder + "/" + TEMP_PHRASE_FILE;
        if (c.temp_holds_new)
            EXPECT_EQ(state_of(temp), "new") << "the saved table should wait in the temporary file";
        else
            EXPECT_FALSE(path_exists(temp)) << "a partial temporary file was left";
    }
}

// Whatever a stale tavrel.$$$ is, the save neither follows it nor waits on it: a link
// (to a file or a directory), a FIFO and an empty directory are removed and the save
// goes on; a directory with something in it stays as it is, the save fails and the
// message names it.
TEST_F(PhraseSave, AStaleTemporaryNameOfAnyKind)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& temp, const std::string& victim)> make;
        bool saved;
    };
    Case cases[] = {
        {"link to a file",
         [](const std::string& temp, const std::string& victim) {
             ASSERT_TRUE(write_bytes(victim, "precious"));
             ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
         },
         true},
        {"link to an empty directory",
         [](const std::string& temp, const std::string& victim) {
             ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
             ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
         },
         true},
        {"FIFO",
         [](const std::string& temp, const std::string&) {
             ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0);
         },
         true},
        {"empty directory",
         [](const std::string& temp, const std::string&) {
             ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
         },
         true},
        {"directory with a file in it",
         [](const std::string& temp, const std::string&) {
             ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
             ASSERT_TRUE(write_bytes(temp + "/notes", "kept"));
         },
         false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string root = dir.make_dir(std::string("case-") + std::to_string(&c - cases));
        std::string target = root + "/phrases.tvp";
        std::string temp = root + "/" + TEMP_PHRASE_FILE;
        std::string victim = root + "/victim";
        put_old(target);
        c.make(temp, victim);
        struct stat before = {};
        bool has_victim = lstat(victim.c_str(), &before) == 0;
        RunResult r = run_program(pack_new(target));
        if (c.saved) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(state_of(target), "new");
            EXPECT_FALSE(path_exists(temp));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, target + ": Error opening temporary file " + temp +
                                 " It is a directory that is not empty.\n");
            EXPECT_EQ(state_of(target), "old");
            EXPECT_EQ(file_bytes(temp + "/notes"), "kept");
        }
        struct stat after = {};
        if (has_victim) {
            EXPECT_EQ(lstat(victim.c_str(), &after), 0) << "the link was followed";
            EXPECT_EQ(after.st_mode, before.st_mode);
            if (S_ISREG(after.st_mode)) {
                EXPECT_EQ(file_bytes(victim), "precious");
            }
        }
    }
}

// A phrase file that is a link to another disk: the save writes beside the link's target,
// so no rename crosses devices, and the link itself stays a link.
TEST_F(PhraseSave, LinkToAnotherDiskIsKeptAndItsTargetReplaced)
{
    SmallDisk disk(dir.file("other"), "4m");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    std::string real = dir.file("other/real.tvp");
    put_old(real);
    std::string link = dir.file("phrases.tvp");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    RunResult r = run_program(pack_new(link));
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(state_of(real), "new");
    EXPECT_FALSE(path_exists(dir.file(TEMP_PHRASE_FILE)));
    EXPECT_FALSE(path_exists(dir.file(std::string("other/") + TEMP_PHRASE_FILE)));
}

}  // namespace
