// The settings of one document: the nearest project file from the document's
// folder up to the search's root, its keys over the classic file's, the chosen
// levels over both, the faults told with file and line once a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/document_settings.h"
#include "config/settings.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> told;
void keep_message(const char* message) { told.push_back(message); }

class DocumentSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_settings();
        reset_document_settings();
        told.clear();
        root = dir.make_dir("root");
        project_search_root = root.c_str();
        // The classic file's values are the base.
        ASSERT_TRUE(dir.write("classic.inf", "REPORTING_LEVEL=4\nPREPOSITION_LIMIT=6\n"));
        ASSERT_EQ(read_config_file(dir.file("classic.inf").c_str()), 0);
        apply_config_keys(CONFIG_CLASSIC);
        keep_base_settings();
    }
    void TearDown() override
    {
        project_search_root = "/";
        reset_document_settings();
        reset_settings();
    }

    // load_document_settings for root/name.
    int load(const std::string& name)
    {
        return load_document_settings((root + "/" + name).c_str(), keep_message);
    }

    TempDir dir;
    std::string root;
};

}  // namespace

TEST_F(DocumentSettings, TheNearestProjectFileAboveTheDocumentHolds)
{
    ASSERT_TRUE(dir.write("root/.tavrel.inf", "REPORTING_LEVEL=2\n"));
    ASSERT_TRUE(dir.write("root/a/.tavrel.inf", "REPORTING_LEVEL=7\nSTRICT_WORDS=N\n"));
    dir.make_dir("root/a/b/c");
    dir.make_dir("root/x");
    dir.make_dir("root/a/bound/deep");
    struct Case {
        std::string document;
        std::string bound;  // the search's root, below root for some
        std::string found;  // "" for none
        int level;
    } cases[] = {
        {"a/b/c/doc.txt", "", "a/.tavrel.inf", 7},
        {"a/doc.txt", "", "a/.tavrel.inf", 7},
        {"x/doc.txt", "", ".tavrel.inf", 2},
        {"doc.txt", "", ".tavrel.inf", 2},
        {"a/bound/deep/doc.txt", "a/bound", "", 4},  // never above the bound
        {"a/bound/doc.txt", "a/bound", "", 4},
        {"a/b/c/doc.txt", "a/b", "", 4},
        {"gone/doc.txt", "", "", 4},  // a folder that does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + " bound " + c.bound);
        std::string bound = c.bound.empty() ? root : root + "/" + c.bound;
        project_search_root = bound.c_str();
        char found[4096];
        bool any = find_project_file((root + "/" + c.document).c_str(), found, sizeof found);
        EXPECT_EQ(any ? std::string(found) : "", c.found.empty() ? "" : root + "/" + c.found);
        EXPECT_EQ(load(c.document), 0);
        EXPECT_EQ(reporting_level(), c.level);
        // Keys the project file does not set are the base's, never the last document's.
        EXPECT_EQ(strict_words(), c.found == "a/.tavrel.inf" ? false : true);
        EXPECT_EQ(preposition_limit(), 6);
    }
    project_search_root = root.c_str();
}

TEST_F(DocumentSettings, TheChosenLevelsWinOverEveryFile)
{
    ASSERT_TRUE(dir.write("root/.tavrel.inf", "REPORTING_LEVEL=2\nTARGET_READER_LEVEL=14\n"));
    load("doc.txt");
    EXPECT_EQ(reporting_level(), 2);
    EXPECT_FLOAT_EQ(target_reader_level(), 14.0f);
    set_reporting_level(8);
    load("doc.txt");
    EXPECT_EQ(reporting_level(), 8);
    EXPECT_FLOAT_EQ(target_reader_level(), 14.0f);
    set_target_reader_level(3);
    load("doc.txt");
    EXPECT_FLOAT_EQ(target_reader_level(), 3.0f);
}

TEST_F(DocumentSettings, ANamedFileReplacesTheSearch)
{
    ASSERT_TRUE(dir.write("root/.tavrel.inf", "REPORTING_LEVEL=2\n"));
    std::string named = dir.add("elsewhere.inf", "REPORTING_LEVEL=9\n");
    set_named_project_file(named.c_str());
    EXPECT_EQ(load("doc.txt"), 0);
    EXPECT_EQ(reporting_level(), 9);
    std::string missing = dir.file("missing.inf");
    set_named_project_file(missing.c_str());
    EXPECT_EQ(load("doc.txt"), 1);
    EXPECT_EQ(reporting_level(), 4);  // the base stays
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], dir.file("missing.inf") + ": No such file or directory");
}

TEST_F(DocumentSettings, FaultsAreToldWithFileAndLineOnceARun)
{
    std::string file = dir.add("root/.tavrel.inf", "# a comment\n"
                                                   "REPORTING_LEVEL=3\n"
                                                   "reporting_level=1\n"
                                                   "\n"
                                                   "no equals sign\n"
                                                   "PRINTER=|rm -rf ~\r\n"
                                                   "PATTERN_FILE=/etc/passwd\n"
                                                   "SPELLING_SEVERITY =2\n");
    dir.make_dir("root/sub");
    load("doc.txt");
    load("sub/doc.txt");  // the same file from a folder below
    std::vector<std::string> expected = {
        file + ":3: unknown key 'reporting_level'",
        file + ":5: malformed line (NAME=value expected)",
        file + ":6: key 'PRINTER' is not taken from a project file",
        file + ":7: key 'PATTERN_FILE' is not taken from a project file",
        file + ":8: unknown key 'SPELLING_SEVERITY '",
    };
    EXPECT_EQ(told, expected);
    EXPECT_EQ(reporting_level(), 3);
    EXPECT_STREQ(printer_target(), "");
}

TEST(ConfigFaults, TheExampleHasNoneAndTheClassicFileMaySetThePrinter)
{
    reset_settings();
    ASSERT_EQ(read_config_file(TAVREL_SOURCE_DIR "/examples/tavrel.inf"), 0);
    told.clear();
    EXPECT_EQ(tell_config_faults("tavrel.inf", CONFIG_CLASSIC, keep_message), 0);
    EXPECT_EQ(tell_config_faults("tavrel.inf", CONFIG_PROJECT, keep_message), 2);
    TempDir dir;
    ASSERT_TRUE(dir.write("tavrel.inf", "PRINTER=|cat\nKEY\n"));
    ASSERT_EQ(read_config_file(dir.file("tavrel.inf").c_str()), 0);
    apply_config_keys(CONFIG_CLASSIC);
    EXPECT_STREQ(printer_target(), "|cat");
    EXPECT_EQ(tell_config_faults("x", CONFIG_CLASSIC, nullptr), 1);
    reset_settings();
}
