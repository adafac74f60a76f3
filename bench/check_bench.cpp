// Throughput of a whole check of a generated 10 MB document in the line format
// (standard output sent to /dev/null): with an empty phrase table, and with the
// phrase file of the build tree when one is there.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "bench_support.h"
#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"

namespace {

using bench::GeneratedDocument;

constexpr size_t DOCUMENT_BYTES = 10 * 1000 * 1000;

// Common words with phrases of the list, spellings and punctuation among them.
const GeneratedDocument& document()
{
    static const std::vector<std::string> WORDS = bench::document_words({
        "a lot",
        "in order to",
        "at this point in time",
        "utilize",
        "realise",
        "realize",
    });
    static GeneratedDocument generated(
        bench::random_sentences(WORDS, DOCUMENT_BYTES, 20241, 5, 25, true));
    return generated;
}

void run_checks(benchmark::State& state)
{
    const GeneratedDocument& doc = document();
    if (doc.path.empty()) {
        state.SkipWithError("cannot write the generated document");
        return;
    }
    run_output = &OUTPUT_LINES;
    uint32_t detected = 0;
    {
        bench::QuietOutput quiet;
        for (auto _ : state) {
            check_document(doc.path.c_str());
            detected = counters.problems_detected;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size));
    state.counters["words"] = static_cast<double>(counters.words);
    state.counters["problems"] = static_cast<double>(detected);
    state.counters["phrases"] = static_cast<double>(phrase_count());
}

void BM_CheckDocumentNoPhrases(benchmark::State& state)
{
    reset_settings();
    reset_string_pool();
    phrase_table.count = 0;
    rebuild_letter_index();
    run_checks(state);
}

void BM_CheckDocumentPhraseFile(benchmark::State& state)
{
    const std::string file = bench::phrase_file_path();
    if (access(file.c_str(), R_OK) != 0) {
        state.SkipWithError("no phrase file found");
        return;
    }
    reset_settings();
    reset_string_pool();
    phrase_table.count = 0;
    set_pattern_file(file.c_str());
    run_output = &OUTPUT_LINES;
    if (load_phrase_file() != 0) {
        state.SkipWithError("the phrase file did not load");
        return;
    }
    run_checks(state);
}

}  // namespace

BENCHMARK(BM_CheckDocumentNoPhrases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDocumentPhraseFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
