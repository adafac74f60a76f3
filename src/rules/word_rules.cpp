// The built-in rules that look at one word and the word after it: doubled words, a
// small letter after a sentence end, the forms of "i.e.," and "e.g.,", spacing after
// punctuation, punctuation beside a closing quotation mark, and -ise/-ize spelling.
// The rules stay in one file: they share the quick look at a word's first sixteen
// bytes (the spelling hints, the table of marks) and the helpers that raise a
// problem, and check_word_rules runs them in the one order the reports depend on.
#include "rules/word_rules.h"

#include <cstring>
#include <strings.h>

#include "base/bits.h"
#include "base/letters.h"
#include "base/rule_ids.h"
#include "base/simd.h"
#include "config/settings.h"
#include "rules/preposition_rules.h"
#include "rules/wildcard.h"
#include "text/check_counters.h"
#include "text/document_reader.h"
#include "text/problem_words.h"
#include "text/unicode_letters.h"

RuleSwitches rule_switches;

namespace {

constexpr const char* IE_FORMS[] = {
    "ie",  "ie,",  "ie.",  "i.e,", "ie.,",  "i.e.",  "ie:",  "ie.:",
    "(ie", "(ie,", "(ie.", "(i.e", "(ie.,", "(i.e.", "(ie:", "(ie.:",
};

constexpr const char* EG_FORMS[] = {
    "eg",  "eg,",  "eg.",  "e.g,", "eg.,",  "e.g.",  "eg:",  "eg.:",
    "(eg", "(eg,", "(eg.", "(e.g", "(eg.,", "(e.g.", "(eg:", "(eg.:",
};

constexpr const char* ISE_PATTERNS[] = {"*ise*", "*ising"};

constexpr const char* ISE_EXCEPTIONS[] = {
    "ris*",    "wis*",     "promis*",  "otherwis*", "rais*",      "surpris*",
    "aris*",   "appris*",  "revis*",   "nois*",     "exercis*",   "multise*",
    "vivise*", "antise*",  "paradis*", "practis*",  "enterpris*", "advertis*",
    "advis*",  "compris*", "disease*", "expertise", "prais*",
};

constexpr const char* IZE_PATTERNS[] = {"*ize*", "*izing"};

constexpr const char* IZE_EXCEPTIONS[] = {"siz*", "priz*"};

// The longest of the i.e. and e.g. forms: a longer word is none of them.
constexpr size_t FORM_LENGTH_MAX = 5;

// The text with its capital letters made small, when it is no longer than any
// form; false for a longer text.
bool fold_short_text(const char* text, char (&folded)[FORM_LENGTH_MAX + 1])
{
    size_t n = 0;
    for (; text[n] != '\0'; ++n) {
        if (n == FORM_LENGTH_MAX)
            return false;
        char c = text[n];
        folded[n] = to_lower_letter(c);
    }
    folded[n] = '\0';
    return true;
}

// Whether the folded text is one of the forms. (Only words whose norm is that
// of the forms get here: few enough for a plain comparison with each.)
template <size_t N>
bool equals_any_form(const char* folded, const char* const (&forms)[N])
{
    for (const char* form : forms)
        if (std::strcmp(folded, form) == 0)
            return true;
    return false;
}

// The letters of a form lowered, as a token's norm holds them, in one number
// (the first in the lowest byte).
constexpr uint64_t form_letters(const char* form)
{
    uint64_t letters = 0;
    int n = 0;
    for (const char* p = form; *p != '\0'; ++p) {
        char c = to_lower_letter(*p);
        if (is_lower_letter(c))
            letters |= uint64_t{static_cast<unsigned char>(c)} << (8 * n++);
    }
    return letters;
}

constexpr uint64_t IE_LETTERS = form_letters("ie");
constexpr uint64_t EG_LETTERS = form_letters("eg");

template <size_t N>
constexpr bool all_of_letters(const char* const (&forms)[N], uint64_t letters)
{
    for (const char* form : forms)
        if (form_letters(form) != letters)
            return false;
    return true;
}
static_assert(all_of_letters(IE_FORMS, IE_LETTERS) && all_of_letters(EG_FORMS, EG_LETTERS),
              "every form is known by its letters");

// Whether the word may be an i.e. or e.g. form: its norm is "ie" or "eg", as
// every form's is. Nearly every word is passed over here, with one comparison.
bool may_be_form(const Token& word)
{
    uint64_t first_three = first_eight_bytes(word.norm) & 0xFFFFFF;
    return first_three == IE_LETTERS || first_three == EG_LETTERS;
}

template <size_t N>
bool matches_any(const char* norm, const char* const (&patterns)[N])
{
    for (const char* pattern : patterns)
        if (match_wildcard(pattern, norm))
            return true;
    return false;
}

// Whether a, b and one of the two thirds stand side by side in the pattern,
// none of them a wildcard.
constexpr bool holds_literal_run(const char* pattern, char a, char b, char third, char other)
{
    for (const char* p = pattern; p[0] != '\0' && p[1] != '\0'; ++p)
        if (p[0] == a && p[1] == b && (p[2] == third || p[2] == other))
            return true;
    return false;
}

template <size_t N>
constexpr bool all_hold_literal_run(const char* const (&patterns)[N], char a, char b, char third,
                                    char other)
{
    for (const char* pattern : patterns)
        if (!holds_literal_run(pattern, a, b, third, other))
            return false;
    return true;
}

// A word can match a pattern only where it holds the pattern's letters as they
// stand: every -ise pattern holds "ise" or "isi", every -ize pattern "ize" or
// "izi". Most words hold none, and one look at their letters settles both
// spellings.
static_assert(all_hold_literal_run(ISE_PATTERNS, 'i', 's', 'e', 'i'),
              "the quick test of -ise needs \"ise\" or \"isi\"");
static_assert(all_hold_literal_run(IZE_PATTERNS, 'i', 'z', 'e', 'i'),
              "the quick test of -ize needs \"ize\" or \"izi\"");

struct SpellingHints {
    bool is;  // "ise" or "isi" stands in the word
    bool iz;  // "ize" or "izi" stands in the word
};

SpellingHints spelling_hints_slowly(const char* norm)
{
    SpellingHints hints{false, false};
    for (const char* p = norm; *p != '\0'; ++p) {
        if (*p != 'i' || (p[1] != 's' && p[1] != 'z') || (p[2] != 'e' && p[2] != 'i'))
            continue;
        hints.is |= p[1] == 's';
        hints.iz |= p[1] == 'z';
    }
    return hints;
}

// Most words are short, and sixteen bytes of a token's text or norm (arrays of
// 48) looked at together settle a test at once. Bit i of the result is set
// where byte i equals c.
inline unsigned bytes_equal(Bytes16 v, char c) { return equal_mask(v, c); }

// The bits of the characters before the NUL; 0 when the sixteen bytes hold no
// NUL (a longer text) or the text is empty.
inline unsigned text_bits(Bytes16 v)
{
    unsigned nul = bytes_equal(v, '\0');
    return nul == 0 ? 0 : (nul & -nul) - 1;
}

// Inline: every word asks, and a call would cost about as much as the test.
inline SpellingHints spelling_hints(const Token& word)
{
    Bytes16 v = load16(word.norm);
    unsigned chars = text_bits(v);
    if (chars != 0 || word.norm[0] == '\0') {
        unsigned i = bytes_equal(v, 'i');
        unsigned start = i & chars & ((bytes_equal(v, 'e') | i) >> 2);
        return SpellingHints{(start & (bytes_equal(v, 's') >> 1)) != 0,
                             (start & (bytes_equal(v, 'z') >> 1)) != 0};
    }
    return spelling_hints_slowly(word.norm);
}

bool british_with_hints(const char* norm, SpellingHints hints)
{
    return hints.is && matches_any(norm, ISE_PATTERNS) && !matches_any(norm, ISE_EXCEPTIONS);
}

bool american_with_hints(const char* norm, SpellingHints hints)
{
    return hints.iz && matches_any(norm, IZE_PATTERNS) && !matches_any(norm, IZE_EXCEPTIONS);
}

// Counts the problem whose words are already in the list, shows it while its
// switch is on, and empties the list. False when the user answered Quit.
bool raise_problem(RuleId rule, const char* description, const char* suggestion, uint16_t severity,
                   bool& rule_switch)
{
    count_detected_problem();
    bool go_on = true;
    if (rule_switch)
        go_on =
            report_problem(rule, problem_text(), description, suggestion, severity, rule_switch);
    clear_problem_words();
    return go_on;
}

// A pair of words: the word and the one after it.
bool raise_pair(RuleId rule, const Token& word, const Token& next, const char* description,
                const char* suggestion, uint16_t severity, bool& rule_switch)
{
    add_problem_word(word);
    add_problem_word(next);
    return raise_problem(rule, description, suggestion, severity, rule_switch);
}

bool raise_single(RuleId rule, const Token& word, const char* description, const char* suggestion,
                  uint16_t severity, bool& rule_switch)
{
    add_problem_word(word);
    return raise_problem(rule, description, suggestion, severity, rule_switch);
}

// A quick look before comparing whole texts: two texts that are the same but
// for capitals have the same norm, and the first eight characters of the norms
// of two different words seldom agree.
bool norms_begin_alike(const Token& a, const Token& b)
{
    return first_eight_bytes(a.norm) == first_eight_bytes(b.norm);
}

bool next_starts_small(const Token& next)
{
    for (const char* c = next.text; *c != '\0'; ++c) {
        if (is_letter(*c))
            return is_lower_letter(*c);
        // In UTF-8 reading, the first letter may be one of another script.
        if (static_cast<unsigned char>(*c) >= 0x80)
            return is_small_letter_at(c);
    }
    return false;
}

// Only the first of these marks is looked at; an exclamation mark is not one.
// The characters that end the walk of the spacing rule: its five marks and the
// end of the text.
struct MarkTable {
    bool stops[256];
};

constexpr MarkTable make_mark_table()
{
    MarkTable t{};
    const char marks[] = ",.?;:";  // and its terminating NUL
    for (char c : marks)
        t.stops[static_cast<unsigned char>(c)] = true;
    return t;
}

constexpr MarkTable SPACING_MARKS = make_mark_table();

// Whether the first of the spacing rule's marks stands right before a letter.
bool mark_before_letter(const char* text)
{
    const char* mark = text;
    while (!SPACING_MARKS.stops[static_cast<unsigned char>(*mark)])
        ++mark;
    return *mark != '\0' && is_letter(mark[1]);
}

// What the spacing and quotation tests ask of a word's text, found together:
// most words give no for both, and then neither test is made.
struct TextMarks {
    bool mark_before_letter;  // the spacing rule's, before its abbreviation test
    bool quote;               // a double quotation mark
};

TextMarks text_marks(const Token& word)
{
    // A text of up to fifteen characters in one look: the letter after its
    // first mark stands before the NUL, among the sixteen.
    Bytes16 v = load16(word.text);
    unsigned nul = bytes_equal(v, '\0');
    if (nul != 0) {
        unsigned marks = bytes_equal(v, ',') | bytes_equal(v, '.') | bytes_equal(v, '?') |
                         bytes_equal(v, ';') | bytes_equal(v, ':');
        unsigned first = static_cast<unsigned>(__builtin_ctz(marks | nul));
        unsigned letters = letter_mask(lower16(v));
        return {((marks >> first) & (letters >> (first + 1)) & 1) != 0,
                (bytes_equal(v, '"') & text_bits(v)) != 0};
    }
    return {mark_before_letter(word.text), std::strchr(word.text, '"') != nullptr};
}

bool check_quotation(const Token& word)
{
    const char* quote = std::strrchr(word.text, '"');
    if (quote == nullptr || quote == word.text)
        return true;
    bool go_on = true;
    if (quote[1] == '.' || quote[1] == ',')
        go_on &= raise_single(RULE_QUOTE_PUNCTUATION, word, "Period or comma outside quotation",
                              "Move period or comma within quotation", punctuation_severity(),
                              rule_switches.quote_punctuation);
    if (quote[-1] == ';' || quote[-1] == ':')
        go_on &= raise_single(RULE_QUOTE_COLON, word, "Colon or Semicolon inside quotation",
                              "Move colon or semicolon outside quotation", punctuation_severity(),
                              rule_switches.quote_punctuation);
    return go_on;
}

// Both spellings are detected once the switch is found on. The second is then shown
// only while the switch is still on, so an Ignore given to the first one holds.
bool check_spelling(const Token& word)
{
    if (!rule_switches.spelling)
        return true;
    SpellingHints hints = spelling_hints(word);
    if (!hints.is && !hints.iz)
        return true;
    bool go_on = true;
    if (british_with_hints(word.norm, hints))
        go_on &= raise_single(RULE_BRITISH_SPELLING, word, "British spelling",
                              "American spelling: change \"ise\" to \"ize\"", spelling_severity(),
                              rule_switches.spelling);
    if (american_with_hints(word.norm, hints))
        go_on &= raise_single(RULE_AMERICAN_SPELLING, word, "American spelling",
                              "British spelling: change \"ize\" to \"ise\"", spelling_severity(),
                              rule_switches.spelling);
    return go_on;
}

}  // namespace

