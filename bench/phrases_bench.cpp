// Throughput of phrase matching with the default phrase list of the build tree:
// first_candidate over the words of a generated text, match_phrases over a
// generated document, and a whole check of a generated 10 MB document.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_match.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

constexpr std::size_t DOCUMENT_BYTES = 10 * 1000 * 1000;

// Loads the build tree's tavrel.tvp; false when it is not there.
bool load_default_list()
{
    static int loaded = -1;
    if (loaded >= 0)
        return loaded == 1;
    run_output = &OUTPUT_LINES;
    reset_string_pool();
    set_pattern_file(bench::phrase_file_path().c_str());
    loaded = load_phrase_file() == 0 && phrase_count() > 0 ? 1 : 0;
    return loaded == 1;
}

// Words of the list mixed with common words, in sentences, to about bytes long.
std::string generated_text(std::size_t bytes)
{
    std::vector<std::string> words = {
        "the",     "of",     "and",   "to",    "in",    "is",    "was",   "that",   "for",
        "it",      "with",   "as",    "his",   "on",    "be",    "at",    "by",     "this",
        "had",     "not",    "are",   "but",   "from",  "or",    "have",  "they",   "which",
        "one",     "you",    "were",  "her",   "all",   "she",   "there", "would",  "their",
        "we",      "him",    "been",  "has",   "when",  "who",   "will",  "more",   "no",
        "if",      "out",    "so",    "said",  "what",  "up",    "about", "into",   "them",
        "can",     "only",   "other", "new",   "some",  "could", "time",  "these",  "two",
        "may",     "first",  "any",   "my",    "now",   "such",  "like",  "our",    "over",
        "man",     "even",   "most",  "made",  "after", "also",  "many",  "before", "must",
        "through", "years",  "where", "much",  "way",   "well",  "down",  "should", "because",
        "each",    "people", "how",   "state", "good",  "make",  "world", "still",  "own",
        "see",     "work",   "long",  "1994",  "(see",  "page)"};
    for (int i = 0; i < phrase_count(); i += 7) {
        std::string phrase;
        const PhraseEntry& entry = *phrase_at(i);
        for (int w = 0; w < PHRASE_WORDS && phrase_word(entry, w)[0]; ++w) {
            for (const char* p = phrase_word(entry, w); *p; ++p)
                phrase += (*p == '*' || *p == '?') ? 'e' : *p;
            phrase += ' ';
        }
        phrase.pop_back();
        words.push_back(phrase);
    }
    return bench::random_sentences(words, bytes, 7001, 6, 22, false);
}

void quiet_problems()
{
    settings.REPORTING_LEVEL = 30000;  // everything counted, nothing written
}

void BM_FirstCandidate(benchmark::State& state)
{
    if (!load_default_list()) {
        state.SkipWithError("build/tavrel.tvp is not there");
        return;
    }
    bench::GeneratedDocument doc(generated_text(1000 * 1000));
    const std::string& path = doc.path;
    std::vector<Token> tokens;
    if (open_document(path.c_str())) {
        state.SkipWithError("cannot open the generated document");
        return;
    }
    reset_reader_state();
    Token token;
    while (read_token(token))
        tokens.push_back(token);
    close_document();
    std::size_t bytes = 0;
    for (const Token& t : tokens)
        bytes += std::strlen(t.text) + 1;
    for (auto _ : state) {
        int found = 0;
        for (const Token& t : tokens)
            found += first_candidate(t) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_MatchPhrases(benchmark::State& state)
{
    if (!load_default_list()) {
        state.SkipWithError("build/tavrel.tvp is not there");
        return;
    }
    quiet_problems();
    bench::GeneratedDocument doc(generated_text(DOCUMENT_BYTES));
    const std::string& path = doc.path;
    for (auto _ : state) {
        if (open_document(path.c_str())) {
            state.SkipWithError("cannot open the generated document");
            break;
        }
        reset_reader_state();
        reset_counters();
        clear_problem_words();
        Token token;
        while (read_token(token))
            match_phrases(token);
        close_document();
        benchmark::DoNotOptimize(counters.problems_detected);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DOCUMENT_BYTES));
}

void BM_WholeCheck(benchmark::State& state)
{
    if (!load_default_list()) {
        state.SkipWithError("build/tavrel.tvp is not there");
        return;
    }
    quiet_problems();
    bench::GeneratedDocument doc(generated_text(DOCUMENT_BYTES));
    bench::QuietOutput quiet;
    for (auto _ : state) {
        check_document(doc.path.c_str());
        benchmark::DoNotOptimize(counters.words);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DOCUMENT_BYTES));
}

}  // namespace

BENCHMARK(BM_FirstCandidate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchPhrases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCheck)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
