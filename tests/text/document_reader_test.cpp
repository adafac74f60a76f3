// The document reader: tokenizing, the word tests, re-reading with tallies and
// statistics kept, files that are not plain documents, and documents in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "config/settings.h"
#include "text/check_files.h"
#include "text/document_bytes.h"
#include "text/document_reader.h"
#include "text/read_state.h"
#include "text/statistics.h"
#include "text/token_log.h"

namespace {

std::string join(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += (out.empty() ? "" : "|") + t;
    return out;
}

class ReadToken : public ::testing::Test {
protected:
    void TearDown() override { close_document(); }
    void open_text(std::string_view bytes, bool strict = true)
    {
        open_for_test(dir.add("doc.txt", bytes), strict);
    }
    TempDir dir;
};

struct TokenCase {
    const char* name;
    std::string input;
    bool strict;
    const char* expected;  // raw texts joined by "|"
};

TEST_F(ReadToken, SplitsDocumentsIntoWords)
{
    const std::string letters45 = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs";
    const std::string digits45 = "123456789012345678901234567890123456789012345";
    const std::string bracketed30 = "(" + std::string(30, 'a') + "'";
    const TokenCase cases[] = {
        {"empty document", "", true, ""},
        {"word at end of file", "the end", true, "the|end"},
        {"hyphens separate", "well-known word--play", true, "well|known|word|play"},
        {"punctuation stays in text", "(Hello, world.)", true, "(Hello,|world.)"},
        {"high bytes separate", std::string("na\xEFve caf\xE9s"), false, "na|ve|caf|s"},
        {"45 characters lose the 40th", digits45, false,
         "123456789012345678901234567890123456789|12345"},
        {"39 letters are too long for a word", letters45, false, "opqrs"},
        {"strict words skip non-words", "BBC 1992 Mr. e y (1) a I O xyz", true, "a|I|O|xyz"},
        {"without strict words anything counts", "1992 & (1)", false, "1992|&|(1)"},
        {"31 letters are never a word", std::string(31, 'a') + " " + std::string(30, 'a'), false,
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"a final apostrophe is not among the 30", bracketed30 + " (" + std::string(31, 'a') + "'",
         false, bracketed30.c_str()},
        {"digits among the letters", "r2d2 b4 a1 mp3s x-1e 4ever", true, "a1|4ever"},
        {"NUL bytes separate", std::string("one\0two", 7), true, "one|two"},
        {"CR-only line ends", "one.\rtwo.\r", true, "one.|two."},
        {"tabs and CRLF", "one\ttwo\r\nthree", true, "one|two|three"},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_text(c.input, c.strict);
        EXPECT_EQ(join(read_all_texts()), c.expected);
    }
}

TEST_F(ReadToken, EndOfDocumentLeavesTextAndNormEmpty)
{
    open_text("last");
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "last");
    EXPECT_FALSE(read_token(token));
    EXPECT_STREQ(token.text, "");
    EXPECT_STREQ(token.norm, "");
    EXPECT_FALSE(read_token(token));
    EXPECT_EQ(counters.words, 1u);
}

TEST_F(ReadToken, BuildsNormFromLettersAndInnerApostrophes)
{
    struct Case {
        const char* text;
        const char* norm;
    } cases[] = {
        {"(Hello,", "hello"}, {"don't", "don't"}, {"dogs'", "dogs"},
        {"'tis", "'tis"},     {"R2", "r"},        {"U.S.A.", "usa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(make_token(c.text).norm, c.norm);
    }
}

TEST_F(ReadToken, PositionIsWhereTheReadBeganAndStartIsTheWord)
{
    open_text("the 1992 BBC  go");
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_EQ(token.position, 0);
    EXPECT_EQ(token.start, 0);
    EXPECT_EQ(read_state.consumed, 1);
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "go");
    EXPECT_EQ(token.position, 4);  // just after "the "
    EXPECT_EQ(token.start, 14);
    EXPECT_EQ(read_state.consumed, 3);
}

