// Shared set-up for the report and printer tests.
#include "check/check_driver.h"
#include "check/outputs.h"
#include "output/output_fixture.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "check/document_reader.h"
#include "config/settings.h"
#include "report/report_file.h"
#include "ui/backend_memory.h"

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

}  // namespace

void WorkDir::enter() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    char pattern[] = "/tmp/tavrel-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void WorkDir::leave() {
    if (dir.empty()) return;
    (void)chdir(old_cwd.c_str());
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void reset_report_state() {
    close_report_file();
    close_document();
    run_output = &OUTPUT_SCREEN;
    reset_report_output();
}

void OutputFixture::SetUp() {
    reset_settings();
    reset_report_state();
    work.enter();
}

void OutputFixture::TearDown() {
    finish_printing();
    reset_report_state();
    work.leave();
}

void OutputScreenFixture::SetUp() {
    ScreenFixture::SetUp();
    reset_report_state();
    work.enter();
}

void OutputScreenFixture::TearDown() {
    memory_backend_set_endless(true);  // any alert left at the end closes at once
    finish_printing();
    memory_backend_set_endless(false);
    reset_report_state();
    work.leave();
    ScreenFixture::TearDown();
}

std::string OutputScreenFixture::first_alert(void (*operation)()) {
    try {
        operation();
    } catch (const ScriptEnded&) {
        std::string rows;
        for (int row = 18; row <= 21; ++row) rows += row_trimmed(row) + "\n";
        return rows;
    }
    return "";
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << bytes;
    ASSERT_TRUE(file.good()) << name;
}

std::string read_file(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return "<missing>";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool exists(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

void begin_check(const std::string& name, const std::string& bytes) {
    write_file(name, bytes);
    ASSERT_FALSE(open_document(name.c_str())) << name;
    reset_document_check();
}

void read_words(int count) {
    Token token;
    for (int i = 0; i < count; ++i) ASSERT_TRUE(read_token(token)) << "word " << i;
}

void set_printer(const std::string& target) {
    ASSERT_LT(target.size(), sizeof settings.PRINTER);
    strcpy(settings.PRINTER, target.c_str());
}

std::string report_header(const std::string& document) {
    return "Halvane (Tavrel) 1.00\n"
           "Writing-style problems found, each with the text around it.\n"
           "\n"
           "Document: " + document + "\n";
}
