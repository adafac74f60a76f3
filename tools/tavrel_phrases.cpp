// tavrel-phrases: packs a plain phrase list into the scrambled phrase file that
// tavrel reads, unpacks one back to plain text, and checks one for the faults that
// would make tavrel refuse it or miss its phrases. Lines are judged by tavrel's own parser.
#include "base/control_text.h"
#include "check/outputs.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The limits are written out as digits here and again in the messages of validate. A change to
// PHRASE_LINE_MAX, PHRASE_FIELD_MAX or PHRASE_MAX has to be carried into both.
constexpr const char* HELP_TEXT =
    "Usage: tavrel-phrases pack PLAIN OUT\n"
    "       tavrel-phrases unpack IN OUT\n"
    "       tavrel-phrases check FILE\n"
    "\n"
    "  pack    check every line of the plain phrase list PLAIN, and their order,\n"
    "          and write it, scrambled, to OUT; nothing is written when a line is bad\n"
    "  unpack  write the scrambled phrase file IN as plain text to OUT\n"
    "  check   check the scrambled phrase file FILE\n"
    "A file name of \"-\" stands for standard input or standard output.\n"
    "\n"
    "The plain format: one phrase per line, each line ended by a line end.\n"
    "  PHRASE|DESCRIPTION|SUGGESTION|SEVERITY\n"
    "  PHRASE       one to eight words; the line begins with a letter. Words are\n"
    "               letters, apostrophes and hyphens, with the wildcards \"*\" (any\n"
    "               run of characters) and \"?\" (one character, or none at the end).\n"
    "               Case does not matter.\n"
    "  DESCRIPTION  up to 40 characters; \"^\" and a capital letter stand for a\n"
    "               category text, such as ^W for \"Wordy\" and ^R for \"Redundant\"\n"
    "  SUGGESTION   up to 40 characters, with the same codes\n"
    "  SEVERITY     0 to 9; a problem is shown when it reaches the reporting level\n"
    "Lines beginning with \"#\" are comments; empty lines are skipped. A line holds\n"
    "at most 120 characters. Phrases stand in alphabetical order of their words,\n"
    "letter case ignored, a blank sorting before any other character; at most\n"
    "1500 phrases are read. A phrase with the same words as an earlier line\n"
    "(letter case and what stands between the words ignored) is refused.\n"
    "\n"
    "Exit status: 0 when all is well, 1 when a line is bad or a file cannot be\n"
    "read or written, 2 for a wrong command line.\n";

// Writes text to stderr with control characters shown as \xhh.
void put_escaped(const char* text)
{
    std::string out;
    append_escaped(out, text);
    std::fputs(out.c_str(), stderr);
}

// Prints "FILE:LINE: REASON", or "FILE: REASON" when line is 0, for faults that concern the whole
// file. Name and reason are both escaped, so control characters in them cannot act on the
// terminal.
void report(const char* file, int line, const char* reason)
{
    put_escaped(file);
    if (line > 0)
        std::fprintf(stderr, ":%d", line);
    std::fputs(": ", stderr);
    put_escaped(reason);
    std::fputc('\n', stderr);
}

// Appends the whole stream to bytes. After a false result bytes may hold a part of the file, so
// callers must not use it.
bool read_all(const char* name, std::string& bytes)
{
    std::FILE* stream = std::strcmp(name, "-") == 0 ? stdin : std::fopen(name, "rb");
    if (stream == nullptr)
        return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells which it was.
    bool ok = !std::ferror(stream);
    if (stream != stdin)
        std::fclose(stream);
    return ok;
}

std::string unscrambled(const std::string& bytes)
{
    std::string plain = bytes;
    // The scramble carries state from call to call, so it is reset first and the bytes then go
    // through once, in file order, line ends included.
    reset_scramble();
    for (char& c : plain)
        c = static_cast<char>(scramble_char(static_cast<unsigned char>(c)));
    return plain;
}

// The lines are stored without their line ends, so last_ended is the one trace of whether the
// final one was there.
struct Lines {
    std::vector<std::string> text;
    bool last_ended = true;  // whether the last line has its line end
};