void reset_rule_switches()
{
    rule_switches = RuleSwitches{
        .doubled_word = true,
        .sentence_capital = true,
        .ie_form = true,
        .eg_form = true,
        .spacing = true,
        .quote_punctuation = true,
        .spelling = true,
        .final_preposition = true,
        .prepositional_phrases = true,
    };
}

// The two patterns go first: most words match neither, and then the exceptions,
// which can only turn a match down, need not be tried at all.
bool is_british_spelling(const Token& word)
{
    return british_with_hints(word.norm, spelling_hints(word));
}

bool is_american_spelling(const Token& word)
{
    return american_with_hints(word.norm, spelling_hints(word));
}

bool check_word_rules(const Token& word)
{
    Token next;
    bool next_taken = false;
    bool go_on = check_word_rules_reading_on(word, next, next_taken);
    if (next_taken)
        rewind_to_token(next);
    return go_on;
}

bool check_word_rules_reading_on(const Token& word, Token& next, bool& next_taken)
{
    if (!read_token(next))
        next.text[0] = '\0';
    // Non-word tokens skipped by the look-ahead stand between the two words.
    bool adjacent = last_read_consumed() <= 1;
    // Every report counts its problem before it may read the words around it,
    // which moves the reader; while none was counted the reader stays just after next.
    uint32_t detected = counters.problems_detected;
    bool go_on = check_word_rules_before(word, next, adjacent);
    next_taken = next.text[0] != '\0' && counters.problems_detected == detected;
    if (next.text[0] != '\0' && !next_taken)
        rewind_to_token(next);
    return go_on;
}

