// The string pool: one fixed 64000-byte block that holds every phrase text.
// Texts are only ever added; offset 0 stays zero and reads as the empty text.
#include "phrases/string_pool.h"
#include <cstring>

StringPool string_pool = {{}, 1};

void reset_string_pool() { string_pool.next = 1; }

uint16_t pool_store(const char* text) { return pool_store_bytes(text, std::strlen(text)); }

uint16_t pool_store_bytes(const char* text, std::size_t n)
{
    std::size_t at = string_pool.next;
    if (at + n + 1 > static_cast<std::size_t>(POOL_SIZE))
        return 0;
    std::memcpy(string_pool.block + at, text, n);
    string_pool.block[at + n] = '\0';
    string_pool.next = static_cast<uint16_t>(at + n + 1);
    return static_cast<uint16_t>(at);
}

const char* pool_text(uint16_t offset)
{
    if (offset >= POOL_SIZE)
        return "";
    return string_pool.block + offset;
}
