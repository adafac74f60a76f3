// Batch runs on worker processes (-j N) against the run in one process: the same
// standard output, standard error and exit status, byte for byte, for every
// worker count, with documents named on the command line or in lists; a
// failed output and a worker that dies. The worker counts are given
// explicitly, so the tests need no more cores than the machine has.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

struct RunResult {
    int status;
    std::string out;
    std::string err;
    bool operator==(const RunResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RunResult& r)
{
    return os << "status " << r.status << "\n--- out\n"
              << r.out.substr(0, 2000) << "\n--- err\n"
              << r.err.substr(0, 2000);
}

std::string private_environment(const TempDir& dir)
{
    return "env -u NO_COLOR -u TMPDIR HOME=" + shell_quote(dir.path()) +
           " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) + " ";
}

// build/tavrel with args (quoted for sh) in dir, standard input from `input`,
// no terminal, a private HOME.
RunResult run(const TempDir& dir, const std::string& args, const std::string& input = "/dev/null")
{
    std::string command = "cd " + shell_quote(dir.path()) + " && " + private_environment(dir) +
                          shell_quote(TAVREL_BINARY) + " " + args + " < " + shell_quote(input) +
                          " > out.txt 2> err.txt";
    int rc = std::system(command.c_str());
    return RunResult{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.read("out.txt"),
                     dir.read("err.txt")};
}

// Small documents that differ in what they hold: problems of every rule, none,
// brackets and quotation marks left open, control characters, no words.
std::string generated_document(int n)
{
    static const char* const PIECES[] = {
        "Thank you for the the letter. ",
        "In order to utilize the plan, we must act. ",
        "it starts small. The end of the part of the rest of the day of the week came. ",
        "(An open bracket and \"a quote. ",
        "A clean sentence stands here.\n",
        "\n\n",
        "Color and colour, realise and realize. ",
        "He went in. This is what it is made of. ",
        "\x01\x1b[31m control ",
        "e.g. this, i.e. that. ",
    };
    std::string text;
    for (int i = 0; i < n % 13 * 7; ++i)
        text += PIECES[(n * 7 + i * (n % 5 + 1)) % 10];
    return text;
}

// The documents of the examples and of the golden tests, and generated ones,
// copied into dir; their names.
std::vector<std::string> add_documents(const TempDir& dir, int generated)
{
    std::vector<std::string> names;
    for (const char* name : {"clean.txt", "letter.txt", "report.txt", "wordy.txt"}) {
        dir.add(name, file_bytes(std::string(TAVREL_SOURCE_DIR) + "/examples/" + name));
        names.push_back(name);
    }
    for (const char* name : {"clean.txt", "letter.txt", "balance.txt"}) {
        std::string copy = std::string("golden-") + name;
        dir.add(copy,
                file_bytes(std::string(TAVREL_SOURCE_DIR) + "/tests/batch/documents/" + name));
        names.push_back(copy);
    }
    for (int i = 0; i < generated; ++i) {
        std::string name = "gen/doc " + std::to_string(i) + ".txt";
        dir.add(name, generated_document(i));
        names.push_back(name);
    }
    return names;
}

std::string quoted_names(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += " " + shell_quote(name);
    return out;
}

}  // namespace

TEST(ParallelRun, EveryWorkerCountGivesTheOutputOfOneProcess)
{
    TempDir dir;
    std::vector<std::string> names = add_documents(dir, 26);
    // Options between the documents hold for those after them; a missing one among them.
    std::string documents = "-r 3" + quoted_names({names.begin(), names.begin() + 4}) +
                            " missing.txt -t 14" +
                            quoted_names({names.begin() + 4, names.begin() + 12}) + " -r 9" +
                            quoted_names({names.begin() + 12, names.end()}) + " letter.txt";
    // Every format, the SARIF log's one list of results joined across the workers included.
    for (const char* mode : {"-b", "-l", "--format=json", "--format=github", "--format=sarif"}) {
        SCOPED_TRACE(mode);
        RunResult one = run(dir, std::string(mode) + " -j 1 " + documents);
        EXPECT_EQ(one.status, 2);
        EXPECT_NE(one.err.find("Error opening missing.txt"), std::string::npos);
        EXPECT_GT(one.out.size(), 2000u);
        for (int jobs = 2; jobs <= 16; ++jobs) {
            SCOPED_TRACE(jobs);
            EXPECT_EQ(run(dir, std::string(mode) + " -j " + std::to_string(jobs) + " " + documents),
                      one);
        }
        EXPECT_EQ(run(dir, documents + " --jobs=0 " + mode), one);
    }
}