TEST_F(ReadToken, LongRunOfLettersBecomesManySkippedTokens)
{
    // 100000 letters are 2500 raw tokens of 39 letters each plus a dropped 40th;
    // none is a word (longer than 30), and the word after the run is still found.
    open_text(std::string(100000, 'a') + " end.");
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "end.");
    EXPECT_EQ(token.position, 0);
    EXPECT_EQ(token.start, 100001);
    EXPECT_EQ(read_state.consumed, 2501);
    EXPECT_EQ(counters.words, 1u);
}

TEST_F(ReadToken, RereadingGivesTheSameTokenAndKeepsTalliesAndStatistics)
{
    open_text("one (two\" three.");
    Token t1, t2, again;
    ASSERT_TRUE(read_token(t1));
    ASSERT_TRUE(read_token(t2));
    const CheckCounters before = counters;
    const int16_t parens = read_state.tallies.paren_balance;
    const uint16_t quotes = read_state.tallies.quote_count;
    rewind_to_token(t2);
    ASSERT_TRUE(read_token(again));
    EXPECT_STREQ(again.text, t2.text);
    EXPECT_EQ(again.position, t2.position);
    EXPECT_EQ(again.start, t2.start);
    rewind_to_token(t1);
    EXPECT_EQ(join(read_all_texts()), "one|(two\"|three.");
    EXPECT_EQ(read_state.tallies.paren_balance, parens);
    EXPECT_EQ(read_state.tallies.quote_count, quotes);
    EXPECT_EQ(read_state.tallies.paren_balance, 1);
    EXPECT_EQ(read_state.tallies.quote_count, 1u);
    EXPECT_EQ(counters.words, 3u);
    EXPECT_EQ(counters.sentences, 1u);
    EXPECT_EQ(before.words, 2u);
}

TEST_F(ReadToken, RewindDoesNothingForATokenAhead)
{
    open_text("one two three");
    Token t1, t2;
    ASSERT_TRUE(read_token(t1));
    ASSERT_TRUE(read_token(t2));
    rewind_to_token(t2);
    int64_t at = tell_position();
    Token later = t2;
    later.position = at + 5;
    rewind_to_token(later);
    EXPECT_EQ(tell_position(), at);
}

TEST_F(ReadToken, TalliesBracketsOfSkippedTokens)
{
    open_text("see [12 and \"1992\" {3} here");
    EXPECT_EQ(join(read_all_texts()), "see|and|here");
    EXPECT_EQ(read_state.tallies.bracket_balance, 1);
    EXPECT_EQ(read_state.tallies.brace_balance, 0);
    EXPECT_EQ(read_state.tallies.quote_count, 2u);
}

// Reading some of the text again from further back, as the report context does,
// and returning: every byte must still be counted once.
void read_back_and_return(int64_t from)
{
    int64_t saved = tell_position();
    seek_position(from < 0 ? 0 : from);
    Token t;
    for (int i = 0; i < 3 && read_token(t); ++i) {
    }
    seek_position(saved);
}

TEST_F(ReadToken, ReadingBackAcrossLongBlanksCountsEachWordOnce)
{
    open_text("We went to." + std::string(200, ' ') + "\"Next word.");
    Token token;
    int words = 0;
    while (read_token(token)) {
        ++words;
        read_back_and_return(token.start - 160);
        read_back_and_return(token.position - 160);
    }
    EXPECT_EQ(words, 5);
    EXPECT_EQ(counters.words, 5u);
    EXPECT_EQ(counters.sentences, 2u);
    EXPECT_EQ(read_state.tallies.quote_count, 1u);
}

TEST_F(ReadToken, TrailingQuotationMarkIsTalliedOnce)
{
    // A read-ahead past the last word meets the lone mark again each time.
    open_text("He has a lot \"");
    Token token;
    while (read_token(token)) {
        Token ahead;
        read_token(ahead);
        rewind_to_token(ahead);
        Token ahead_again;
        read_token(ahead_again);
        rewind_to_token(ahead);
    }
    read_token(token);
    EXPECT_EQ(read_state.tallies.quote_count, 1u);
    EXPECT_EQ(counters.words, 4u);
}

