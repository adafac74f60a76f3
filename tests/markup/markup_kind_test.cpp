// The kind a document is read as: by its name's extension, or by the setting.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "markup/markup_kind.h"

namespace {

TEST(MarkupKind, FollowsTheExtensionUnlessTheSettingNamesAKind)
{
    struct Case {
        const char* path;
        int16_t setting;
        MarkupKind kind;
    } cases[] = {
        {"guide.md", MARKUP_SETTING_AUTO, MARKUP_MARKDOWN},
        {"docs/a.markdown", MARKUP_SETTING_AUTO, MARKUP_MARKDOWN},
        {"a.MDOWN", MARKUP_SETTING_AUTO, MARKUP_MARKDOWN},
        {"a.mkd", MARKUP_SETTING_AUTO, MARKUP_MARKDOWN},
        {"index.html", MARKUP_SETTING_AUTO, MARKUP_HTML},
        {"index.HTM", MARKUP_SETTING_AUTO, MARKUP_HTML},
        {"page.xhtml", MARKUP_SETTING_AUTO, MARKUP_HTML},
        {"letter.txt", MARKUP_SETTING_AUTO, MARKUP_TEXT},
        {"notes", MARKUP_SETTING_AUTO, MARKUP_TEXT},
        {".md", MARKUP_SETTING_AUTO, MARKUP_TEXT},         // a hidden file's name, no extension
        {"x.md/notes", MARKUP_SETTING_AUTO, MARKUP_TEXT},  // only the last part counts
        {"guide.md.txt", MARKUP_SETTING_AUTO, MARKUP_TEXT},
        {"guide.md", MARKUP_SETTING_TEXT, MARKUP_TEXT},
        {"letter.txt", MARKUP_SETTING_MARKDOWN, MARKUP_MARKDOWN},
        {"guide.md", MARKUP_SETTING_HTML, MARKUP_HTML},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markup_kind_of(c.path, c.setting), c.kind) << c.path << " " << c.setting;
}

TEST(MarkupKind, SettingNamesAreTheFourKindsInAnyCase)
{
    int16_t value = -1;
    EXPECT_TRUE(markup_setting_of_name("markdown", value));
    EXPECT_EQ(value, MARKUP_SETTING_MARKDOWN);
    EXPECT_TRUE(markup_setting_of_name("Auto", value));
    EXPECT_EQ(value, MARKUP_SETTING_AUTO);
    for (const char* bad : {"md", "", "htmlx", "text "}) {
        value = 7;
        EXPECT_FALSE(markup_setting_of_name(bad, value)) << bad;
        EXPECT_EQ(value, 7) << bad;
    }
}

}  // namespace
