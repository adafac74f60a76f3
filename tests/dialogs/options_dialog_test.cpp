// The options dialog on the memory back end: the two fields, the values read back
// whichever key ends the form, and the clamps of the target reader's level.
#include <string>

#include "config/options_dialog.h"
#include "config/settings.h"
#include "support/screen_fixture.h"
#include "ui/backend_memory.h"
#include "ui/windows.h"

namespace {

class OptionsDialog : public ScreenFixture {
protected:
    void run()
    {
        options_dialog();
        EXPECT_EQ(keys_left(), 0u);
    }
};

TEST_F(OptionsDialog, EscAtOnceKeepsBothValues)
{
    const float targets[] = {10.0f, 1.0f, 20.0f, 12.5f, 7.3f};
    for (float target : targets) {
        SCOPED_TRACE(target);
        settings.REPORTING_LEVEL = 3;
        settings.TARGET_READER_LEVEL = target;
        keys({"Esc"});
        run();
        EXPECT_EQ(settings.REPORTING_LEVEL, 3);
        EXPECT_NEAR(settings.TARGET_READER_LEVEL, target, 1e-5);
    }
}

TEST_F(OptionsDialog, ShowsBothFieldsAlignedAtColumn28)
{
    EXPECT_THROW(options_dialog(), ScriptEnded);
    EXPECT_EQ(row_trimmed(4), "         Reporting level: [5]");
    EXPECT_EQ(row_trimmed(6), "   Target reader's level: [10.0]");
    EXPECT_EQ(row_trimmed(25), "Esc Done");
    keys({"Esc"});
    run();
    EXPECT_EQ(row_trimmed(4), "") << "the window is cleared on return";
    EXPECT_EQ(current_window(), WIN_TEXT);
}

TEST_F(OptionsDialog, ReadsTheLevelDigit)
{
    struct Case {
        const char* typed;
        const char* end_key;
        int level;
    } cases[] = {{"8", "Enter", 8}, {"x", "Enter", 0}, {"-", "Tab", 0}, {"9", "Esc", 9},
                 {" ", "Enter", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then " + c.end_key);
        settings.REPORTING_LEVEL = 5;
        type(c.typed);
        keys({c.end_key});
        run();
        EXPECT_EQ(settings.REPORTING_LEVEL, c.level);
    }
}

TEST_F(OptionsDialog, ClampsTheTargetLevel)
{
    struct Case {
        const char* typed;  // typed into the cleared target field
        float target;
    } cases[] = {{"25", 20.0f}, {"0.5", 1.0f}, {"", 1.0f}, {"12.5", 12.5f}, {"abc", 1.0f},
                 {"nan", 1.0f}, {"-3", 1.0f}, {"1e5", 1.0f}, {"20.1", 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        settings.TARGET_READER_LEVEL = 10.0f;
        keys({"Down", "F6"});
        type(c.typed);
        keys({"Enter"});
        run();
        EXPECT_FLOAT_EQ(settings.TARGET_READER_LEVEL, c.target);
    }
}

TEST_F(OptionsDialog, ATargetOf150ShowsCutAndBecomes20)
{
    settings.TARGET_READER_LEVEL = 150.0f;
    EXPECT_THROW(options_dialog(), ScriptEnded);
    EXPECT_EQ(row_trimmed(6), "   Target reader's level: [150.]");
    keys({"Esc"});
    run();
    EXPECT_FLOAT_EQ(settings.TARGET_READER_LEVEL, 20.0f);
}

TEST(ParseDecimal, ReadsTheNumberAtTheStart)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12.5", 12.5}, {" 8", 8}, {"150.", 150}, {"-2.5x", -2.5}, {"+3", 3},
                 {"", 0}, {"x1", 0}, {".5", 0.5}, {"inf", 0}, {"0x10", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(parse_decimal(c.text), c.value);
    }
}

}  // namespace