TEST(ParallelRun, ListsOfNamesGiveWhatTheCommandLineGives)
{
    TempDir dir;
    std::vector<std::string> names = add_documents(dir, 300);
    names.insert(names.begin() + 150, "missing.txt");
    std::string lines;
    std::string nul;
    for (const std::string& name : names) {
        lines += name + "\n";
        nul += name + '\0';
    }
    std::string line_list = dir.add("list.txt", lines);
    std::string nul_list = dir.add("list.nul", nul);
    for (const char* mode : {"-b", "-l"}) {
        SCOPED_TRACE(mode);
        RunResult one = run(dir, std::string(mode) + quoted_names(names));
        ASSERT_EQ(one.status, 2);
        EXPECT_EQ(run(dir, std::string(mode) + " -j 4 --files-from=list.txt"), one);
        EXPECT_EQ(run(dir, std::string(mode) + " -j 1 --files-from list.txt"), one);
        EXPECT_EQ(run(dir, std::string(mode) + " --files-from=- -j 3 --null", nul_list), one);
        EXPECT_EQ(run(dir, std::string(mode) + " -j 2 --null --files-from=list.nul"), one);
    }
}

TEST(ParallelRun, AFullStandardOutputEndsAsInOneProcess)
{
    TempDir dir;
    std::vector<std::string> names = add_documents(dir, 40);
    auto full_run = [&](const std::string& jobs) {
        std::string command = "cd " + shell_quote(dir.path()) + " && " + private_environment(dir) +
                              shell_quote(TAVREL_BINARY) + " -b " + jobs + quoted_names(names) +
                              " < /dev/null > /dev/full 2> err.txt";
        int rc = std::system(command.c_str());
        return RunResult{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, "", dir.read("err.txt")};
    };
    RunResult one = full_run("-j 1");
    EXPECT_EQ(one.status, 2);
    EXPECT_FALSE(one.err.empty());
    EXPECT_EQ(full_run("-j 3"), one);
}

// The workers judge each document's status by the run's --fail-level, as one process does.
TEST(ParallelRun, TheFailLevelHoldsInTheWorkers)
{
    TempDir dir;
    dir.add("a.txt", "The the end.\n");  // a warning (severity 5)
    dir.add("b.txt", "A plain sentence.\n");
    dir.add("c.txt", "We did it ie. today.\n");
    for (const char* level : {"warning", "error"}) {
        SCOPED_TRACE(level);
        std::string args = std::string("-l --fail-level=") + level + " a.txt b.txt c.txt";
        RunResult one = run(dir, "-j 1 " + args);
        EXPECT_EQ(one.status, std::string(level) == "error" ? 0 : 1);
        EXPECT_EQ(run(dir, "-j 3 " + args), one);
    }
}

