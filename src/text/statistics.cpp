// The reading grade (Gunning fog index), the overall-style score with its band,
// and the summary text that the screen, the report file and the printer share.
#include "text/statistics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/rounding.h"
#include "text/check_counters.h"
#include "text/document_reader.h"

namespace {

// The score's built-in weights, used when the configured ones cannot be.
constexpr double DEFAULT_ACTIVE_VOICE_WEIGHT = 40.0;
constexpr double DEFAULT_WORD_ECONOMY_WEIGHT = 20.0;
constexpr double DEFAULT_READABILITY_WEIGHT = 10.0;
constexpr double DEFAULT_DICTION_WEIGHT = 20.0;

// Word economy: the share of small words and noun-suffix words at which the
// component is still full, and the share at which it has fallen to nothing.
constexpr double ECONOMY_FULL_SHARE = 0.20;
constexpr double ECONOMY_ZERO_SHARE = 0.40;
// Readability: full within one year of the target, nothing six years away.
constexpr double READABILITY_FULL_DISTANCE = 1.0;
constexpr double READABILITY_ZERO_DISTANCE = 6.0;
// Diction: nothing left at ten problems per 100 words.
constexpr double DICTION_ZERO_RATE = 10.0;

double clamp01(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

// 1 at or below full, 0 at or above zero, a straight line between.
double falling(double value, double full, double zero)
{
    return clamp01((zero - value) / (zero - full));
}

uint32_t effective_sentences()
{
    return counters.words > 0 && counters.sentences == 0 ? 1 : counters.sentences;
}

struct Weights {
    double active_voice, word_economy, readability, diction;
};

// Negative weights count as 0; a weight that is not a number, or a set that sums
// to nothing, falls back to the built-in weights.
Weights score_weights()
{
    Weights w = {active_voice_weight(), word_economy_weight(), readability_weight(),
                 diction_weight()};
    double* all[] = {&w.active_voice, &w.word_economy, &w.readability, &w.diction};
    for (double* x : all) {
        if (!std::isfinite(*x)) {
            return {DEFAULT_ACTIVE_VOICE_WEIGHT, DEFAULT_WORD_ECONOMY_WEIGHT,
                    DEFAULT_READABILITY_WEIGHT, DEFAULT_DICTION_WEIGHT};
        }
        if (*x < 0.0)
            *x = 0.0;
    }
    if (w.active_voice + w.word_economy + w.readability + w.diction <= 0.0) {
        return {DEFAULT_ACTIVE_VOICE_WEIGHT, DEFAULT_WORD_ECONOMY_WEIGHT,
                DEFAULT_READABILITY_WEIGHT, DEFAULT_DICTION_WEIGHT};
    }
    return w;
}

struct SummaryWriter {
    LineWriter writer;
    const char* separator;
    bool ok;
};

// Pass one text on; after the first failed write nothing more is written.
void emit(SummaryWriter& out, const char* text)
{
    if (out.ok)
        out.ok = out.writer(text);
}

void emitf(SummaryWriter& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void emitf(SummaryWriter& out, const char* format, ...)
{
    // Room for the document name, which may be as long as a path can be.
    char line[PATH_CAPACITY + 128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    emit(out, line);
}

void end_line(SummaryWriter& out) { emit(out, out.separator); }

}  // namespace

// The percentage of sentences without a be-verb before their end, truncated.
uint32_t active_share(uint32_t sentences)
{
    if (sentences == 0)
        return 0;
    uint64_t passive = static_cast<uint64_t>(counters.passive_sentences) * 100 / sentences;
    return passive >= 100 ? 0 : static_cast<uint32_t>(100 - passive);
}

float reading_grade(uint32_t words, uint32_t sentences, uint32_t complex_words)
{
    if (words == 0 || sentences == 0)
        return 0.0f;
    float grade = (static_cast<float>(complex_words) * 400.0f / static_cast<float>(words) +
                   static_cast<float>(words) * 4.0f / static_cast<float>(sentences)) /
                  10.0f;
    return grade;
}

int style_score()
{
    uint32_t words = counters.words;
    if (words == 0)
        return 0;
    uint32_t sentences = effective_sentences();

    // Active voice: the active share measured against the configured limit.
    int limit = active_voice_limit();
    double active =
        limit <= 0 ? 1.0 : clamp01(active_share(sentences) / static_cast<double>(limit));

    // Word economy: small words and noun-suffix words per word.
    double filler = (static_cast<double>(counters.small_words) + counters.suffix_words) / words;
    double economy = falling(filler, ECONOMY_FULL_SHARE, ECONOMY_ZERO_SHARE);

    // Readability: how far the reading grade lies from the target reader's level.
    double grade = reading_grade(words, sentences, counters.complex_words);
    double distance = std::fabs(grade - static_cast<double>(target_reader_level()));
    double readability = falling(distance, READABILITY_FULL_DISTANCE, READABILITY_ZERO_DISTANCE);

    // Diction: problems detected per 100 words.
    double rate = static_cast<double>(counters.problems_detected) * 100.0 / words;
    double diction = falling(rate, 0.0, DICTION_ZERO_RATE);

    Weights w = score_weights();
    double total = w.active_voice + w.word_economy + w.readability + w.diction;
    double mean = (w.active_voice * active + w.word_economy * economy +
                   w.readability * readability + w.diction * diction) /
                  total;
    double percent = round_half_away(clamp01(mean) * 100.0);
    if (percent < 1.0)
        return 1;
    return static_cast<int>(percent);
}

const char* score_band(int score)
{
    if (score == 0)
        return "undefined";
    if (score < 19)
        return "very poor";
    if (score <= 38)
        return "poor";
    if (score <= 48)
        return "weak";
    if (score <= 58)
        return "satisfactory";
    if (score <= 68)
        return "good";
    if (score <= 78)
        return "very good";
    return "excellent";
}

SummaryFigures summary_figures()
{
    const CheckCounters& c = counters;
    int score = style_score();
    return SummaryFigures{
        .problems_detected = c.problems_detected,
        .problems_reported = c.problems_reported,
        .words = c.words,
        .sentences = c.sentences,
        .syllables_per_word = static_cast<double>(c.syllables) / (c.words > 0 ? c.words : 1),
        .words_per_sentence = static_cast<double>(c.words) / (c.sentences > 0 ? c.sentences : 1),
        .active_voice_percent = active_share(c.sentences),
        .active_voice_limit = active_voice_limit(),
        .reading_grade = reading_grade(c.words, c.sentences, c.complex_words),
        .target_reader_level = target_reader_level(),
        .style_score = score,
        .style_band = score_band(score),
    };
}

bool write_summary(LineWriter writer, const char* separator, char bullet)
{
    SummaryWriter out = {writer, separator, true};
    const SummaryFigures f = summary_figures();
    float grade = f.reading_grade;
    float target = f.target_reader_level;
    int limit = f.active_voice_limit;
    int score = f.style_score;

    end_line(out);
    emitf(out, "Finished Checking %s.", document_name());
    end_line(out);
    end_line(out);
    emitf(out, "%c %u problems were detected and %u were reported.", bullet, f.problems_detected,
          f.problems_reported);
    end_line(out);
    emitf(out, "%c The document contains %u words and %u sentences. On average, each word", bullet,
          f.words, f.sentences);
    end_line(out);
    emitf(out, "  contains %.1f syllables and each sentence contains %.1f words.",
          f.syllables_per_word, f.words_per_sentence);
    end_line(out);

    uint32_t active = f.active_voice_percent;
    emitf(out, "%c %u%% of the sentences use the active voice.", bullet, active);
    if (static_cast<int64_t>(active) < limit) {
        emit(out, " Suggestion: Rewrite passive");
        end_line(out);
        emitf(out, "  sentences in the active voice to raise this number to %d%%.", limit);
        end_line(out);
    } else {
        emit(out, " Use of the active voice in");
        end_line(out);
        emit(out, "  this document makes the writing clear and direct.");
        end_line(out);
    }

    emitf(out, "%c On average, the reader must have %.1f years of schooling to understand the",
          bullet, static_cast<double>(grade));
    end_line(out);
    emit(out, "  document. ");
    if (target - 1.0f > grade) {
        emit(out, "Suggestion: use larger words and longer sentences to raise the");
        end_line(out);
        emitf(out, "  writing to the target reader's level (%.1f years).",
              static_cast<double>(target));
    } else if (target + 1.0f < grade) {
        emit(out, "Suggestion: use smaller words and shorter sentences to lower the");
        end_line(out);
        emitf(out, "  writing to the target reader's level (%.1f years).",
              static_cast<double>(target));
    } else {
        emitf(out, "This writing is within the target reader's level (%.1f years).",
              static_cast<double>(target));
    }
    end_line(out);

    emitf(out, "%c The overall-style score for this document is %d%% (%s).", bullet, score,
          f.style_band);
    end_line(out);
    return out.ok;
}
