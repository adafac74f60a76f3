// Shared set-up for the report and printer tests.
#include "report/output_fixture.h"
#include "check/check_driver.h"
#include "check/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "config/settings.h"
#include "report/report_file.h"
#include "support/files.h"
#include "text/document_reader.h"
#include "ui/backend_memory.h"

// Gives report and printer tests a fresh current directory with the report state at rest, plus
// helpers that write documents, begin checks and read results. Both fixtures reset the state
// before entering the directory, and at the end they finish the print job, reset again and only
// then leave, so relative names still resolve there while files are closed. A failed ASSERT in
// these void helpers returns from the helper alone, so the calling test goes on.
void WorkDir::enter()
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    made = std::make_unique<TempDir>();
    ASSERT_FALSE(made->path().empty());
    dir = made->path();
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void WorkDir::leave()
{
    // Nothing was made when enter failed at getcwd or leave has already run, so there is no
    // directory to go back from.
    if (!made)
        return;
    (void)chdir(old_cwd.c_str());
    made.reset();
    dir.clear();
}

void reset_report_state()
{
    close_report_file();
    close_document();
    run_output = &OUTPUT_SCREEN;
    reset_report_output();
}

void OutputFixture::SetUp()
{
    reset_settings();
    reset_report_state();
    work.enter();
}

void OutputFixture::TearDown()
{
    finish_printing();
    reset_report_state();
    work.leave();
}

void OutputScreenFixture::SetUp()
{
    ScreenFixture::SetUp();
    reset_report_state();
    work.enter();
}

void OutputScreenFixture::TearDown()
{
    memory_backend_set_endless(true);  // any alert left at the end closes at once
    finish_printing();
    memory_backend_set_endless(false);
    reset_report_state();
    work.leave();
    ScreenFixture::TearDown();
}

std::string OutputScreenFixture::first_alert(void (*operation)())
{
    try {
        operation();
    } catch (const ScriptEnded&) {
        std::string rows;
        // Every row ends in a newline, blank ones too, so tests can match the start of an alert as
        // "Error opening\ndoc.T01\n".
        for (int row = 18; row <= 21; ++row)
            rows += row_trimmed(row) + "\n";
        return rows;
    }
    return "";
}

void write_file(const std::string& name, const std::string& bytes)
{
    ASSERT_TRUE(write_bytes(name, bytes)) << name;
}

std::string read_file(const std::string& name)
{
    bool found = false;
    std::string bytes = file_bytes(name, &found);
    // The marker tells a missing file from an empty one; it has no final newline, so pid_in_file
    // keeps polling on it.
    return found ? bytes : "<missing>";
}

bool exists(const std::string& name) { return path_exists(name); }

void begin_check(const std::string& name, const std::string& bytes)
{
    write_file(name, bytes);
    // open_document returns false on success.
    ASSERT_FALSE(open_document(name.c_str())) << name;
    reset_document_check();
}

void read_words(int count)
{
    Token token;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(read_token(token)) << "word " << i;
}

void set_printer(const std::string& target)
{
    // Strictly less, because strcpy also writes the terminating zero.
    ASSERT_LT(target.size(), sizeof settings.PRINTER);
    strcpy(settings.PRINTER, target.c_str());
}

std::string report_header(const std::string& document)
{
    return "Halvane (Tavrel) 1.00\n"
           "Writing-style problems found, each with the text around it.\n"
           "\n"
           "Document: " +
           document + "\n";
}
