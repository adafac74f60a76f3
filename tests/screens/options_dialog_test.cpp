// The options dialog on the memory back end: the two fields, the values read back
// whichever key ends the form, and the clamps of the target reader's level.
#include <cstring>
#include <string>

#include "config/settings.h"
#include "screens/options_dialog.h"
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
    } cases[] = {
        {"8", "Enter", 8}, {"x", "Enter", 0}, {"-", "Tab", 0}, {"9", "Esc", 9}, {" ", "Enter", 0}};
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
    } cases[] = {{"25", 20.0f}, {"0.5", 1.0f}, {"", 1.0f},     {"12.5", 12.5f}, {"abc", 1.0f},
                 {"nan", 1.0f}, {"-3", 1.0f},  {"1e5", 20.0f}, {"20.1", 20.0f}};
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

TEST_F(OptionsDialog, ShowsTheTargetAsPrintfDoesAndReadsBackWhatIsShown)
{
    struct Case {
        float target;
        const char* shown;  // the four cells
        float after_esc;
    } cases[] = {{7.25f, "7.2", 7.2f},    {12.25f, "12.2", 12.2f}, {7.35f, "7.3", 7.3f},
                 {19.96f, "20.0", 20.0f}, {1e10f, "1000", 20.0f},  {-5.0f, "-5.0", 1.0f},
                 {0.04f, "0.0", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        settings.TARGET_READER_LEVEL = c.target;
        EXPECT_THROW(options_dialog(), ScriptEnded);
        EXPECT_EQ(row_trimmed(6), std::string("   Target reader's level: [") + c.shown +
                                      std::string(4 - std::strlen(c.shown), ' ') + "]");
        keys({"Esc"});
        run();
        EXPECT_FLOAT_EQ(settings.TARGET_READER_LEVEL, c.after_esc);
    }
}

TEST_F(OptionsDialog, ReadsTypedNumbersAsTheConfigurationFileDoes)
{
    struct Case {
        const char* typed;
        float target;
    } cases[] = {{"2e1", 20.0f},  {"1e1", 10.0f}, {"5e0", 5.0f},  {".5e1", 5.0f},
                 {"1e+1", 10.0f}, {"8E0", 8.0f},  {"3e-1", 1.0f}, {"7e", 7.0f},
                 {" 8", 8.0f},    {"0x10", 1.0f}, {"inf", 1.0f}};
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

}  // namespace
