// Speed of the wildcard matcher on the spelling tables, and of the word rules over
// a generated 10 MB document, with a count of heap allocations made while checking.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "rules/preposition_rules.h"
#include "rules/wildcard.h"
#include "rules/word_rules.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/statistics.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// The counting allocator pairs malloc with free; GCC cannot see that through the
// replaced operators and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    std::abort();  // out of memory in a benchmark: nothing to recover
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr const char* TYPICAL_WORDS[] = {
    "the",         "organise",    "realize",   "otherwise", "document",   "writing",
    "sentence",    "advertise",   "expertise", "size",      "organizing", "of",
    "information", "criticising", "paradise",  "a",         "through",    "checked",
};

constexpr const char* SPELLING_PATTERNS[] = {
    "*ise*",      "*ising",    "ris*",    "wis*",     "promis*",  "otherwis*",
    "rais*",      "surpris*",  "aris*",   "appris*",  "revis*",   "nois*",
    "exercis*",   "multise*",  "vivise*", "antise*",  "paradis*", "practis*",
    "enterpris*", "advertis*", "advis*",  "compris*", "disease*", "expertise",
    "prais*",     "*ize*",     "*izing",  "siz*",     "priz*",
};

void BM_MatchSpellingTables(benchmark::State& state)
{
    long matches = 0;
    for (auto _ : state) {
        for (const char* word : TYPICAL_WORDS)
            for (const char* pattern : SPELLING_PATTERNS)
                matches += match_wildcard(pattern, word);
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * std::size(TYPICAL_WORDS) *
                            std::size(SPELLING_PATTERNS));
}
BENCHMARK(BM_MatchSpellingTables);

void BM_MatchManyStars(benchmark::State& state)
{
    std::string word(39, 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(match_wildcard("aa*a*a*a*a*a*a*a*a*a*a*ab", word.c_str()));
}
BENCHMARK(BM_MatchManyStars);

// Ordinary prose with a problem every few sentences: doubled words, small letters
// after a full stop, i.e. forms, spacing, quotation marks, spellings, prepositions.
const char* const SENTENCES[] = {
    "The committee will organise the meeting in the spring of next year. ",
    "We saw the the report, and it was clear. ",
    "Most of the members agreed that the plan of the office was sound. ",
    "It ended early. then everyone went home for the evening. ",
    "Several items remain, i.e. the budget and the schedule. ",
    "The results were \"good\", said the manager to the board. ",
    "Where did the letter come from? Nobody could realize the answer. ",
    "The draft was finished.Next came the review of the figures of the year. ",
    "A careful writer checks every sentence before it goes out to readers. ",
};

std::string make_document(const char* path, size_t bytes)
{
    std::FILE* f = std::fopen(path, "wb");
    size_t written = 0;
    for (size_t i = 0; written < bytes; ++i) {
        const char* s = SENTENCES[i % std::size(SENTENCES)];
        written += std::fwrite(s, 1, std::strlen(s), f);
        if (i % 7 == 6)
            written += std::fwrite("\n", 1, 1, f);
    }
    std::fclose(f);
    return path;
}

void BM_WordRulesTenMegabytes(benchmark::State& state)
{
    char path[] = "/tmp/tavrel-rules-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot create the document");
        return;
    }
    close(fd);
    make_document(path, 10 * 1024 * 1024);
    reset_settings();
    // Every problem is counted; none is shown, so nothing waits for a key.
    settings.REPORTING_LEVEL = 9;
    run_output = &OUTPUT_REPORT;
    long bytes = 0;
    long words = 0;
    long problems = 0;
    long checking_allocations = 0;
    for (auto _ : state) {
        if (open_document(path)) {
            state.SkipWithError("cannot open the document");
            break;
        }
        reset_document_check();
        long before = allocations.load();
        Token token;
        while (read_token(token)) {
            count_of_word(token);
            check_word_rules(token);
            ++words;
        }
        checking_allocations += allocations.load() - before;
        problems += counters.problems_detected;
        bytes += document_length();
        close_document();
    }
    std::remove(path);
    state.SetBytesProcessed(bytes);
    state.counters["words"] =
        benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
    state.counters["problems_per_pass"] =
        static_cast<double>(problems) / static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(checking_allocations);
}
BENCHMARK(BM_WordRulesTenMegabytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