TEST_F(ReadToken, SeekAndTellUseTheBufferedPosition)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "word" + std::to_string(i) + " ";
    open_text(text, false);
    Token token;
    seek_position(5000);
    EXPECT_EQ(tell_position(), 5000);
    ASSERT_TRUE(read_token(token));
    EXPECT_EQ(token.position, 5000);
    // Going back inside and outside the buffer gives the same bytes.
    seek_position(0);
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "word0");
    seek_position(text.find("word999"));
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "word999");
    EXPECT_FALSE(read_token(token));
}

// A look-ahead across a long table of figures (no words among them) leaves the
// bytes before it in memory, so the step back of a report context reads no file.
TEST_F(ReadToken, BytesBeforeALongStretchWithoutWordsStayHeld)
{
    std::string text = "First ";
    while (text.size() < 12000)
        text += "2026-12-20 10:57:02 4096 17\n";
    text += "last";
    open_text(text);
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "First");
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "last");
    const unsigned char* bytes = nullptr;
    EXPECT_EQ(buffered_bytes(0, &bytes), static_cast<int64_t>(text.size()));
    seek_position(0);
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "First");
}

// What a read leaves behind in the reader, the log and the counts.
struct AfterRead {
    int64_t tell;
    bool seek_pending;
    uint16_t consumed;
    int cursor;
    int64_t tallied_through;
    int16_t paren_balance;
    uint16_t quote_count;
    uint32_t words;
    uint32_t sentences;
    bool operator==(const AfterRead&) const = default;
};

AfterRead after_read()
{
    return {tell_position(),
            document_bytes.seek_pending,
            read_state.consumed,
            token_log.cursor,
            read_state.tallied_through,
            read_state.tallies.paren_balance,
            read_state.tallies.quote_count,
            counters.words,
            counters.sentences};
}

// The reader and its log as they stand, to be put back after trying a read.
struct ReaderSnapshot {
    DocumentBytes bytes = document_bytes;
    ReadState state = read_state;
    TokenLog log = token_log;
    void restore() const
    {
        document_bytes = bytes;
        read_state = state;
        token_log = log;
    }
};

// After a step back like a report context's, the words read again from the log
// many at a time are, one by one, the words read_token gives, and leave the
// reader as those reads leave it: past non-words, across the 40th character,
// where the log has dropped its oldest tokens and up to the last word read.
TEST_F(ReadToken, WordsReadAgainAreTheWordsReadTokenGives)
{
    std::string long_text;
    for (int i = 0; i < 120; ++i)
        long_text += "one (two) 3 \"four\" -- five. ";
    const std::pair<std::string, bool> documents[] = {
        {"plain words one after another, and more words", true},
        {"words -- with 12 tokens ( that ) are no words 1992 & (1) e y", true},
        {"words -- with 12 tokens ( that ) are no words 1992 & (1) e y", false},
        {std::string(45, 'x') + " after " + std::string(31, 'b') + " the end", false},
        {long_text, true},
    };
    for (const auto& [text, strict] : documents) {
        SCOPED_TRACE(text.substr(0, 40) + (strict ? " (strict)" : ""));
        open_text(text, strict);
        auto before_step = std::make_unique<ReaderSnapshot>();
        auto stepped = std::make_unique<ReaderSnapshot>();
        int again_total = 0;
        Token token;
        while (read_token(token)) {
            int64_t here = tell_position();
            *before_step = ReaderSnapshot{};
            seek_position(here >= 60 ? here - 60 : 0);
            Token dropped;
            ASSERT_TRUE(read_token(dropped));
            *stepped = ReaderSnapshot{};
            Token again[8];
            int n = read_words_again(again, 8);
            ASSERT_LE(n, 8);
            AfterRead after_again = after_read();
            stepped->restore();
            for (int i = 0; i < n; ++i) {
                Token one;
                ASSERT_TRUE(read_token(one));
                EXPECT_STREQ(again[i].text, one.text);
                EXPECT_STREQ(again[i].norm, one.norm);
                EXPECT_EQ(again[i].position, one.position);
                EXPECT_EQ(again[i].start, one.start);
                EXPECT_EQ(again[i].end, one.end);
            }
            EXPECT_TRUE(after_again == after_read());
            again_total += n;
            before_step->restore();
        }
        EXPECT_GT(again_total, 0);
        close_document();
    }
}

