// Temporary documents and per-document state for the document-checking tests.
#include "check_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "check/check_driver.h"
#include "check/statistics.h"
#include "config/settings.h"
#include "report/problem_words.h"
#include "rules/word_rules.h"

DocumentDir::DocumentDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/tavrel-check-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
        return;
    }
    path_ = buffer.data();
}

DocumentDir::~DocumentDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string DocumentDir::write(const std::string& name, std::string_view bytes) const {
    std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << file;
    return file;
}

void reset_check_state(bool strict) {
    close_document();
    reset_settings();
    settings.STRICT_WORDS = strict ? 1 : 0;
    reset_document_check();
}

void open_for_test(const std::string& path, bool strict) {
    reset_check_state(strict);
    ASSERT_FALSE(open_document(path.c_str())) << "cannot open " << path;
}

std::vector<std::string> read_all_texts() {
    std::vector<std::string> texts;
    Token token;
    while (read_token(token)) texts.emplace_back(token.text);
    return texts;
}

Token make_token(const char* text, int64_t position) {
    Token token{};
    token.position = position;
    token.start = position;
    std::snprintf(token.text, sizeof token.text, "%s", text);
    normalize_token(token);
    return token;
}

void set_counters(const CounterValues& v) {
    counters = CheckCounters{v.words,        v.sentences,         v.syllables,
                             v.complex_words, v.passive_sentences, v.small_words,
                             v.suffix_words, v.problems_detected, v.problems_reported};
}
