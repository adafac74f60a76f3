// Fuzz target: a problem, a description, a suggestion and a document (split at the
// first three NULs; the document may hold more) through the batch report: one
// problem line, then three blocks (after a chosen word, at the end, and after the
// document is closed). Standard output is caught in a memory file and read back:
// one header, context lines of at most 60 characters under their label, the three
// texts written whole, and the line format's place pointing at the problem word.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/check_driver.h"
#include "fuzz_support.h"
#include "report/report_file.h"
#include "text/document_reader.h"
#include "text/problem_words.h"

namespace {

constexpr size_t MAX_LEN = 4096;
constexpr size_t LABEL_WIDTH = 17;
constexpr size_t CONTEXT_LINE_LIMIT = 60;
const std::string RULE(57, '-');
const std::string CONTEXT_LABEL = "    Context:     ";

std::string document_path;

// The next NUL-ended part of the input; the texts lose their line ends, which no
// text of the program holds and which would make the block layout ambiguous.
std::string take_text(const char*& p, const char* end)
{
    const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    const char* stop = nul ? nul : end;
    std::string text(p, stop);
    std::replace(text.begin(), text.end(), '\n', ' ');
    p = nul ? nul + 1 : end;
    return text;
}

void clear_output()
{
    FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0);
    FUZZ_CHECK(lseek(STDOUT_FILENO, 0, SEEK_SET) == 0);
}

std::string output()
{
    FUZZ_CHECK(flush_report_output());
    std::string text;
    char chunk[4096];
    for (off_t at = 0;;) {
        ssize_t n = pread(STDOUT_FILENO, chunk, sizeof chunk, at);
        FUZZ_CHECK(n >= 0);
        if (n == 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    FUZZ_CHECK(begin == text.size());  // every line ended
    return lines;
}

void check_problem_line(const std::string& text, const Token& word, const std::string& document,
                        const std::string& description, const std::string& suggestion)
{
    size_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < static_cast<size_t>(word.start); ++i) {
        if (document[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    char place[64];
    std::snprintf(place, sizeof place, ":%zu:%zu: ", line,
                  static_cast<size_t>(word.start) - line_start + 1);
    std::string expected =
        document_path + place + "warning: " + description + ": " + suggestion + " [";
    FUZZ_CHECK(text.compare(0, expected.size(), expected) == 0);
    const std::string end = "] (doubled-word)\n";
    FUZZ_CHECK(text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0);
}

// Returns the number of context words of each block, which must be laid out right.
std::vector<int> check_blocks(const std::string& text, const std::string& problem,
                              const std::string& description, const std::string& suggestion)
{
    std::vector<std::string> lines = lines_of(text);
    FUZZ_CHECK(std::count(lines.begin(), lines.end(), "Halvane (Tavrel) 1.00") == 1);
    std::vector<int> words;
    size_t i = std::find(lines.begin(), lines.end(), RULE) - lines.begin();
    FUZZ_CHECK(i == 4);  // title, notice, empty line, document name
    while (i < lines.size()) {
        FUZZ_CHECK(lines[i] == RULE);
        ++i;
        FUZZ_CHECK(i < lines.size() && lines[i].compare(0, LABEL_WIDTH, CONTEXT_LABEL) == 0);
        int count = 0;
        for (bool first = true; i < lines.size() && lines[i].compare(0, 9, "    Probl") != 0; ++i) {
            const std::string& context = lines[i];
            // The limit counts characters: a word's UTF-8 punctuation takes its bytes.
            size_t characters =
                static_cast<size_t>(std::count_if(context.begin(), context.end(), [](char c) {
                    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                }));
            FUZZ_CHECK(characters <= CONTEXT_LINE_LIMIT && context.size() >= LABEL_WIDTH);
            if (!first)
                FUZZ_CHECK(context.compare(0, LABEL_WIDTH, std::string(LABEL_WIDTH, ' ')) == 0);
            first = false;
            for (size_t at = LABEL_WIDTH; at < context.size(); ++at)
                if (context[at] != ' ' && context[at - 1] == ' ')
                    ++count;
        }
        FUZZ_CHECK(i + 3 < lines.size());
        FUZZ_CHECK(lines[i] == "    Problem:     " + problem);
        FUZZ_CHECK(lines[i + 1] == "    Description: " + description);
        FUZZ_CHECK(lines[i + 2] == "    Suggestion:  " + suggestion);
        FUZZ_CHECK(lines[i + 3].empty());
        i += 4;
        words.push_back(count);
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_REPORT);
    document_path = fuzz_path("document.txt");
    std::fflush(stdout);
    int memory = memfd_create("report", MFD_CLOEXEC);
    FUZZ_CHECK(memory >= 0);
    FUZZ_CHECK(dup2(memory, STDOUT_FILENO) == STDOUT_FILENO);
    close(memory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > MAX_LEN)
        return -1;
    int wanted = data[0];
    const char* p = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    std::string problem = take_text(p, end);
    std::string description = take_text(p, end);
    std::string suggestion = take_text(p, end);
    std::string document(p, end);
    fuzz_write_file(document_path, document.data(), document.size());

    reset_report_output();
    clear_output();
    FUZZ_CHECK(!open_document(document_path.c_str()));
    reset_document_check();

    Token word{};
    bool have_word = false;
    for (int i = 0; i < wanted; ++i) {
        Token next;
        if (!read_token(next))
            break;
        word = next;
        have_word = true;
    }
    if (have_word) {
        add_problem_word(word);
        write_problem_line(ProblemReport{RULE_DOUBLED_WORD, 5, problem.c_str(), description.c_str(),
                                         suggestion.c_str()});
        check_problem_line(output(), word, document, description, suggestion);
        clear_output();
    }

    FUZZ_CHECK(write_problem_block(REPORT_STDOUT, problem.c_str(), description.c_str(),
                                   suggestion.c_str()));
    for (Token next; read_token(next);) {
    }
    FUZZ_CHECK(write_problem_block(REPORT_STDOUT, problem.c_str(), description.c_str(),
                                   suggestion.c_str()));
    int last_context = context_words.count;
    close_document();
    FUZZ_CHECK(write_problem_block(REPORT_STDOUT, problem.c_str(), description.c_str(),
                                   suggestion.c_str()));
    std::vector<int> words = check_blocks(output(), problem, description, suggestion);
    FUZZ_CHECK(words.size() == 3);
    FUZZ_CHECK(words[1] == last_context);
    FUZZ_CHECK(words[2] == 0);
    FUZZ_CHECK(!report_output_failed());
    return 0;
}