bool check_word_rules_before(const Token& word, const Token& next, bool adjacent)
{
    bool sentence_end = word.sentence_end;

    // The severities are looked up only for a problem found: most words have none.
    bool go_on = true;
    if (!sentence_end && adjacent && norms_begin_alike(next, word) &&
        (strcasecmp(next.text, word.text) == 0 ||
         (document_read_as_utf8() && same_folded(next.text, word.text))))
        go_on &= raise_pair(RULE_DOUBLED_WORD, word, next, "Doubled word", "Delete one word",
                            word_usage_severity(), rule_switches.doubled_word);
    // A block of markup ends a sentence, but a small letter after it is no fault,
    // nor one after code that begins the sentence.
    if (sentence_end && next_starts_small(next) && next_begins_sentence(word, next))
        go_on &= raise_pair(RULE_SENTENCE_CAPITAL, word, next, "Sentence starts with small letter",
                            "Change first letter to uppercase", word_usage_severity(),
                            rule_switches.sentence_capital);
    char folded[FORM_LENGTH_MAX + 1];
    if (may_be_form(word) && fold_short_text(word.text, folded)) {
        if (equals_any_form(folded, IE_FORMS))
            go_on &= raise_single(RULE_IE_EG, word, "Incorrect form of \"i.e.,\"", "Use \"i.e.,\"",
                                  word_usage_severity(), rule_switches.ie_form);
        if (equals_any_form(folded, EG_FORMS))
            go_on &= raise_single(RULE_IE_EG, word, "Incorrect form of \"e.g.,\"", "Use \"e.g.,\"",
                                  word_usage_severity(), rule_switches.eg_form);
    }
    // A text of letters and apostrophes alone holds no mark: most words need
    // neither the spacing nor the quotation test.
    if (!word.plain) {
        TextMarks marks = text_marks(word);
        if (marks.mark_before_letter && !is_abbreviation(word))
            go_on &= raise_single(RULE_SPACING, word, "Missing or incorrect spacing",
                                  "Insert space as needed", punctuation_severity(),
                                  rule_switches.spacing);
        if (marks.quote)
            go_on &= check_quotation(word);
    }
    go_on &= check_spelling(word);
    if (sentence_end)
        go_on &= check_prepositions(word);
    return go_on;
}
