// The exact fixes: a doubled word deleted, the other spelling of -ise/-ize, the
// full form of "i.e.," and "e.g.,", a space after punctuation, and a full stop
// or comma moved inside the closing quotation mark.
#include "lsp/exact_fixes.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// The closing quotation marks of a word: the straight one and U+201D.
constexpr std::string_view RIGHT_DOUBLE_QUOTE = "\xE2\x80\x9D";

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The first word and what follows it are the same word: delete from the end of
// the first to the end of the second, so the first keeps its capitals.
std::optional<TextFix> doubled_word_fix(std::string_view words, ProblemSpan range)
{
    std::size_t blank = 0;
    while (blank < words.size() && !is_blank(words[blank]))
        ++blank;
    if (blank == 0 || blank == words.size())
        return std::nullopt;
    int64_t from = range.start + static_cast<int64_t>(blank);
    return TextFix{"Delete the doubled word", ProblemSpan{from, range.end}, ""};
}

// "ise" becomes "ize" (or back), at its last place in the word; "ising" at the
// word's end when no "ise" stands in it; the case of the s or z kept.
std::optional<TextFix> spelling_fix(std::string_view word, ProblemSpan range, bool to_american)
{
    char from = to_american ? 's' : 'z';
    char to = to_american ? 'z' : 's';
    for (std::size_t i = word.size(); i >= 3; --i) {
        std::size_t at = i - 3;
        if (std::tolower(static_cast<unsigned char>(word[at])) == 'i' &&
            std::tolower(static_cast<unsigned char>(word[at + 1])) == from &&
            std::strchr("eEiI", word[at + 2]) != nullptr) {
            char replaced = std::isupper(static_cast<unsigned char>(word[at + 1]))
                                ? static_cast<char>(std::toupper(to))
                                : to;
            std::string fixed(word);
            fixed[at + 1] = replaced;
            std::string title = to_american ? "Change to the American spelling \"" + fixed + "\""
                                            : "Change to the British spelling \"" + fixed + "\"";
            return TextFix{title, range, fixed};
        }
    }
    return std::nullopt;
}

// Every form of i.e. and e.g. the rule knows becomes the full one with its comma;
// an opening parenthesis and a capital first letter stay.
std::optional<TextFix> form_fix(std::string_view word, ProblemSpan range)
{
    std::size_t letter = word.size() > 0 && word[0] == '(' ? 1 : 0;
    if (letter >= word.size())
        return std::nullopt;
    char first = word[letter];
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(first)));
    if (lower != 'i' && lower != 'e')
        return std::nullopt;
    std::string full = lower == 'i' ? "i.e.," : "e.g.,";
    full[0] = first;
    std::string fixed = std::string(word.substr(0, letter)) + full;
    return TextFix{"Change to \"" + fixed + "\"", range, fixed};
}

// A space after the first of , . ? ; : when a letter stands right after it.
std::optional<TextFix> spacing_fix(std::string_view word, ProblemSpan range)
{
    std::size_t mark = word.find_first_of(",.?;:");
    if (mark == std::string_view::npos || mark + 1 >= word.size() ||
        !std::isalpha(static_cast<unsigned char>(word[mark + 1])))
        return std::nullopt;
    int64_t at = range.start + static_cast<int64_t>(mark) + 1;
    return TextFix{"Insert a space after \"" + std::string(1, word[mark]) + "\"",
                   ProblemSpan{at, at}, " "};
}

// The closing quotation mark and the full stop or comma right after it change places.
std::optional<TextFix> quote_fix(std::string_view word, ProblemSpan range)
{
    std::size_t straight = word.rfind('"');
    std::size_t curly = word.rfind(RIGHT_DOUBLE_QUOTE);
    std::size_t quote = straight;
    std::size_t quote_length = 1;
    if (curly != std::string_view::npos &&
        (straight == std::string_view::npos || curly > straight)) {
        quote = curly;
        quote_length = RIGHT_DOUBLE_QUOTE.size();
    }
    std::size_t mark = quote + quote_length;
    if (quote == std::string_view::npos || mark >= word.size() ||
        (word[mark] != '.' && word[mark] != ','))
        return std::nullopt;
    std::string moved = std::string(1, word[mark]) + std::string(word.substr(quote, quote_length));
    int64_t from = range.start + static_cast<int64_t>(quote);
    return TextFix{"Move the \"" + std::string(1, word[mark]) + "\" inside the quotation mark",
                   ProblemSpan{from, from + static_cast<int64_t>(quote_length) + 1}, moved};
}

}  // namespace

std::optional<TextFix> exact_fix(const FoundProblem& problem, const std::string& text)
{
    ProblemSpan range = problem.range;
    if (range.start < 0 || range.end <= range.start ||
        range.end > static_cast<int64_t>(text.size()))
        return std::nullopt;
    std::string_view words(text.data() + range.start,
                           static_cast<std::size_t>(range.end - range.start));
    switch (problem.rule) {
    case RULE_DOUBLED_WORD: return doubled_word_fix(words, range);
    case RULE_BRITISH_SPELLING: return spelling_fix(words, range, true);
    case RULE_AMERICAN_SPELLING: return spelling_fix(words, range, false);
    case RULE_IE_EG: return form_fix(words, range);
    case RULE_SPACING: return spacing_fix(words, range);
    case RULE_QUOTE_PUNCTUATION: return quote_fix(words, range);
    default: return std::nullopt;
    }
}
