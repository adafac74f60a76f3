// The string pool: one fixed block that holds every phrase text.
#include "phrases/string_pool.h"
#include <cstring>

StringPool string_pool;

void reset_string_pool() { string_pool.next = 1; string_pool.block[0] = '\0'; }
uint16_t pool_store(const char*) { return 0; }
const char* pool_text(uint16_t offset) { return string_pool.block + offset; }
