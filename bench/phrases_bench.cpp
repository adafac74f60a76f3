// Throughput of phrase matching with the default phrase list of the build tree:
// first_candidate over the words of a generated text, match_phrases over a
// generated document, and a whole check of a generated 10 MB document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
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

// The default list filled up to the table's 1500 entries: 450 generated ones
// with wildcards in their first words (a prefix and a suffix, "re*ment"; a
// prefix, "re*"; a letter left open, "c?nt*"; a letter and a suffix, "s*ness")
// and the rest with generated literal first words, each with a second word.
bool fill_full_table()
{
    static const char* const PREFIXES[] = {
        "re",   "un",    "in",    "dis",   "con", "com",   "pre",  "pro",  "ex",   "de",
        "over", "under", "trans", "inter", "sub", "super", "mis",  "non",  "anti", "auto",
        "co",   "en",    "em",    "fore",  "mid", "out",   "post", "semi", "tri",  "bi"};
    static const char* const SUFFIXES[] = {"ness", "ment", "ing",  "tion", "able", "ible",
                                           "ly",   "ful",  "less", "ous",  "ive",  "ize",
                                           "ise",  "ed",   "er",   "est",  "ity",  "al"};
    static const char* const SECONDS[] = {"the",  "of",  "and", "to", "in",   "a",  "is",
                                          "that", "for", "it",  "as", "with", "on", "by"};
    std::mt19937 random(1500);
    auto pick = [&](const auto& list) {
        return std::string(list[random() % (sizeof list / sizeof list[0])]);
    };
    std::vector<std::string> lines;
    int wild = 0;
    while (phrase_count() + static_cast<int>(lines.size()) < PHRASE_MAX) {
        std::string first;
        if (wild < 450) {
            int shape = static_cast<int>(random() % 20);
            if (shape < 8)
                first = pick(PREFIXES) + "*" + pick(SUFFIXES);
            else if (shape < 13)
                first = pick(PREFIXES) + "*";
            else if (shape < 17)
                first = std::string(1, static_cast<char>('a' + random() % 26)) + "?" +
                        pick(PREFIXES) + "*";
            else
                first =
                    std::string(1, static_cast<char>('a' + random() % 26)) + "*" + pick(SUFFIXES);
            ++wild;
        } else {
            int letters = 4 + static_cast<int>(random() % 6);
            for (int i = 0; i < letters; ++i)
                first += static_cast<char>('a' + random() % 26);
        }
        lines.push_back(first + " " + pick(SECONDS) + "|Wordy|Omit|5");
    }
    for (const std::string& line : lines) {
        PhraseEntry entry;
        if (parse_phrase_line(line.c_str(), entry) != 0)
            return false;
        phrase_table.entries[phrase_table.count++] = entry;
    }
    auto text_of = [](const PhraseEntry& e) {
        char text[PHRASE_TEXT_CAPACITY];
        phrase_text(e, text, sizeof text);
        return std::string(text);
    };
    std::stable_sort(phrase_table.entries, phrase_table.entries + phrase_table.count,
                     [&](const PhraseEntry& a, const PhraseEntry& b) {
                         return compare_phrase_texts(text_of(a).c_str(), text_of(b).c_str()) < 0;
                     });
    rebuild_letter_index();
    return true;
}

// The whole check of the same document as BM_WholeCheck, with the full table.
void BM_WholeCheckFullTable(benchmark::State& state)
{
    if (!load_default_list()) {
        state.SkipWithError("build/tavrel.tvp is not there");
        return;
    }
    quiet_problems();
    bench::GeneratedDocument doc(generated_text(DOCUMENT_BYTES));
    static bool filled = fill_full_table();
    if (!filled || phrase_count() != PHRASE_MAX) {
        state.SkipWithError("the full table could not be built");
        return;
    }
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
// After the others: it fills the table that they share.
BENCHMARK(BM_WholeCheckFullTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
