// Word statistics, the reading grade, the overall-style score and the summary text.
#pragma once
#include "config/settings.h"
#include <cstdint>

struct Token;

extern bool be_verb_flag;

// Document start: no sentence under way and no word recorded yet.
void reset_statistics_state();
// Document end: words without a sentence end make one sentence.
void end_word_statistics();

// Record a word the first time the reader returns it, with what the reader
// learnt of it while reading it: the length of its norm, count_syllables and
// is_sentence_end.
void update_word_statistics(const Token& token, int norm_length, uint16_t syllables,
                            bool sentence_end);
float reading_grade(uint32_t words, uint32_t sentences, uint32_t complex_words);
int style_score();
// The percentage of the sentences without a be-verb before their end, truncated.
uint32_t active_share(uint32_t sentences);
const char* score_band(int score);

// The figures of a document's summary, as its text gives them.
struct SummaryFigures {
    uint32_t problems_detected;
    uint32_t problems_reported;
    uint32_t words;
    uint32_t sentences;
    double syllables_per_word;
    double words_per_sentence;
    uint32_t active_voice_percent;  // of the sentences
    int active_voice_limit;         // the percentage below which passive ones are pointed out
    float reading_grade;            // years of schooling
    float target_reader_level;
    int style_score;  // 1-100, 0 when undefined
    const char* style_band;
};

SummaryFigures summary_figures();

// Writes one string without adding anything; returns false when the write failed.
using LineWriter = bool (*)(const char* text);
// Write the whole summary, lines ended by the separator; stops at the first failed
// write and returns false then.
bool write_summary(LineWriter writer, const char* separator, char bullet);