TEST(WordTests, CountSyllables)
{
    struct Case {
        const char* word;
        int syllables;
    } cases[] = {{"banana", 3}, {"the", 1},    {"make", 2}, {"beautiful", 3}, {"apple", 1},
                 {"open", 2},   {"rhythm", 1}, {"eye", 1},  {"1992", 1},      {"don't", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(count_syllables(make_token(c.word)), c.syllables);
    }
}

TEST(WordTests, SentenceEndsAndAbbreviations)
{
    struct Case {
        const char* text;
        bool sentence_end;
        bool abbreviation;
    } cases[] = {
        {"done.", true, false}, {"Why?", true, false},    {"done.\"", true, false},
        {"Stop!", true, false}, {"done.)", false, false}, {"wait...", false, false},
        {"3.5", false, false},  {"U.S.", false, true},    {"etc.", false, true},
        {"am.", false, true},   {"A.", false, true},      {"e.g.", false, true},
        {"word", false, false}, {"Vs.", false, true},     {"U.S", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Token token = make_token(c.text);
        EXPECT_EQ(is_sentence_end(token), c.sentence_end);
        EXPECT_EQ(is_abbreviation(token), c.abbreviation);
    }
}

TEST(WordTests, StrictWordsDecideWhatCounts)
{
    struct Case {
        const char* text;
        bool strict;
        bool word;
    } cases[] = {
        {"BBC", true, false}, {"1992", true, false}, {"Mr.", true, false},  {"e", true, false},
        {"y", true, false},   {"(1)", true, false},  {"a", true, true},     {"I", true, true},
        {"O", true, true},    {"xyz", true, true},   {"1992", false, true}, {"&", false, true},
        {"BBC", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.strict ? " strict" : " loose"));
        reset_check_state(c.strict);
        EXPECT_EQ(is_word(make_token(c.text)), c.word);
    }
    reset_check_state(false);
    EXPECT_FALSE(is_word(make_token("abcdefghijklmnopqrstuvwxyzabcde")));  // 31 letters
    EXPECT_TRUE(is_word(make_token("abcdefghijklmnopqrstuvwxyzabcd")));    // 30 letters
}

class OpenDocument : public ::testing::Test {
protected:
    void SetUp() override { reset_check_state(true); }
    void TearDown() override { close_document(); }
    TempDir dir;
};

TEST_F(OpenDocument, RefusesWhatIsNotARegularFile)
{
    std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"directory", dir.path()},
        {"FIFO without a writer", fifo},
        {"character device", "/dev/null"},
        {"missing file", dir.path() + "/missing.txt"},
        {"dangling link", dir.path() + "/link"},
    };
    ASSERT_EQ(symlink("nowhere", (dir.path() + "/link").c_str()), 0);
    alarm(10);  // a FIFO must never block the open
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(open_document(c.path.c_str()));
        EXPECT_FALSE(document_is_open());
        Token token;
        EXPECT_FALSE(read_token(token));
    }
    alarm(0);
}

