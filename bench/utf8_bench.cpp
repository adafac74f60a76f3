// UTF-8 reading against code page 437 reading of the same text: a document of
// English-like lines with a few accented words in each, read as UTF-8, and its
// ASCII transliteration (every accented letter its base letter). With
// "--write UTF8_PATH ASCII_PATH" it writes the two documents instead, for
// timing the whole program on them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "bench_support.h"
#include "check/check_driver.h"
#include "config/settings.h"
#include "text/document_reader.h"

namespace {

constexpr size_t DOCUMENT_BYTES = 10 * 1000 * 1000;

struct Accented {
    const char* utf8;
    const char* ascii;
};

const Accented ACCENTED[] = {
    {"caf\xC3\xA9", "cafe"},
    {"na\xC3\xAFve", "naive"},
    {"r\xC3\xA9sum\xC3\xA9", "resume"},
    {"\xC3\xA9lan", "elan"},
    {"fa\xC3\xA7"
     "ade",
     "facade"},
    {"\xC3\xBC"
     "ber",
     "uber"},
    {"d\xC3\xA9j\xC3\xA0", "deja"},
    {"Z\xC3\xBCrich", "Zurich"},
    {"S\xC3\xA3o", "Sao"},
    {"fianc\xC3\xA9"
     "e",
     "fiancee"},
    {"co\xC3\xB6perate", "cooperate"},
    {"Bront\xC3\xAB", "Bronte"},
};

struct Documents {
    std::string utf8;
    std::string ascii;
};

// Lines of 8 to 14 words, two or three of them accented.
Documents make_documents(size_t bytes)
{
    const std::vector<std::string>& words = bench::COMMON_WORDS;
    std::mt19937 random(4711);
    Documents d;
    while (d.utf8.size() < bytes) {
        int n = 8 + static_cast<int>(random() % 7);
        int accented = 2 + static_cast<int>(random() % 2);
        for (int i = 0; i < n; ++i) {
            const char* gap = i + 1 == n ? ".\n" : " ";
            if (i % (n / accented) == 1) {
                const Accented& a = ACCENTED[random() % (sizeof ACCENTED / sizeof ACCENTED[0])];
                d.utf8 += std::string(a.utf8) + gap;
                d.ascii += std::string(a.ascii) + gap;
            } else {
                const std::string& w = words[random() % words.size()];
                d.utf8 += w + gap;
                d.ascii += w + gap;
            }
        }
    }
    return d;
}

const Documents& documents()
{
    static Documents d = make_documents(DOCUMENT_BYTES);
    return d;
}

void read_whole(benchmark::State& state, const std::string& text, int encoding)
{
    bench::GeneratedDocument doc(text);
    reset_settings();
    settings.ENCODING = static_cast<int16_t>(encoding);
    bench::read_all_tokens(state, doc);
}

void BM_ReadUtf8Document(benchmark::State& state)
{
    read_whole(state, documents().utf8, ENCODING_AUTO);
}
void BM_ReadItsTransliteration(benchmark::State& state)
{
    read_whole(state, documents().ascii, ENCODING_AUTO);
}

bool write_file(const char* path, const std::string& text)
{
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

BENCHMARK(BM_ReadUtf8Document)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadItsTransliteration)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        const Documents& d = documents();
        return write_file(argv[2], d.utf8) && write_file(argv[3], d.ascii) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