// "a\nb" gives two lines with last_ended false; "a\n" gives one line with last_ended true and no
// empty line after it. Empty input gives no lines.
Lines split_lines(const std::string& plain)
{
    Lines lines;
    std::size_t start = 0;
    while (start < plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string::npos) {
            lines.text.push_back(plain.substr(start));
            lines.last_ended = false;
            break;
        }
        lines.text.push_back(plain.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Checks every line as tavrel would read it; reports each fault and returns their number.
// A phrase whose words stand on an earlier line already is a fault too.
int validate(const char* file, const Lines& lines, bool scrambled)
{
    int faults = 0;
    int phrases = 0;
    std::string previous;
    // 0 means no phrase has been accepted yet, so the first one is not compared with anything.
    int previous_line = 0;
    std::map<std::string, int> first_line_of;  // phrase text: the line that first had it
    // The texts of an entry are fetched with pool_text, so the pool is started afresh before the
    // first line is parsed.
    reset_string_pool();
    for (std::size_t i = 0; i < lines.text.size(); ++i) {
        const std::string& line = lines.text[i];
        int number = static_cast<int>(i) + 1;
        // This and the zero byte test come before the comment test, so they hold for comment lines
        // too. A line of exactly the maximum length passes.
        if (line.size() > static_cast<std::size_t>(PHRASE_LINE_MAX)) {
            report(file, number, "the line is longer than 120 characters");
            ++faults;
            continue;
        }
        // The parser and next_line take the line as a C string, which would end at the zero byte
        // and silently lose the rest.
        if (line.find('\0') != std::string::npos) {
            report(file, number, "the line holds a zero byte");
            ++faults;
            continue;
        }
        // Skipping here, before the line end test, lets a file finish with a comment that has no
        // line end.
        if (line.empty() || line[0] == '#')
            continue;
        // Applies to scrambled files only. A plain list may lack the final line end, since pack
        // hands on each line separately and without its line end.
        if (scrambled && i + 1 == lines.text.size() && !lines.last_ended) {
            report(file, number, "the last line has no line end and is not read");
            ++faults;
            continue;
        }
        PhraseEntry entry;
        if (parse_phrase_line(line.c_str(), entry) != 0) {
            report(file, number, parse_failure_reason());
            ++faults;
            continue;
        }
        // Testing for equality reports the excess once, at phrase 1501, while later lines are
        // still checked for other faults. Lines that fail to parse are not counted.
        if (++phrases == PHRASE_MAX + 1) {
            report(file, number, "more than 1500 phrases: the rest are not read");
            ++faults;
        }
        char text[PHRASE_TEXT_CAPACITY];
        // The limit holds for the expanded text: "^W" is two characters in the file but counts as
        // the five of "Wordy", so a field that looks short enough can still be refused.
        if (expand_categories(pool_text(entry.description), text, sizeof text) > PHRASE_FIELD_MAX) {
            report(file, number, "the description is longer than 40 characters");
            ++faults;
        }
        if (expand_categories(pool_text(entry.suggestion), text, sizeof text) > PHRASE_FIELD_MAX) {
            report(file, number, "the suggestion is longer than 40 characters");
            ++faults;
        }
        // The words as stored, lower case with one blank between: what the matcher
        // compares. A second entry of the same words would report each hit twice.
        phrase_text(entry, text, sizeof text);
        auto [first, added] = first_line_of.emplace(text, number);
        if (!added) {
            std::string reason =
                "the phrase is already in the list at line " + std::to_string(first->second);
            report(file, number, reason.c_str());
            ++faults;
        }
        // Equal texts compare as 0 and pass, so a repeated phrase right below its first copy is
        // reported once, not as out of order too.
        if (previous_line > 0 && compare_phrase_texts(previous.c_str(), text) > 0) {
            std::string reason = "out of order: sorts before line " + std::to_string(previous_line);
            report(file, number, reason.c_str());
            ++faults;
        }
        // A misplaced phrase also becomes the one to compare with. For "cat", "ant", "bee" only
        // "ant" is reported, because "bee" is measured against "ant".
        previous = text;
        previous_line = number;
    }
    return faults;
}

// Reading position for next_line. The lines are borrowed and must outlive the call of
// write_phrase_file.
struct LineFeed {
    const Lines* lines;
    std::size_t next;
};

// Callback for write_phrase_file: copies one line into its buffer and advances, or returns false
// when none is left. Comments and empty lines are passed on as well. snprintf cuts at size, and
// validate has already bounded the length.
bool next_line(void* context, char* line, std::size_t size)
{
    LineFeed& feed = *static_cast<LineFeed*>(context);
    if (feed.next >= feed.lines->text.size())
        return false;
    std::snprintf(line, size, "%s", feed.lines->text[feed.next++].c_str());
    return true;
}

int pack(const char* plain_name, const char* out_name)
{
    std::string bytes;
    if (!read_all(plain_name, bytes)) {
        report(plain_name, 0, "cannot be read");
        return 1;
    }
    Lines lines = split_lines(bytes);
    // The whole list is checked before any output is begun, so a faulty list leaves an existing
    // OUT untouched.
    if (validate(plain_name, lines, false) > 0)
        return 1;
    if (std::strcmp(out_name, "-") == 0) {
        // Output has to start from the same reset state that unscrambled starts from, or the
        // result could not be read back.
        reset_scramble();
        bool failed = false;
        // The write stands to the left of ||, so it runs for each line and an earlier failure is
        // still remembered.
        for (const std::string& line : lines.text)
            failed = write_phrase_line(line.c_str(), stdout) || failed;
        // stdout may be buffered, so a failed write can first show itself at the flush.
        if (failed || std::fflush(stdout) != 0) {
            report("-", 0, "cannot be written");
            return 1;
        }
        return 0;
    }
    LineFeed feed = {&lines, 0};
    if (write_phrase_file(out_name, next_line, &feed) != 0) {
        report(out_name, 0, phrase_error());
        return 1;
    }
    return 0;
}

// The text is not validated, so a file that check finds fault with can still be unpacked and
// edited.
int unpack(const char* in_name, const char* out_name)
{
    std::string bytes;
    if (!read_all(in_name, bytes)) {
        report(in_name, 0, "cannot be read");
        return 1;
    }
    std::string plain = unscrambled(bytes);
    bool to_stdout = std::strcmp(out_name, "-") == 0;
    // Opening with "wb" empties the file, but the input is already in memory by now, so IN and OUT
    // may be the same file.
    std::FILE* out = to_stdout ? stdout : std::fopen(out_name, "wb");
    if (out == nullptr) {
        report(out_name, 0, "cannot be created");
        return 1;
    }
    bool ok = std::fwrite(plain.data(), 1, plain.size(), out) == plain.size();
    // The flush or close stands left of && so that it runs even after a short write. Its result
    // counts because buffered bytes may only be written at that point.
    ok = (to_stdout ? std::fflush(out) : std::fclose(out)) == 0 && ok;
    if (!ok) {
        report(out_name, 0, "cannot be written");
        return 1;
    }
    return 0;
}

int check(const char* name)
{
    std::string bytes;
    if (!read_all(name, bytes)) {
        report(name, 0, "cannot be read");
        return 1;
    }
    // The number of faults is reduced to 1, since an exit status keeps only its low eight bits and
    // 256 faults would look like success.
    return validate(name, split_lines(unscrambled(bytes)), true) > 0 ? 1 : 0;
}

// Returns 2, so that a script can tell a wrong command line from a bad file, which gives 1.
int usage()
{
    std::fputs("Usage: tavrel-phrases pack PLAIN OUT | unpack IN OUT | check FILE\n"
               "Try \"tavrel-phrases --help\".\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    run_output = &OUTPUT_REPORT;
    // A file size limit must fail the write, not kill the tool halfway through a save.
    std::signal(SIGXFSZ, SIG_IGN);
    set_phrase_messages_quiet(true);
    // Help that was asked for goes to stdout with status 0, unlike the short text of usage, which
    // goes to stderr.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(HELP_TEXT, stdout);
        return 0;
    }
    // The argument count must match exactly; a missing or extra one falls through to usage, as
    // does an unknown command.
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0)
        return pack(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0)
        return unpack(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
        return check(argv[2]);
    return usage();
}