TEST_F(OpenDocument, RefusesAFileTheUserCannotRead)
{
    std::string file = dir.add("secret.txt", "hidden words");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // Root reads any file, so the open is tried as the unprivileged user "nobody".
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        _exit(open_document(file.c_str()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot change to the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unreadable file was opened";
}

TEST_F(OpenDocument, ReportsLengthAndKeepsTheName)
{
    std::string file = dir.add("named.txt", "twelve bytes");
    ASSERT_FALSE(open_document(file.c_str()));
    EXPECT_EQ(document_length(), 12);
    EXPECT_EQ(tell_position(), 0);
    close_document();
    EXPECT_STREQ(document_name(), file.c_str());
    Token token;
    EXPECT_FALSE(read_token(token));
}

TEST_F(OpenDocument, PositionsPastFourGibibytesStayExact)
{
    std::string file = dir.path() + "/sparse.txt";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const int64_t hole = (int64_t{5} << 30) + 17;
    const char tail[] = "  hello world.";
    if (ftruncate(fd, hole) != 0 || pwrite(fd, tail, sizeof tail - 1, hole) != sizeof tail - 1) {
        close(fd);
        GTEST_SKIP() << "the file system holds no 5 GiB sparse file";
    }
    close(fd);
    ASSERT_FALSE(open_document(file.c_str()));
    EXPECT_EQ(document_length(), hole + int64_t{sizeof tail - 1});
    seek_position(hole - 3000);
    Token token;
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "hello");
    EXPECT_EQ(token.position, hole - 3000);
    EXPECT_EQ(token.start, hole + 2);
    ASSERT_TRUE(read_token(token));
    EXPECT_EQ(token.start, hole + 8);
    rewind_to_token(token);
    EXPECT_EQ(tell_position(), token.position);
    ASSERT_TRUE(read_token(token));
    EXPECT_STREQ(token.text, "world.");
    EXPECT_FALSE(read_token(token));
    EXPECT_EQ(tell_position(), document_length());
}

TEST_F(OpenDocument, ReadErrorEndsTheWordsAndIsRemembered)
{
    // Reading the process's own memory at offset 0 fails with EIO.
    ASSERT_FALSE(open_document("/proc/self/mem"));
    Token token;
    EXPECT_FALSE(read_token(token));
    EXPECT_TRUE(document_bytes.read_failed);
    close_document();
    std::string file = dir.add("fine.txt", "fine");
    ASSERT_FALSE(open_document(file.c_str()));
    EXPECT_FALSE(document_bytes.read_failed);
}

// A document in memory (an editor's buffer) reads as the same bytes in a file
// do: the same words with the same offsets and facts, the same counters and
// tallies, the same words again after a seek back outside the bytes held and
// after a rewind, and with UTF-8 punctuation the same document text of each word.
class MemoryDocument : public ::testing::Test {
protected:
    void TearDown() override
    {
        close_document();
        reset_settings();
    }
    void reset(bool utf8)
    {
        reset_check_state(true);
        settings.ENCODING = utf8 ? ENCODING_UTF8 : ENCODING_CP437;
        reset_reader_state();
    }
    TempDir dir;
};

// Words of every kind, brackets, UTF-8 punctuation and a long blank stretch,
// some 300 KB of them: more than the buffer holds, so it is refilled and its
// oldest bytes dropped.
std::string mixed_document()
{
    const std::vector<std::string> pieces = {
        "the",
        "Quick",
        "(brown)",
        "\"fox\"",
        "jumps.",
        "U.S.A.",
        "etc.",
        "don't",
        "dogs'",
        "1992",
        "r2d2",
        "well-known",
        std::string(45, 'x'),
        "[a",
        "b]",
        "{c}",
        "why?",
        "\xE2\x80\x9Cquoted\xE2\x80\x9D",
        "it\xE2\x80\x99s",
        "wait\xE2\x80\xA6",
        "no\xC2\xA0"
        "break",
        "end\xE2\x80\x94"
        "dash",
        "\xE9t\xE9",
    };
    const std::vector<std::string> separators = {" ", " ", " ", "\n", "\r\n", "\t", "  "};
    std::mt19937 random(17);
    std::string text;
    while (text.size() < 300000) {
        text += pieces[random() % pieces.size()];
        text += separators[random() % separators.size()];
        if (text.size() > 150000 && text.size() < 150100)
            text += std::string(40000, ' ');
    }
    return text;
}

// What reading the open document gives: every word with its facts and document
// text, then the words after a seek back to the start and after a rewind, then
// the counters, the tallies and where reading ended.
std::vector<std::string> read_record()
{
    std::vector<std::string> lines;
    auto line = [&](const char* what, const Token& t) {
        char text[TOKEN_BYTES_MAX + 1];
        token_document_text(t, text);
        lines.push_back(std::string(what) + " " + t.text + "|" + t.norm + "|" + text + "|" +
                        std::to_string(t.start) + "|" + std::to_string(t.position) + "|" +
                        std::to_string(t.end) + "|" + std::to_string(t.sentence_end) + "|" +
                        std::to_string(last_read_consumed()));
    };
    Token token;
    Token tenth{};
    for (int n = 0; read_token(token); ++n) {
        line("word", token);
        if (n == 10)
            tenth = token;
    }
    lines.push_back("end " + std::to_string(tell_position()));
    seek_position(0);
    for (int n = 0; n < 30 && read_token(token); ++n)
        line("again", token);
    rewind_to_token(tenth);
    Token again[5];
    int count = read_words_again(again, 5);
    for (int i = 0; i < count; ++i)
        line("from log", again[i]);
    if (read_token(token))
        line("after", token);
    const Tallies& t = document_tallies();
    lines.push_back("tallies " + std::to_string(t.paren_balance) + " " +
                    std::to_string(t.brace_balance) + " " + std::to_string(t.bracket_balance) +
                    " " + std::to_string(t.quote_count));
    lines.push_back(
        "counters " + std::to_string(counters.words) + " " + std::to_string(counters.sentences) +
        " " + std::to_string(counters.syllables) + " " + std::to_string(counters.complex_words) +
        " " + std::to_string(counters.passive_sentences) + " " +
        std::to_string(counters.small_words) + " " + std::to_string(counters.suffix_words));
    return lines;
}

TEST_F(MemoryDocument, ReadsAsTheSameBytesInAFile)
{
    const std::string text = mixed_document();
    const std::string file = dir.add("mixed.txt", text);
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8 punctuation" : "bytes as they are");
        reset(utf8);
        ASSERT_FALSE(open_document(file.c_str()));
        std::vector<std::string> from_file = read_record();
        close_document();
        reset(utf8);
        open_document_memory("buffer", reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int64_t>(text.size()));
        EXPECT_TRUE(document_is_open());
        EXPECT_STREQ(document_name(), "buffer");
        EXPECT_EQ(document_length(), static_cast<int64_t>(text.size()));
        std::vector<std::string> from_memory = read_record();
        ASSERT_GT(from_file.size(), 20000u);
        ASSERT_EQ(from_memory.size(), from_file.size());
        for (size_t i = 0; i < from_file.size(); ++i)
            ASSERT_EQ(from_memory[i], from_file[i]);
    }
}