// Documents that put the state of every rule across the places where they
// are cut: the fuzz target's seeds (sentences whose "of"s, be-verbs, phrases,
// doubled words, brackets and quotation marks reach over line ends, UTF-8 and
// CRLF text), and a long document of the generated pieces, one a line.
std::vector<std::string> add_documents_across_parts(const TempDir& dir)
{
    std::vector<std::string> names;
    std::string seeds = std::string(TAVREL_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_document_parts/";
    for (const char* seed :
         {"of_phrases", "be_verbs", "phrases_across", "brackets_kept", "quotes", "capitals",
          "doubled", "abbrev", "utf8", "crlf", "long_line", "spacing_spell"}) {
        // A seed's first two bytes choose the fuzz target's settings.
        std::string name = std::string("across-") + seed + ".txt";
        dir.add(name, file_bytes(seeds + seed).substr(2));
        names.push_back(name);
    }
    std::string lines;
    for (int n = 0; n < 40; ++n)
        lines += generated_document(n * 3 + 1) + "\n";
    dir.add("generated-lines.txt", lines);
    names.push_back("generated-lines.txt");
    return names;
}

// Documents cut into as many parts as there are workers (--part-size=1; the
// run's first documents, as many as there are workers, are cut): the output
// of the whole check, byte for byte, in every format.
TEST(ParallelRun, DocumentsCheckedInPartsGiveTheOutputOfTheWholeCheck)
{
    TempDir dir;
    std::vector<std::string> names = add_documents_across_parts(dir);
    std::vector<std::string> examples = add_documents(dir, 0);
    names.insert(names.end(), examples.begin(), examples.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const char* mode : {"-b", "-l"}) {
            RunResult one = run(dir, std::string(mode) + " " + shell_quote(name));
            EXPECT_EQ(run(dir, std::string(mode) + " -j 3 --part-size=1 " + shell_quote(name)),
                      one);
            EXPECT_EQ(run(dir, std::string(mode) + " -j 16 --part-size=1 " + shell_quote(name)),
                      one);
        }
    }
    std::string documents = quoted_names(names) + " missing.txt -r 9 letter.txt";
    for (const char* mode : {"-b", "-l", "--format=json", "--format=sarif"}) {
        SCOPED_TRACE(mode);
        RunResult one = run(dir, std::string(mode) + " -j 1 " + documents);
        EXPECT_EQ(one.status, 2);
        EXPECT_GT(one.out.size(), 2000u);
        for (int jobs = 2; jobs <= 16; ++jobs) {
            SCOPED_TRACE(jobs);
            EXPECT_EQ(run(dir, std::string(mode) + " -j " + std::to_string(jobs) +
                                   " --part-size=1 " + documents),
                      one);
        }
    }
}

// Output spilled past a full pipe and sent on into a pipe that is read late:
// the bytes the reader gets are those written, though the spill file gives
// its room back meanwhile.
TEST(ParallelRun, SpilledOutputReachesASlowPipeWhole)
{
    TempDir dir;
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += "Line " + std::to_string(i) + " says the the thing in order to utilize it.\n";
    dir.add("big.txt", big);
    std::string program = shell_quote(TAVREL_BINARY);
    std::string command = "cd " + shell_quote(dir.path()) + " && " + private_environment(dir) +
                          program + " -l big.txt > one.txt; " + program +
                          " -l -j 2 big.txt | (sleep 0.5; cat) > two.txt";
    // Each run finds problems: the status is 1, and the pipe's is cat's.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string one = dir.read("one.txt");
    std::string two = dir.read("two.txt");
    ASSERT_GT(one.size(), size_t{16} << 20);
    EXPECT_EQ(two.size(), one.size());
    auto first_difference = std::mismatch(one.begin(), one.end(), two.begin(), two.end());
    EXPECT_TRUE(one == two) << "first different byte at " << (first_difference.first - one.begin());
}

TEST(ParallelRun, AWrongPartSizeIsRefused)
{
    TempDir dir;
    dir.add("letter.txt", "The the end.\n");
    for (const char* value : {"big", "-1", "4T", "1KB", "99999999999G"}) {
        SCOPED_TRACE(value);
        RunResult r = run(dir, std::string("-l -j 2 --part-size=") + value + " letter.txt");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--part-size needs a number of bytes"), std::string::npos) << r.err;
    }
    RunResult whole = run(dir, "-l letter.txt");
    for (const char* value : {"0", "64K", "1M", "12"})
        EXPECT_EQ(run(dir, std::string("-l -j 2 --part-size=") + value + " letter.txt"), whole);
}

TEST(ParallelRun, AWrongWorkerCountIsRefused)
{
    TempDir dir;
    dir.add("letter.txt", "The the end.\n");
    for (const char* value : {"many", "-2", "4k", "100000"}) {
        SCOPED_TRACE(value);
        RunResult r = run(dir, std::string("-l -j ") + value + " letter.txt");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("-j needs a number of workers"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(value), std::string::npos) << r.err;
    }
}

void expect_a_dead_worker_fails_only_its_document(const char* part_size);

// A worker killed in the middle of a document: that document is reported as
// failed, the next one is checked by another worker, and the run ends with 2.
TEST(ParallelRun, AWorkerThatDiesFailsOnlyItsDocument)
{
    // Checked whole, or in parts (the first worker checks the first part):
    // either way what comes of the document is a start of its output.
    for (const char* part_size : {"--part-size=0", "--part-size=1M"}) {
        SCOPED_TRACE(part_size);
        expect_a_dead_worker_fails_only_its_document(part_size);
    }
}

