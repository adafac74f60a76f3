// The ASCII letter and digit tests that the reader, the rules, the phrase code,
// the configuration and the file dialog share. They are on the per-word path,
// so they stay constexpr and inline; none of them looks at the locale.
#pragma once

constexpr bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(char c) { return is_upper_letter(c) || is_lower_letter(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A capital made small; every other byte, a byte of a UTF-8 sequence included,
// stays as it is.
constexpr char to_lower_letter(char c)
{
    return is_upper_letter(c) ? static_cast<char>(c | 0x20) : c;
}