TEST_F(MemoryDocument, ReadsAtAnOffsetAndEndsWhereTheBytesEnd)
{
    const unsigned char bytes[] = "one two three";
    reset(false);
    open_document_memory("short", bytes, 13);
    unsigned char out[8] = {};
    EXPECT_EQ(read_document_at(4, out, 8), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "two thre");
    EXPECT_EQ(read_document_at(10, out, 8), 3);
    EXPECT_EQ(read_document_at(13, out, 8), 0);
    EXPECT_EQ(join(read_all_texts()), "one|two|three");
    EXPECT_EQ(tell_position(), 13);
    close_document();
    EXPECT_FALSE(document_is_open());
    EXPECT_EQ(read_document_at(0, out, 8), -1);
}

// Every read asked of a document's source: where, how many bytes, and how many came.
struct SourceRead {
    int64_t offset;
    int64_t size;
    int64_t got;
};
std::vector<SourceRead> source_reads;

int64_t read_and_note(const ByteSource& source, int64_t offset, unsigned char* out, int64_t size)
{
    int64_t got = 0;
    if (offset < source.length) {
        got = std::min(size, source.length - offset);
        std::memcpy(out, source.memory + offset, static_cast<size_t>(got));
    }
    source_reads.push_back({offset, size, got});
    return got;
}

