// The plain loop over a document's words that the check's own loop is held to.
#pragma once

// The open document's words one by one from where the reader stands, each
// matched against the phrases and the word rules by the calls that read the
// word after it themselves and give it back.
void check_words_one_by_one();
