// The syllables of a model's word, counted literally: the characters form runs
// of vowels and of others, and each run of the kind the word does not begin
// with is one syllable; a word has at least one. Shared by the models of code
// page 437 and of UTF-8 reading, which tell vowels apart in their own ways.
#pragma once
#include <cstddef>

// vowel_at(i) for i below length says whether character i is a vowel.
template <typename VowelAt>
unsigned model_syllable_runs(size_t length, VowelAt vowel_at)
{
    unsigned count = 0;
    bool vowel_pending = false;
    bool other_pending = false;
    size_t i = 0;
    while (i < length) {
        bool vowel_run = vowel_at(i);
        while (i < length && vowel_at(i) == vowel_run)
            ++i;
        if (vowel_run) {
            if (other_pending) {
                ++count;
                other_pending = false;
            } else {
                vowel_pending = true;
            }
        } else if (vowel_pending) {
            ++count;
            vowel_pending = false;
        } else {
            other_pending = true;
        }
    }
    return count == 0 ? 1 : count;
}
