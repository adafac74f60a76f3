// Shared set-up for the report and printer tests: a fresh directory that is
// also the current directory, documents written into it, and file helpers.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/screen_fixture.h"
#include "support/temp_dir.h"

// A temporary directory made current from enter to leave, then removed.
struct WorkDir {
    std::unique_ptr<TempDir> made;
    std::string dir;
    std::string old_cwd;
    void enter();
    void leave();
};

// Write a file (relative to the current directory) with the given bytes.
void write_file(const std::string& name, const std::string& bytes);
// The bytes of a file, or "<missing>" when it cannot be read.
std::string read_file(const std::string& name);
bool exists(const std::string& name);
// Write the document, open it and begin a check of it as the driver does.
void begin_check(const std::string& name, const std::string& bytes);
// Read words until the reader has passed `count` of them.
void read_words(int count);
void set_printer(const std::string& target);
// The header that begins every report of a document.
std::string report_header(const std::string& document);
// The report state back to rest: files closed, print job ended, batch output empty.
void reset_report_state();

// Report tests without a screen.
class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    WorkDir work;
    std::string& dir = work.dir;
};

// Report tests whose alerts are message boxes on the memory back end.
class OutputScreenFixture : public ScreenFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Run the operation with no keys scripted: the first message box stops it.
    // Returns the problem window rows (18 to 21) as the box drew them, or ""
    // when no box was shown.
    std::string first_alert(void (*operation)());
    WorkDir work;
    std::string& dir = work.dir;
};
