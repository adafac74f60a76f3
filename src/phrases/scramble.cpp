// The phrase file scrambler. The same operation both scrambles and unscrambles,
// since exclusive-or is its own inverse.
#include "phrases/scramble.h"

ScrambleState scramble_state = {0};

namespace {

// A constant of the program: files scrambled with other bytes do not read back.
constexpr unsigned char SCRAMBLE_KEY[SCRAMBLE_KEY_SIZE] = {
    0xA7, 0x3D, 0x5E, 0xC1, 0x92, 0x6B, 0xF4, 0x18, 0x2F, 0xD9,
    0x71, 0xB3, 0x4C, 0xE5, 0x86, 0x0B, 0x57, 0xCA, 0x39, 0x9E,
};

// The key four times over: eighty bytes are whole turns of the key and whole
// sixteen-byte pieces, which the compiler combines sixteen at a time.
constexpr int KEY_TURNS_SIZE = 4 * SCRAMBLE_KEY_SIZE;
struct KeyTurns {
    unsigned char bytes[KEY_TURNS_SIZE];
};
constexpr KeyTurns key_turns()
{
    KeyTurns turns{};
    for (int i = 0; i < KEY_TURNS_SIZE; ++i)
        turns.bytes[i] = SCRAMBLE_KEY[i % SCRAMBLE_KEY_SIZE];
    return turns;
}
constexpr KeyTurns KEY_TURNS = key_turns();

}  // namespace

void reset_scramble() { scramble_state.position = 0; }

unsigned char scramble_char(unsigned char c)
{
    unsigned char out = static_cast<unsigned char>(c ^ SCRAMBLE_KEY[scramble_state.position]);
    scramble_state.position = (scramble_state.position + 1) % SCRAMBLE_KEY_SIZE;
    return out;
}

int unscramble_bytes(unsigned char* bytes, std::size_t size, int position)
{
    std::size_t i = 0;
    for (; i < size && position != 0; ++i) {
        bytes[i] = static_cast<unsigned char>(bytes[i] ^ SCRAMBLE_KEY[position]);
        position = position + 1 == SCRAMBLE_KEY_SIZE ? 0 : position + 1;
    }
    for (; size - i >= KEY_TURNS_SIZE; i += KEY_TURNS_SIZE) {
        for (int k = 0; k < KEY_TURNS_SIZE; ++k)
            bytes[i + k] = static_cast<unsigned char>(bytes[i + k] ^ KEY_TURNS.bytes[k]);
    }
    for (; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(bytes[i] ^ SCRAMBLE_KEY[position]);
        position = position + 1 == SCRAMBLE_KEY_SIZE ? 0 : position + 1;
    }
    return position;
}