// Read straight through under ENCODING=AUTO, a check's reset of the reader
// included, each byte of a document is asked of its source once: the look at
// its first bytes is the first read of the words, the look is not made again by
// the reset, and once a read has found the end nothing more is asked.
TEST_F(MemoryDocument, ReadStraightThroughAsksForEachByteOnce)
{
    const std::string ascii_words = "Plain words, and more of them.\n";
    struct SourceCase {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    std::string long_utf8;
    while (long_utf8.size() < 200000)
        long_utf8 += "A caf\xC3\xA9 and a na\xC3\xAFve word.\n";
    const SourceCase cases[] = {
        {"empty", "", false},
        {"short ASCII", ascii_words, false},
        {"short UTF-8", "A caf\xC3\xA9 and a na\xC3\xAFve word.\n", true},
        {"ASCII past the look", std::string(AUTO_DETECT_BYTES + 5000, ' ') + ascii_words, false},
        {"UTF-8 in several buffers", long_utf8, true},
        {"several buffers", mixed_document(), false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_check_state(true);
        settings.ENCODING = ENCODING_AUTO;
        source_reads.clear();
        ByteSource source{read_and_note, -1, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                          static_cast<int64_t>(c.bytes.size())};
        open_document_source("doc", source);
        reset_reader_state();
        EXPECT_EQ(document_read_as_utf8(), c.utf8);
        std::vector<std::string> words = read_all_texts();
        EXPECT_EQ(tell_position(), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(words.empty(), c.bytes.find_first_not_of(' ') == std::string::npos);

        ASSERT_FALSE(source_reads.empty());
        EXPECT_EQ(source_reads[0].offset, 0);
        EXPECT_EQ(source_reads[0].size, AUTO_DETECT_BYTES);
        int64_t next = 0;
        int empty_reads = 0;
        for (const SourceRead& r : source_reads) {
            EXPECT_EQ(r.offset, next) << "a byte asked for again, or one passed over";
            next = r.offset + r.got;
            empty_reads += r.got == 0;
        }
        EXPECT_EQ(next, static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(empty_reads, 1) << "the end is asked for once";
        close_document();
    }
}

// AUTO asked for first after the reading has moved the buffer past the first
// bytes (the setting changed between two checks of the open document) still
// looks at the first bytes, and at nothing else.
TEST_F(MemoryDocument, TheLookAfterTheReadingHasMovedOnIsAtTheFirstBytes)
{
    std::string text = std::string(AUTO_DETECT_BYTES, 'a') + " ";
    while (text.size() < 300000)
        text += "caf\xC3\xA9 ";
    for (const char* head : {"na\xC3\xAFve ", "plain "}) {
        SCOPED_TRACE(head);
        std::string bytes = head + text;
        reset(false);
        open_document_memory("doc", reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int64_t>(bytes.size()));
        EXPECT_FALSE(document_read_as_utf8());
        read_all_texts();
        ASSERT_GT(document_bytes.buffer_offset, 0);
        settings.ENCODING = ENCODING_AUTO;
        reset_reader_state();
        EXPECT_EQ(document_read_as_utf8(), std::string(head) != "plain ");
        close_document();
    }
}

// A file whose reads come back short before its end, as files under /proc do,
// is read to its end whatever size it reported when it was opened (none, or
// less than it holds): only a read that finds nothing is the end.
int64_t read_in_short_pieces(const ByteSource& source, int64_t offset, unsigned char* out,
                             int64_t size)
{
    ssize_t n = pread(source.fd, out, static_cast<size_t>(std::min<int64_t>(size, 100)), offset);
    return n;
}

TEST_F(MemoryDocument, AFileThatReportsTooSmallASizeIsReadToItsEnd)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word" + std::to_string(i) + " ";
    std::string file = dir.add("pieces.txt", text);
    for (int64_t reported : {int64_t{0}, int64_t{100}}) {
        SCOPED_TRACE(reported);
        reset(false);
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        open_document_source("pieces", ByteSource{read_in_short_pieces, fd, nullptr, reported});
        std::vector<std::string> words = read_all_texts();
        ASSERT_EQ(words.size(), 200u);
        EXPECT_EQ(words.back(), "word199");
        close_document();
    }
}

}  // namespace
