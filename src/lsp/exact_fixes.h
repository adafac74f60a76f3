// The fixes that are exact: worked out from a problem's rule and the text of its
// range alone, never by running a rule again.
#pragma once
#include <optional>
#include <string>

#include "lsp/document_check.h"

struct TextFix {
    std::string title;
    ProblemSpan range;  // the bytes replaced
    std::string replacement;
};

// The fix of the problem in text, when its rule has an exact one and the text
// of its range is still what the rule saw.
std::optional<TextFix> exact_fix(const FoundProblem& problem, const std::string& text);
