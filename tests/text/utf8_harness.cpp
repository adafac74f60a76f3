// The in-process document check used by the UTF-8 punctuation tests.
#include "text/utf8_harness.h"
#include "check/check_driver.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_match.h"
#include "rules/balance_rules.h"
#include "rules/preposition_rules.h"
#include "rules/word_rules.h"
#include "support/temp_dir.h"
#include "support/word_loop.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/statistics.h"

namespace {

std::vector<std::string>* recorded = nullptr;

void record(RuleId, const char* problem, const char* description, const char*, uint16_t)
{
    if (recorded != nullptr)
        recorded->push_back(std::string(description) + " [" + problem + "]");
}

struct Form {
    const char* utf8;
    const char* ascii;
};

constexpr Form FORMS[] = {
    {"\xE2\x80\x98", "'"}, {"\xE2\x80\x99", "'"}, {"\xE2\x80\x9C", "\""},  {"\xE2\x80\x9D", "\""},
    {"\xE2\x80\x93", "-"}, {"\xE2\x80\x94", "-"}, {"\xE2\x80\xA6", "..."}, {"\xC2\xA0", " "},
};

}  // namespace

void prepare_checks()
{
    reset_settings();
    settings.REPORTING_LEVEL = 9;  // every problem recorded, none shown
    static bool loaded = false;
    if (!loaded) {
        set_phrase_messages_quiet(true);
        set_pattern_file(TAVREL_BUILD_DIR "/tavrel.tvp");
        ASSERT_EQ(load_phrase_file(), 0) << phrase_error();
        set_phrase_messages_quiet(false);
        loaded = true;
    }
}

CheckOutcome check_text(const TempDir& dir, std::string_view bytes, bool utf8)
{
    CheckOutcome out{};
    EXPECT_TRUE(dir.write("document.txt", bytes));
    settings.ENCODING = utf8 ? ENCODING_UTF8 : ENCODING_CP437;
    recorded = &out.problems;
    problem_observer = record;
    EXPECT_FALSE(open_document(dir.file("document.txt").c_str()));
    reset_document_check();
    check_words_one_by_one();
    close_document();
    check_balance();
    problem_observer = nullptr;
    recorded = nullptr;
    out.counters = counters;
    out.paren_balance = document_tallies().paren_balance;
    out.brace_balance = document_tallies().brace_balance;
    out.bracket_balance = document_tallies().bracket_balance;
    out.quote_count = document_tallies().quote_count;
    return out;
}

std::string ascii_forms(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        bool mapped = false;
        for (const Form& form : FORMS) {
            std::string_view utf8 = form.utf8;
            if (bytes.substr(i, utf8.size()) == utf8) {
                out += form.ascii;
                i += utf8.size();
                mapped = true;
                break;
            }
        }
        if (!mapped)
            out += bytes[i++];
    }
    return out;
}

std::string blank_high_bytes(std::string_view bytes)
{
    std::string out(bytes);
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = ' ';
    return out;
}
