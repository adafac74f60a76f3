// The screen fixture and its key names, cell readers and failure dump.
#include "support/screen_fixture.h"
#include "check/outputs.h"

#include <cstdio>

#include "config/settings.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "ui/key_bar.h"
#include "ui/windows.h"

namespace {

struct NamedKey {
    const char* name;
    bool extended;
    int code;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"F1", true, SCAN_F1},
    {"F2", true, SCAN_F2},
    {"F3", true, SCAN_F3},
    {"F4", true, SCAN_F4},
    {"F5", true, SCAN_F5},
    {"F6", true, SCAN_F6},
    {"F7", true, SCAN_F7},
    {"F8", true, SCAN_F8},
    {"F9", true, SCAN_F9},
    {"F10", true, SCAN_F10},
    {"Shift+F4", true, SCAN_SHIFT_F4},
    {"Ctrl+F4", true, SCAN_CTRL_F4},
    {"Alt+F4", true, SCAN_ALT_F4},
    {"Home", true, SCAN_HOME},
    {"Up", true, SCAN_UP},
    {"PageUp", true, SCAN_PAGE_UP},
    {"Left", true, SCAN_LEFT},
    {"Right", true, SCAN_RIGHT},
    {"End", true, SCAN_END},
    {"Down", true, SCAN_DOWN},
    {"PageDown", true, SCAN_PAGE_DOWN},
    {"Insert", true, SCAN_INSERT},
    {"Delete", true, SCAN_DELETE},
    {"Esc", false, CHAR_ESC},
    {"Enter", false, CHAR_ENTER},
    {"Tab", false, CHAR_TAB},
    {"Backspace", false, CHAR_BACKSPACE},
    {"Space", false, ' '},
    // What Alt with a key, or an escape sequence the terminal does not know, reads as.
    {"Unknown", true, SCAN_UNKNOWN},
};

void set_up_screen(bool has_colors)
{
    reset_settings();
    memory_backend_reset(has_colors);
    console_reset();
    init_screen();
    init_key_bar();
    run_output = &OUTPUT_SCREEN;
}

const Cell& cell(int column, int row)
{
    static const Cell outside{' ', 0};
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > SCREEN_ROWS) {
        ADD_FAILURE() << "cell " << column << "," << row << " is off the 80 x 25 screen";
        return outside;
    }
    return screen.cells[row - 1][column - 1];
}

// One row's attributes as runs: "1-20=1F 21-80=07".
std::string attribute_runs(int row)
{
    std::string out;
    int start = 1;
    for (int column = 2; column <= SCREEN_COLUMNS + 1; ++column) {
        if (column <= SCREEN_COLUMNS &&
            screen.cells[row - 1][column - 1].attr == screen.cells[row - 1][start - 1].attr)
            continue;
        char run[32];
        std::snprintf(run, sizeof run, "%s%d-%d=%02X", out.empty() ? "" : " ", start, column - 1,
                      screen.cells[row - 1][start - 1].attr);
        out += run;
        start = column;
    }
    return out;
}

}  // namespace

std::string key_bytes(std::string_view name)
{
    for (const NamedKey& key : NAMED_KEYS) {
        if (name != key.name)
            continue;
        std::string bytes;
        if (key.extended)
            bytes.push_back('\0');
        bytes.push_back(static_cast<char>(key.code));
        return bytes;
    }
    if (name.size() == 1 && name[0] >= 32 && name[0] < 127)
        return std::string(name);
    ADD_FAILURE() << "no key is named \"" << name << "\"";
    return {};
}

std::string screen_dump()
{
    std::string out = "Screen (row |text| then attributes as column runs = hex byte):\n";
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d |", row);
        out += label;
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            char glyph[4];
            out.append(glyph, unicode_to_utf8(screen.cells[row - 1][column - 1].ch, glyph));
        }
        out += "|\n      " + attribute_runs(row) + "\n";
    }
    char tail[160];
    std::snprintf(tail, sizeof tail,
                  "window %d (%d,%d)-(%d,%d), cursor %d,%d in it, attribute %02X, %zu key "
                  "bytes unread\n",
                  current_window(), screen.left, screen.top, screen.right, screen.bottom,
                  screen.column, screen.row, console_attribute(), memory_backend_keys_left());
    out += tail;
    return out;
}

void ScreenFixture::SetUp() { set_up_screen(true); }

void ScreenFixture::TearDown()
{
    if (HasFailure())
        std::fprintf(stderr, "%s", screen_dump().c_str());
}

void ScreenFixture::monochrome() { set_up_screen(false); }

void ScreenFixture::keys(std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        memory_backend_keys(key_bytes(name));
}

void ScreenFixture::type(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            ADD_FAILURE() << "type() takes printable characters; use keys() for "
                          << static_cast<int>(static_cast<unsigned char>(c));
    }
    memory_backend_keys(text);
}

std::size_t ScreenFixture::keys_left() const { return memory_backend_keys_left(); }

std::string ScreenFixture::row_text(int row) const
{
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column)
        text.push_back(static_cast<char>(char_at(column, row)));
    return text;
}

std::string ScreenFixture::row_utf8(int row) const
{
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        char glyph[4];
        text.append(glyph, unicode_to_utf8(cell(column, row).ch, glyph));
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string ScreenFixture::row_trimmed(int row) const
{
    std::string text = row_text(row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

unsigned char ScreenFixture::char_at(int column, int row) const
{
    int byte = unicode_to_cp437(cell(column, row).ch);
    return byte < 0 ? '?' : static_cast<unsigned char>(byte);
}

char32_t ScreenFixture::character_at(int column, int row) const { return cell(column, row).ch; }

unsigned char ScreenFixture::attr_at(int column, int row) const { return cell(column, row).attr; }

int ScreenFixture::fg_at(int column, int row) const { return cell(column, row).attr & 0x0F; }

int ScreenFixture::bg_at(int column, int row) const { return (cell(column, row).attr >> 4) & 7; }

bool ScreenFixture::blink_at(int column, int row) const
{
    return (cell(column, row).attr & 0x80) != 0;
}

int ScreenFixture::find_in_row(int row, std::string_view text) const
{
    std::size_t at = row_text(row).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}
