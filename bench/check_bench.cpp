// Throughput of a whole check of a generated 10 MB document in the line format
// (standard output sent to /dev/null): with an empty phrase table, and with the
// phrase file of the build tree when one is there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "check/check_driver.h"
#include "config/settings.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/string_pool.h"
#include "shell/run_mode.h"

namespace {

constexpr size_t DOCUMENT_BYTES = 10 * 1000 * 1000;

std::string english_like_text() {
    static const char* const WORDS[] = {
        "the", "of", "and", "a", "to", "in", "is", "was", "that", "for", "it", "with", "as",
        "his", "on", "be", "at", "by", "this", "had", "not", "are", "but", "from", "or",
        "have", "an", "they", "which", "one", "you", "were", "her", "all", "she", "there",
        "would", "their", "we", "him", "been", "has", "when", "who", "will", "more", "no",
        "if", "out", "so", "said", "what", "up", "its", "about", "into", "than", "them",
        "can", "only", "other", "new", "some", "could", "time", "these", "two", "may",
        "then", "do", "first", "any", "my", "now", "such", "like", "our", "over", "man",
        "me", "even", "most", "made", "after", "also", "did", "many", "before", "must",
        "through", "years", "where", "much", "your", "way", "well", "down", "should",
        "because", "each", "just", "those", "people", "how", "too", "little", "state",
        "good", "very", "make", "world", "still", "own", "see", "men", "work", "long",
        "a lot", "in order to", "at this point in time", "utilize", "realise", "realize",
        "government", "development", "information", "administration", "responsibility",
        "don't", "it's", "(see", "page)", "well-known", "1992", "U.S.", "e.g.", "\"quoted\""};
    std::mt19937 random(20241);
    std::uniform_int_distribution<size_t> word(0, sizeof WORDS / sizeof WORDS[0] - 1);
    std::uniform_int_distribution<int> sentence_length(5, 25);
    std::string text;
    text.reserve(DOCUMENT_BYTES + 256);
    while (text.size() < DOCUMENT_BYTES) {
        int n = sentence_length(random);
        for (int i = 0; i < n; ++i) {
            std::string w = WORDS[word(random)];
            if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
            text += w;
            text += i + 1 == n ? ". " : (i % 7 == 6 ? ", " : " ");
        }
        if (random() % 8 == 0) text += "\n\n";
    }
    return text;
}

struct GeneratedDocument {
    std::string path;
    size_t size = 0;
    GeneratedDocument() {
        char name[] = "/tmp/tavrel-bench-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return;
        std::string text = english_like_text();
        if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            path = name;
            size = text.size();
        }
        close(fd);
    }
    ~GeneratedDocument() {
        if (!path.empty()) unlink(path.c_str());
    }
};

const GeneratedDocument& document() {
    static GeneratedDocument generated;
    return generated;
}

// Standard output to /dev/null for the duration of a benchmark.
struct QuietOutput {
    int saved = -1;
    QuietOutput() {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietOutput() {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    }
};

void run_checks(benchmark::State& state) {
    const GeneratedDocument& doc = document();
    if (doc.path.empty()) {
        state.SkipWithError("cannot write the generated document");
        return;
    }
    run_mode = RUN_LINES;
    uint32_t detected = 0;
    {
        QuietOutput quiet;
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

void BM_CheckDocumentNoPhrases(benchmark::State& state) {
    reset_settings();
    reset_string_pool();
    phrase_table.count = 0;
    rebuild_letter_index();
    run_checks(state);
}

// The phrase file to measure with: $TAVREL_PHRASE_FILE, else the one at the top
// of this benchmark's build tree, else build/tavrel.tvp below the current directory.
std::string phrase_file_path() {
    const char* named = getenv("TAVREL_PHRASE_FILE");
    if (named != nullptr && *named != '\0') return named;
    char exe[PATH_CAPACITY];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        std::string dir(exe);
        dir = dir.substr(0, dir.rfind('/'));  // .../bench
        std::string beside = dir.substr(0, dir.rfind('/')) + "/tavrel.tvp";
        if (access(beside.c_str(), R_OK) == 0) return beside;
    }
    return "build/tavrel.tvp";
}

void BM_CheckDocumentPhraseFile(benchmark::State& state) {
    const std::string file = phrase_file_path();
    if (access(file.c_str(), R_OK) != 0) {
        state.SkipWithError("no phrase file found");
        return;
    }
    reset_settings();
    reset_string_pool();
    phrase_table.count = 0;
    set_pattern_file(file.c_str());
    run_mode = RUN_LINES;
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
