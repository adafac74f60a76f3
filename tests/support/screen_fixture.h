// A GoogleTest fixture for screen tests on the memory back end: settings,
// console, screen and key bar set up; keys scripted by name; the grid read back
// by row and cell; the whole screen dumped when a test fails.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

// The bytes read_key reads for a key named "F1", "Shift+F4", "PageDown", "Esc",
// "Enter", "Tab", "Backspace", "Space", "Unknown" (the key Alt+letter reads as) or a
// single printable character ("y").
// An unknown name is a test failure and gives an empty string.
std::string key_bytes(std::string_view name);

// The 80 x 25 grid as text (UTF-8 glyphs) with a run-length map of attributes.
std::string screen_dump();

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Switch to a terminal without colours and set the screen up again.
    void monochrome();
    // Append named keys to the script.
    void keys(std::initializer_list<std::string_view> names);
    // Append printable characters (UTF-8) to the script as typed.
    void type(std::string_view text);
    // Key bytes still unread.
    std::size_t keys_left() const;

    // Screen row (1-based) of the live grid: its 80 CP437 bytes, '?' for a character
    // the code page lacks.
    std::string row_text(int row) const;
    // The row's characters as UTF-8, trailing blanks removed.
    std::string row_utf8(int row) const;
    // Row text with trailing blanks removed.
    std::string row_trimmed(int row) const;
    // The character and attribute of a cell (1-based column and row): its CP437 byte
    // ('?' when it has none), or its Unicode character.
    unsigned char char_at(int column, int row) const;
    char32_t character_at(int column, int row) const;
    unsigned char attr_at(int column, int row) const;
    int fg_at(int column, int row) const;  // low four bits
    int bg_at(int column, int row) const;  // bits 4-6
    bool blink_at(int column, int row) const;
    // Column (1-based) where text first appears on a row, or 0.
    int find_in_row(int row, std::string_view text) const;
};
