// The memory back end for tests: keys come from a script, the grid is kept as
// shown. Reading past the end of the script throws ScriptEnded, which GoogleTest
// reports as a failure of that test (the program itself never catches it).
#pragma once
#include <cstddef>
#include <exception>
#include <string_view>

struct Screen;

// Lone surrogates: no character has these code points.
constexpr int UNDECODED_KEY_BASE = 0xDC00;

struct ScriptEnded : std::exception {
    const char* what() const noexcept override
    {
        return "the key script ran out: the screen waited for a key the test did not give";
    }
};

// Empty script, no bells, nothing shown; has_colors is the terminal's answer.
void memory_backend_reset(bool has_colors);
// Append key bytes to the script: a UTF-8 character is read as one key, its code
// point; the byte after a 0 as the scan code it is; a byte that begins no valid
// UTF-8 sequence as UNDECODED_KEY_BASE plus the byte, a key no screen takes.
void memory_backend_keys(std::string_view bytes);
std::size_t memory_backend_keys_left();
int memory_backend_bells();
int memory_backend_shows();
// The grid as it was last shown.
const Screen& memory_backend_shown();
// The grid as it was shown when the last key byte was read: what the user saw
// when pressing it (a show after the key does not change it).
const Screen& memory_backend_shown_at_read();
// For fuzzing: past the end of the script every read gives Esc instead of throwing.
void memory_backend_set_endless(bool on);