// The same with the document cut into parts of a few rounds: the parts still
// being handed out when the first one fails, and those already checked after
// it, come to nothing.
TEST(ParallelRun, AWorkerThatDiesWhileTheDocumentsPartsGoOutFailsOnlyThatDocument)
{
    expect_a_dead_worker_fails_only_its_document("--part-size=128K");
}

void expect_a_dead_worker_fails_only_its_document(const char* part_size)
{
    TempDir dir;
    // More lines of output than a result pipe holds, so the worker cannot be
    // done with it while the parent is still waiting for the next name.
    std::string big;
    for (int i = 0; i < 60000; ++i)
        big += "Thank you for the the letter.\n";
    dir.add("big.txt", big);
    dir.add("letter.txt", "The the end.\n");
    RunResult whole = run(dir, "-l big.txt letter.txt");
    ASSERT_EQ(whole.status, 1);

    int names[2];
    ASSERT_EQ(pipe(names), 0);
    std::string out = dir.file("out.txt");
    std::string err = dir.file("err.txt");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(names[0], STDIN_FILENO);
        close(names[0]);
        close(names[1]);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        if (chdir(dir.path().c_str()) != 0)
            _exit(127);
        execl(TAVREL_BINARY, TAVREL_BINARY, "-l", "-j", "2", part_size, "--files-from=-", nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    close(names[0]);
    ASSERT_EQ(write(names[1], "big.txt\n", 8), 8);
    // The worker is started when the first name is handed out.
    std::string children =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    pid_t worker = 0;
    while (worker == 0) {
        std::ifstream list(children);
        list >> worker;
        if (worker == 0)
            usleep(1000);
    }
    ASSERT_EQ(kill(worker, SIGKILL), 0);
    ASSERT_EQ(write(names[1], "letter.txt\n", 11), 11);
    close(names[1]);
    int rc = 0;
    ASSERT_EQ(waitpid(pid, &rc, 0), pid);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    EXPECT_EQ(dir.read("err.txt"),
              "tavrel: Error checking big.txt (its worker ended by signal 9)\n");
    // What came of big.txt is a start of its output; letter.txt's is whole.
    std::string got = dir.read("out.txt");
    std::string letter =
        "letter.txt:1:1: warning: Doubled word: Delete one word [The the] (doubled-word)\n";
    ASSERT_GE(got.size(), letter.size());
    EXPECT_EQ(got.substr(got.size() - letter.size()), letter);
    std::string of_big = got.substr(0, got.size() - letter.size());
    EXPECT_LT(of_big.size(), whole.out.size() - letter.size());
    EXPECT_EQ(whole.out.compare(0, of_big.size(), of_big), 0);
}

// Output larger than a worker holds in memory goes out while the check goes on,
// and documents whose folders have project files of their own (one with a
// fault, told once) come in turns, so each worker's settings change between its
// documents: the run stays that of one process.
TEST(ParallelRun, BigOutputsAndFolderSettingsInTurnGiveTheOutputOfOneProcess)
{
    TempDir dir;
    std::string big;
    for (int i = 0; i < 4000; ++i)
        big += "In order to utilize the the plan, we must act.\n";
    ASSERT_TRUE(dir.write("quiet/.tavrel.inf", "REPORTING_LEVEL=9\n"));
    ASSERT_TRUE(dir.write("loud/.tavrel.inf", "REPORTING_LEVEL=0\nBAD\n"));
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        for (const char* folder : {"quiet/", "loud/", ""}) {
            std::string name = folder + std::to_string(i) + ".txt";
            dir.add(name, i % 4 == 1 ? big : generated_document(i + 40));
            names.push_back(name);
        }
    }
    for (const char* mode : {"-b", "-l"}) {
        SCOPED_TRACE(mode);
        RunResult one = run(dir, std::string(mode) + quoted_names(names));
        EXPECT_GT(one.out.size(), 400000u);
        EXPECT_NE(one.err.find("loud/.tavrel.inf:2"), std::string::npos);
        for (int jobs : {2, 3, 5}) {
            SCOPED_TRACE(jobs);
            EXPECT_EQ(
                run(dir, std::string(mode) + " -j " + std::to_string(jobs) + quoted_names(names)),
                one);
        }
    }
}
