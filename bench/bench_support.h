// What the benchmarks share: generated English-like documents in a temporary
// file, and the phrase file of the build tree they run from.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "check/check_driver.h"
#include "config/settings.h"
#include "text/check_counters.h"
#include "text/document_reader.h"

namespace bench {

// The most common English words, then long and odd ones; a benchmark's own words
// stand between the two, so that each draws from one list in a fixed order.
inline const std::vector<std::string> COMMON_WORDS = {
    "the",   "of",    "and",    "a",     "to",    "in",     "is",    "was",    "that",    "for",
    "it",    "with",  "as",     "his",   "on",    "be",     "at",    "by",     "this",    "had",
    "not",   "are",   "but",    "from",  "or",    "have",   "an",    "they",   "which",   "one",
    "you",   "were",  "her",    "all",   "she",   "there",  "would", "their",  "we",      "him",
    "been",  "has",   "when",   "who",   "will",  "more",   "no",    "if",     "out",     "so",
    "said",  "what",  "up",     "its",   "about", "into",   "than",  "them",   "can",     "only",
    "other", "new",   "some",   "could", "time",  "these",  "two",   "may",    "then",    "do",
    "first", "any",   "my",     "now",   "such",  "like",   "our",   "over",   "man",     "me",
    "even",  "most",  "made",   "after", "also",  "did",    "many",  "before", "must",    "through",
    "years", "where", "much",   "your",  "way",   "well",   "down",  "should", "because", "each",
    "just",  "those", "people", "how",   "too",   "little", "state", "good",   "very",    "make",
    "world", "still", "own",    "see",   "men",   "work",   "long",
};
inline const std::vector<std::string> LONG_AND_ODD_WORDS = {
    "government", "development", "information", "administration", "responsibility",
    "don't",      "it's",        "(see",        "page)",          "well-known",
    "1992",       "U.S.",        "e.g.",        "\"quoted\""};

// COMMON_WORDS, then middle, then LONG_AND_ODD_WORDS.
inline std::vector<std::string> document_words(const std::vector<std::string>& middle)
{
    std::vector<std::string> words = COMMON_WORDS;
    words.insert(words.end(), middle.begin(), middle.end());
    words.insert(words.end(), LONG_AND_ODD_WORDS.begin(), LONG_AND_ODD_WORDS.end());
    return words;
}

// Sentences of min_words to max_words words drawn from words, the first word
// capitalised, until the text is at least bytes long; with a comma after every
// seventh word and a paragraph break now and then when prose is set.
inline std::string random_sentences(const std::vector<std::string>& words, size_t bytes,
                                    uint32_t seed, int min_words, int max_words, bool prose)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> word(0, words.size() - 1);
    std::uniform_int_distribution<int> sentence_length(min_words, max_words);
    std::string text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        int n = sentence_length(random);
        for (int i = 0; i < n; ++i) {
            std::string w = words[word(random)];
            if (i == 0)
                w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
            text += w;
            text += i + 1 == n ? ". " : (prose && i % 7 == 6 ? ", " : " ");
        }
        if (prose && random() % 8 == 0)
            text += "\n\n";
    }
    return text;
}

// A text written to a fresh file under /tmp, removed again at the end; path is
// empty when the file could not be written.
struct GeneratedDocument {
    std::string path;
    size_t size = 0;
    explicit GeneratedDocument(const std::string& text)
    {
        char name[] = "/tmp/tavrel-bench-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            return;
        if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            path = name;
            size = text.size();
        } else {
            unlink(name);
        }
        close(fd);
    }
    GeneratedDocument(const GeneratedDocument&) = delete;
    GeneratedDocument& operator=(const GeneratedDocument&) = delete;
    ~GeneratedDocument()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
};

// Every round reads the whole document token by token with the settings in
// force, as the check would; the bytes per second and the words counted.
inline void read_all_tokens(benchmark::State& state, const GeneratedDocument& doc)
{
    if (doc.path.empty()) {
        state.SkipWithError("cannot write the generated document");
        return;
    }
    uint64_t words = 0;
    for (auto _ : state) {
        if (open_document(doc.path.c_str())) {
            state.SkipWithError("cannot open the generated document");
            return;
        }
        reset_document_check();
        Token token;
        while (read_token(token))
            benchmark::DoNotOptimize(token.text[0]);
        words = counters.words;
        close_document();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size));
    state.counters["words"] = static_cast<double>(words);
}

// Standard output to /dev/null for the duration of a benchmark.
struct QuietOutput {
    int saved = -1;
    QuietOutput()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    }
};

// The phrase file to measure with: $TAVREL_PHRASE_FILE, else tavrel.tvp at the
// top of this benchmark's build tree (the benchmarks live in build/bench/).
inline std::string phrase_file_path()
{
    const char* named = getenv("TAVREL_PHRASE_FILE");
    if (named != nullptr && *named != '\0')
        return named;
    char exe[PATH_CAPACITY];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "build/tavrel.tvp";
    exe[n] = '\0';
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    return dir.substr(0, dir.rfind('/')) + "/tavrel.tvp";
}

}  // namespace bench
