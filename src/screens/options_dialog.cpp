// The options dialog: a reduced form with the reporting level and the target reader's
// level, both aligned at screen column 28.
#include "screens/options_dialog.h"

#include <cstdio>
#include <cstring>

#include "config/config_file.h"
#include "config/settings.h"
#include "ui/console.h"
#include "ui/form_editor.h"
#include "ui/windows.h"

namespace {

constexpr const char* LEVEL_LABEL = "Reporting level:";
constexpr const char* TARGET_LABEL = "Target reader's level:";
constexpr double TARGET_MIN = 1.0;
constexpr double TARGET_MAX = 20.0;

double clamp_target(double value)
{
    if (!(value >= TARGET_MIN))
        return TARGET_MIN;
    return value > TARGET_MAX ? TARGET_MAX : value;
}

}  // namespace

void options_dialog()
{
    ColorPair colors = context_colors();
    select_window(WIN_TEXT);
    set_colors(colors.fg, colors.bg);
    console_clear();
    char level[16];
    char target[64];  // the widest float with "%.1f" needs 42
    std::snprintf(level, sizeof level, "%d", static_cast<int>(settings.REPORTING_LEVEL));
    // As the summary prints it, rounded as printf rounds (7.25 gives "7.2"); the program
    // keeps LC_NUMERIC at "C", so the point is a point. The four cells show the first
    // four characters of a wider text (1e10 shows "1000").
    std::snprintf(target, sizeof target, "%.1f", static_cast<double>(settings.TARGET_READER_LEVEL));
    reset_form();
    add_field(10, 2, 1, LEVEL_LABEL, level);
    add_field(4, 4, 4, TARGET_LABEL, target);
    run_form(false);
    // Both read as the configuration file reads its numbers. One cell: a digit gives
    // 0 to 9, anything else 0.
    settings.REPORTING_LEVEL = static_cast<int16_t>(read_decimal_integer(field_text(LEVEL_LABEL)));
    settings.TARGET_READER_LEVEL =
        static_cast<float>(clamp_target(read_decimal_number(field_text(TARGET_LABEL))));
    // A value the user changed holds for the later documents whatever their project
    // files say, as a level given on the command line does.
    if (std::strcmp(field_text(LEVEL_LABEL), level) != 0) {
        chosen_levels.reporting = true;
        chosen_levels.reporting_level = settings.REPORTING_LEVEL;
    }
    if (std::strcmp(field_text(TARGET_LABEL), target) != 0) {
        chosen_levels.target = true;
        chosen_levels.target_level = settings.TARGET_READER_LEVEL;
    }
    select_window(WIN_TEXT);
    set_colors(colors.fg, colors.bg);
    console_clear();
}
