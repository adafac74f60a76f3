// The plain loop over a document's words that the check's own loop is held to.
#include "support/word_loop.h"

#include "phrases/phrase_match.h"
#include "rules/preposition_rules.h"
#include "rules/word_rules.h"
#include "text/document_reader.h"

void check_words_one_by_one()
{
    Token token;
    while (read_token(token)) {
        match_phrases(token);
        count_of_word(token);
        check_word_rules(token);
    }
}
