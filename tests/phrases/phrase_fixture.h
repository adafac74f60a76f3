// Shared set-up of the phrase database tests: an empty pool and table, batch mode
// so that messages go to standard error, and helpers that build small tables.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "phrases/phrase_table.h"

class PhraseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Parses each line and appends it to the table in the order given (as the loader does).
void fill_table(std::initializer_list<const char*> lines);
// The phrase text of the entry at index, or "(none)".
std::string text_at(int index);
std::string description_at(int index);
std::string suggestion_at(int index);
// Leaves exactly free bytes unused in the string pool.
void leave_in_pool(int free);
// The message lines that a call wrote to standard error in batch mode.
template <typename F>
std::string messages_of(F&& call)
{
    ::testing::internal::CaptureStderr();
    call();
    return ::testing::internal::GetCapturedStderr();
}
