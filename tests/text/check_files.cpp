// Per-document state, tokens and counters for the document-checking tests.
#include "text/check_files.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "check/check_driver.h"
#include "config/settings.h"
#include "rules/word_rules.h"
#include "text/problem_words.h"
#include "text/statistics.h"

// Gives tests a known start by closing the open document and restoring shared settings and check
// state; open_for_test builds on this, and read_all_texts then reads to the document's end.
void reset_check_state(bool strict)
{
    close_document();
    reset_settings();
    // Must follow reset_settings, which would overwrite it.
    settings.STRICT_WORDS = strict ? 1 : 0;
    reset_document_check();
}

void open_for_test(const std::string& path, bool strict)
{
    reset_check_state(strict);
    // open_document returns true on failure; the assertion leaves only this function, so the
    // caller continues.
    ASSERT_FALSE(open_document(path.c_str())) << "cannot open " << path;
}

std::vector<std::string> read_all_texts()
{
    std::vector<std::string> texts;
    Token token;
    while (read_token(token))
        texts.emplace_back(token.text);
    return texts;
}

Token make_token(const char* text, int64_t position)
{
    Token token{};
    token.position = position;
    token.start = position;
    // Longer text is cut to fit, still NUL-terminated.
    std::snprintf(token.text, sizeof token.text, "%s", text);
    normalize_token(token);
    return token;
}

void set_counters(const CounterValues& v)
{
    // Values pair with CheckCounters members by position, so the order matters.
    counters = CheckCounters{v.words,         v.sentences,         v.syllables,
                             v.complex_words, v.passive_sentences, v.small_words,
                             v.suffix_words,  v.problems_detected, v.problems_reported};
}
