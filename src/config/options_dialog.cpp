// The options dialog: a reduced form with the reporting level and the target reader's
// level, both aligned at screen column 28.
#include "config/options_dialog.h"

#include <cmath>
#include <cstdio>

#include "config/settings.h"
#include "ui/console.h"
#include "ui/form_editor.h"
#include "ui/windows.h"

namespace {

constexpr const char* LEVEL_LABEL = "Reporting level:";
constexpr const char* TARGET_LABEL = "Target reader's level:";
constexpr double TARGET_MIN = 1.0;
constexpr double TARGET_MAX = 20.0;

// "%.1f" without the locale: the form reads the point back, whatever LC_NUMERIC says.
void format_tenths(double value, char* out, std::size_t size)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e9) {
        std::snprintf(out, size, "%s", value < 0 ? "-1e9" : "1e9");
        return;
    }
    long long tenths = std::llround(std::fabs(value) * 10.0);
    std::snprintf(out, size, "%s%lld.%lld", value < 0 && tenths > 0 ? "-" : "", tenths / 10,
                  tenths % 10);
}

double clamp_target(double value)
{
    if (!(value >= TARGET_MIN))
        return TARGET_MIN;
    return value > TARGET_MAX ? TARGET_MAX : value;
}

}  // namespace

double parse_decimal(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
        sign = *p++ == '-' ? -1.0 : 1.0;
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10.0)
            value += (*p - '0') * scale;
    }
    return sign * value;
}

void options_dialog()
{
    ColorPair colors = context_colors();
    select_window(WIN_TEXT);
    set_colors(colors.fg, colors.bg);
    console_clear();
    char level[16];
    char target[32];
    std::snprintf(level, sizeof level, "%d", static_cast<int>(settings.REPORTING_LEVEL));
    format_tenths(settings.TARGET_READER_LEVEL, target, sizeof target);
    reset_form();
    add_field(10, 2, 1, LEVEL_LABEL, level);
    add_field(4, 4, 4, TARGET_LABEL, target);
    run_form(false);
    // One cell: a digit gives 0 to 9, anything else 0.
    settings.REPORTING_LEVEL = static_cast<int16_t>(parse_decimal(field_text(LEVEL_LABEL)));
    settings.TARGET_READER_LEVEL =
        static_cast<float>(clamp_target(parse_decimal(field_text(TARGET_LABEL))));
    select_window(WIN_TEXT);
    set_colors(colors.fg, colors.bg);
    console_clear();
}
