// The shipped phrase list, as packed into the build tree: it loads without a
// message, stands in table order, fits its fields, and every entry can be found.
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "phrase_fixture.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_match.h"
#include "phrases/string_pool.h"
#include "screens/progress_display.h"
#include "support/temp_dir.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

std::vector<std::string> seen;

void record(RuleId, const char* problem, const char* description, const char* suggestion,
            uint16_t severity)
{
    seen.push_back(std::string(problem) + "|" + description + "|" + suggestion + "|" +
                   std::to_string(severity));
}

}  // namespace

class ShippedPhraseList : public PhraseTest {
protected:
    void SetUp() override
    {
        PhraseTest::SetUp();
        set_pattern_file(TAVREL_BUILD_DIR "/tavrel.tvp");
        std::string messages = messages_of([] { EXPECT_EQ(load_phrase_file(), 0); });
        EXPECT_EQ(messages, "");
    }
};

TEST_F(ShippedPhraseList, LoadsInTableOrderWithFieldsThatFit)
{
    EXPECT_GE(phrase_count(), 400);
    int shown_at_default = 0;
    for (int i = 0; i < phrase_count(); ++i) {
        SCOPED_TRACE(text_at(i));
        const PhraseEntry& entry = *phrase_at(i);
        if (i > 0) {
            EXPECT_LE(compare_phrase_texts(text_at(i - 1).c_str(), text_at(i).c_str()), 0);
        }
        char full[PHRASE_TEXT_CAPACITY];
        EXPECT_LE(expand_categories(pool_text(entry.description), full, sizeof full),
                  PHRASE_FIELD_MAX);
        EXPECT_LE(expand_categories(pool_text(entry.suggestion), full, sizeof full),
                  PHRASE_FIELD_MAX);
        EXPECT_LE(phrase_severity(entry), 9);
        if (phrase_severity(entry) >= settings.REPORTING_LEVEL)
            ++shown_at_default;
    }
    EXPECT_GT(shown_at_default, phrase_count() / 2);
    EXPECT_LT(shown_at_default, phrase_count());
}

TEST_F(ShippedPhraseList, EveryEntryIsFoundInATextOfItsWords)
{
    TempDir dir;
    settings.REPORTING_LEVEL = 30000;
    problem_observer = record;
    for (int i = 0; i < phrase_count(); ++i) {
        const PhraseEntry& entry = *phrase_at(i);
        std::string text;
        std::string problem;
        for (int w = 0; w < PHRASE_WORDS && phrase_word(entry, w)[0] != '\0'; ++w) {
            std::string word;
            for (const char* p = phrase_word(entry, w); *p; ++p)
                word += (*p == '*' || *p == '?') ? 'q' : *p;
            text += word + " ";
            problem += word + " ";
        }
        SCOPED_TRACE(text);
        char description[PHRASE_TEXT_CAPACITY];
        char suggestion[PHRASE_TEXT_CAPACITY];
        phrase_description(entry, description, sizeof description);
        phrase_suggestion(entry, suggestion, sizeof suggestion);
        std::string expected = problem + "|" + description + "|" + suggestion + "|" +
                               std::to_string(phrase_severity(entry));
        ASSERT_TRUE(dir.write("doc.txt", text));
        ASSERT_FALSE(open_document(dir.file("doc.txt").c_str()));
        reset_document_check();
        seen.clear();
        Token token;
        if (read_token(token))
            match_phrases(token);
        close_document();
        bool found = false;
        for (const std::string& problem_seen : seen)
            found = found || problem_seen == expected;
        EXPECT_TRUE(found);
    }
    problem_observer = nullptr;
}
