// The 64000-byte pool that holds every phrase text. It only grows.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int POOL_SIZE = 64000;

struct StringPool {
    char block[POOL_SIZE];
    uint16_t next;  // allocation point; offset 0 is never handed out
};

extern StringPool string_pool;

void reset_string_pool();
// Store a copy of the text; returns its offset, or 0 when the pool has no room.
uint16_t pool_store(const char* text);
// The same for the n bytes at text, which hold no NUL.
uint16_t pool_store_bytes(const char* text, std::size_t n);
const char* pool_text(uint16_t offset);
