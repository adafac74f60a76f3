// Throughput of read_token over a generated 10 MB document of English-like text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "check/check_driver.h"
#include "config/settings.h"
#include "text/document_reader.h"

namespace {

using bench::GeneratedDocument;

constexpr size_t DOCUMENT_BYTES = 10 * 1000 * 1000;

// Words of varied length and punctuation, sentences of 5 to 25 words, a
// paragraph break now and then.
const GeneratedDocument& document()
{
    static const std::vector<std::string> WORDS = bench::document_words({
        "get",     "here",  "between", "both", "life",  "being", "under", "never", "day",   "same",
        "another", "know",  "while",   "last", "might", "us",    "great", "old",   "year",  "off",
        "come",    "since", "against", "go",   "came",  "right", "used",  "take",  "three",
    });
    static GeneratedDocument generated(
        bench::random_sentences(WORDS, DOCUMENT_BYTES, 20240, 5, 25, true));
    return generated;
}

void read_whole_document(benchmark::State& state, bool strict)
{
    const GeneratedDocument& doc = document();
    reset_settings();
    settings.STRICT_WORDS = strict ? 1 : 0;
    bench::read_all_tokens(state, doc);
}

void BM_ReadTokenStrictWords(benchmark::State& state) { read_whole_document(state, true); }
void BM_ReadTokenAllTokens(benchmark::State& state) { read_whole_document(state, false); }

}  // namespace

BENCHMARK(BM_ReadTokenStrictWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTokenAllTokens)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
