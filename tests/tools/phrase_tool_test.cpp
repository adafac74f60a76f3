// tavrel-phrases run as a program: pack and unpack, and the lines it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "phrases/scramble.h"
#include "support/scrambled.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* TOOL = TAVREL_BUILD_DIR "/tavrel-phrases";

struct ToolRun {
    int status;
    std::string err;
};

// Runs the tool with the arguments (already quoted) in dir; stderr is kept.
ToolRun run_tool(const TempDir& dir, const std::string& arguments)
{
    std::string command = "cd '" + dir.path() + "' && '" + TOOL + "' " + arguments + " 2>err.txt";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.read("err.txt")};
}

const char* const GOOD_LIST = "# The list\n"
                              "\n"
                              "a lot|^W|many|3\n"
                              "a lot of|^W|many|4\n"
                              "can't stand|x|y|5\n";

}  // namespace

TEST(PhraseTool, PackAndUnpackRoundTripByteForByte)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("plain.txt", GOOD_LIST));
    ToolRun packed = run_tool(dir, "pack plain.txt out.tvp");
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(dir.read("out.tvp"), scrambled(GOOD_LIST));
    ToolRun unpacked = run_tool(dir, "unpack out.tvp back.txt");
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(dir.read("back.txt"), GOOD_LIST);
    ToolRun piped =
        run_tool(dir, "pack - - < plain.txt | '" + std::string(TOOL) + "' unpack - piped.txt");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(dir.read("piped.txt"), GOOD_LIST);
    EXPECT_EQ(run_tool(dir, "check out.tvp").status, 0);
}

TEST(PhraseTool, PackRefusesBadLinesAndWritesNothing)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("plain.txt", "# list\n"
                                       "a lot|^W|many|3\n"
                                       "3rd time|x|y|1\n"
                                       "b|x|y\n"
                                       "c|This description is longer than forty chars|y|1\n"));
    ASSERT_TRUE(dir.write("out.tvp", "old"));
    ToolRun run = run_tool(dir, "pack plain.txt out.tvp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plain.txt:3: the line does not begin with a letter\n"
                       "plain.txt:4: the suggestion is not ended by \"|\"\n"
                       "plain.txt:5: the description is longer than 40 characters\n");
    EXPECT_EQ(dir.read("out.tvp"), "old");
    EXPECT_FALSE(dir.exists("tavrel.$$$"));
}

TEST(PhraseTool, ControlCharactersOfAFileNameAreEscapedOnStandardError)
{
    TempDir dir;
    ToolRun run = run_tool(dir, "check 'csi\x9b"
                                "1m \xc2\x9b"
                                "2m \x1b[3m caf\xc3\xa9.tvp'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "csi\\x9b1m \\xc2\\x9b2m \\x1b[3m caf\xc3\xa9.tvp: cannot be read\n");
}

TEST(PhraseTool, RefusesAPhraseThatIsAlreadyInTheListNamingBothLines)
{
    // The same words as the phrase table keeps them: case, blanks, commas between
    // words and an apostrophe or hyphen before the "|" make no other phrase.
    const char* list = "a lot|^W|many|3\n"
                       "A  Lot|x|y|2\n"
                       "a lot of|^W|many|4\n"
                       "a lot, of|x|y|1\n"
                       "a lot of|x|y|1\n"
                       "a lot*|x|y|1\n"
                       "a-lot|x|y|1\n"
                       "can't stand|x|y|5\n"
                       "can't stand-|x|y|5\n";
    const char* expected = "%s:2: the phrase is already in the list at line 1\n"
                           "%s:4: the phrase is already in the list at line 3\n"
                           "%s:5: the phrase is already in the list at line 3\n"
                           "%s:9: the phrase is already in the list at line 8\n";
    auto with_name = [&](const std::string& name) {
        std::string out = expected;
        for (std::size_t at; (at = out.find("%s")) != std::string::npos;)
            out.replace(at, 2, name);
        return out;
    };
    TempDir dir;
    ASSERT_TRUE(dir.write("plain.txt", list));
    ToolRun run = run_tool(dir, "pack plain.txt out.tvp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, with_name("plain.txt"));
    EXPECT_FALSE(dir.exists("out.tvp"));

    ASSERT_TRUE(dir.write("list.tvp", scrambled(list)));
    run = run_tool(dir, "check list.tvp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, with_name("list.tvp"));
}

TEST(PhraseTool, CheckReportsLinesOutOfOrderAndAnUnendedLastLine)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("list.tvp", scrambled("b thing|x|y|1\n"
                                                "a lot|x|y|1\n"
                                                "c|x|y|1\n"
                                                "d|x|y|1")));
    ToolRun run = run_tool(dir, "check list.tvp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "list.tvp:2: out of order: sorts before line 1\n"
                       "list.tvp:4: the last line has no line end and is not read\n");
}

TEST(PhraseTool, WrongCommandLineIsStatusTwoAndHelpExplainsTheFormat)
{
    TempDir dir;
    EXPECT_EQ(run_tool(dir, "pack only-one").status, 2);
    EXPECT_EQ(run_tool(dir, "frobnicate a b").status, 2);
    ToolRun help = run_tool(dir, "--help > help.txt");
    EXPECT_EQ(help.status, 0);
    std::string text = dir.read("help.txt");
    EXPECT_NE(text.find("PHRASE|DESCRIPTION|SUGGESTION|SEVERITY"), std::string::npos);
    EXPECT_EQ(run_tool(dir, "unpack missing.tvp out.txt").status, 1);
}
