// Start-up in its fixed order, the command line taken argument by argument, the
// main menu when no document was named, and shutdown with the exit status.
#include "shell/startup.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/config_file.h"
#include "config/settings.h"
#include "lsp/document_check.h"
#include "lsp/language_server.h"
#include "phrases/phrase_file.h"
#include "phrases/string_pool.h"
#include "report/report_file.h"
#include "screens/file_dialog.h"
#include "screens/pattern_editor.h"
#include "shell/main_menu.h"
#include "ui/backend.h"
#include "ui/key_bar.h"
#include "ui/message_box.h"
#include "ui/windows.h"

namespace {

constexpr int EXIT_CLEAN = 0;
constexpr int EXIT_PROBLEMS = 1;
constexpr int EXIT_TROUBLE = 2;

enum ArgumentKind {
    ARG_DOCUMENT,
    ARG_REPORTING_LEVEL,  // -r VALUE
    ARG_TARGET_LEVEL,     // -t VALUE
    ARG_BATCH,            // -b
    ARG_LINES,            // -l
    ARG_HELP,             // --help
    ARG_VERSION,          // --version
    ARG_LSP,              // --lsp
    ARG_IGNORED,          // any other option, "--", or -r / -t with no value after it
};

struct Argument {
    ArgumentKind kind;
    const char* text;  // the document path or the option's value
};

// The options of two dashes, a whole word each: "--name", or "--name=VALUE" /
// "--name VALUE" for those that take a value.
struct LongOption {
    const char* name;
    ArgumentKind kind;
    bool takes_value;
};

constexpr LongOption LONG_OPTIONS[] = {
    {"help", ARG_HELP, false},
    {"version", ARG_VERSION, false},
    {"lsp", ARG_LSP, false},
};

// The option of arg (without its two dashes), with its value taken from after
// "=" or from the next argument; ARG_IGNORED for a name no option has.
Argument long_option(const char* arg, int argc, char** argv, int& i)
{
    const char* equals = std::strchr(arg, '=');
    std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - arg) : std::strlen(arg);
    for (const LongOption& option : LONG_OPTIONS) {
        if (std::strlen(option.name) != length || std::strncmp(option.name, arg, length) != 0)
            continue;
        if (!option.takes_value)
            return {equals == nullptr ? option.kind : ARG_IGNORED, arg};
        if (equals != nullptr)
            return {option.kind, equals + 1};
        if (i >= argc)
            return {ARG_IGNORED, arg};
        return {option.kind, argv[i++]};
    }
    return {ARG_IGNORED, arg};
}

// The one reading of the command line, shared by the scan and the run. "-"
// marks an option and only its second character counts, without regard to
// case; the value of -r and -t is always the next argument; "--" ends the
// options, and "--" before a word is one of the long options. A path that
// begins with "/" is a document like any other.
Argument next_argument(int argc, char** argv, int& i, bool& options_ended)
{
    const char* arg = argv[i++];
    if (options_ended || arg[0] != '-')
        return {ARG_DOCUMENT, arg};
    if (std::strcmp(arg, "--") == 0) {
        options_ended = true;
        return {ARG_IGNORED, arg};
    }
    if (arg[1] == '-')
        return long_option(arg + 2, argc, argv, i);
    int letter = std::tolower(static_cast<unsigned char>(arg[1]));
    if (letter == 'r' || letter == 't') {
        // As the last argument there is no value to take: the option is ignored.
        if (i >= argc)
            return {ARG_IGNORED, arg};
        return {letter == 'r' ? ARG_REPORTING_LEVEL : ARG_TARGET_LEVEL, argv[i++]};
    }
    if (letter == 'b')
        return {ARG_BATCH, arg};
    if (letter == 'l')
        return {ARG_LINES, arg};
    return {ARG_IGNORED, arg};
}

int clamp_to_int(long n)
{
    if (n < -1000)
        return -1000;
    if (n > 1000)
        return 1000;
    return static_cast<int>(n);
}

// The batch status of the document just checked.
int document_status()
{
    if (document_check.open_failed || document_check.read_failed)
        return EXIT_TROUBLE;
    return counters.problems_reported > 0 ? EXIT_PROBLEMS : EXIT_CLEAN;
}

void check_named_document(const char* path) { check_document(path); }

void show_phrase_file_error() { message_box("Noted", "Error opening phrase file", "", "", ""); }

void start_screen()
{
    init_screen();
    init_key_bar();
    init_pattern_editor();
    init_file_dialog();
    show_title();
    show_wait();
}

void load_phrases()
{
    if (load_phrase_file() != 0)
        show_phrase_file_error();
}

// Batch output that could not be written is a failed run, not a clean one.
int finish_batch_output(int status)
{
    // The report has its own buffer on standard output; it has told its own failure.
    if (!flush_report_output() || report_output_failed())
        return EXIT_TROUBLE;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tavrel: error writing standard output\n");
        return EXIT_TROUBLE;
    }
    return status;
}

// The configuration file's settings, and the phrase file it names, which the
// phrase file's code keeps.
void load_configuration()
{
    load_settings();
    if (const char* name = configured_pattern_file())
        set_pattern_file(name);
}

int run_batch(int argc, char** argv, const CommandLineScan& scan)
{
    if (scan.documents == 0) {
        std::fprintf(stderr, "tavrel: no document named (batch mode checks the documents "
                             "given on the command line)\n");
        return EXIT_TROUBLE;
    }
    load_configuration();
    reset_string_pool();
    load_phrases();
    ArgumentsTaken taken = take_arguments(argc, argv, check_named_document);
    return finish_batch_output(taken.status);
}

// The language server on standard input and output; documents named on the
// command line are not checked.
int run_lsp()
{
    // A client that went away must end the server through a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    // Messages of the start-up too go to standard error, never into the protocol.
    run_output = &OUTPUT_LANGUAGE_SERVER;
    load_configuration();
    reset_string_pool();
    load_phrases();
    return run_language_server(STDIN_FILENO, STDOUT_FILENO);
}

int run_screen(int argc, char** argv)
{
    // Never draw into a pipe or read keys from a file.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "tavrel: standard input and output must be a terminal "
                             "(use -b for output without the screen)\n");
        return EXIT_TROUBLE;
    }
    // A write to a vanished reader must fail, not end the program with the terminal raw.
    std::signal(SIGPIPE, SIG_IGN);
    load_configuration();
    reset_string_pool();
    if (!backend_start())
        return EXIT_TROUBLE;
    start_screen();
    load_phrases();
    ArgumentsTaken taken = take_arguments(argc, argv, check_named_document);
    if (!taken.document_named)
        run_main_menu();
    restore_screen();
    backend_stop();
    return EXIT_CLEAN;
}

}  // namespace

void set_program_dir(const char* argv0)
{
    char path[PATH_CAPACITY];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
    } else {
        std::snprintf(path, sizeof path, "%s", argv0 != nullptr ? argv0 : "");
    }
    // Cut at the last slash; a name without one stays whole.
    if (char* slash = std::strrchr(path, '/'))
        *slash = '\0';
    std::snprintf(program_dir, sizeof program_dir, "%s", path);
}

CommandLineScan scan_command_line(int argc, char** argv)
{
    CommandLineScan scan{false, false, false, &OUTPUT_SCREEN, 0};
    bool options_ended = false;
    bool batch = false;
    bool lines = false;
    for (int i = 1; i < argc;) {
        Argument arg = next_argument(argc, argv, i, options_ended);
        switch (arg.kind) {
        case ARG_DOCUMENT: ++scan.documents; break;
        case ARG_BATCH: batch = true; break;
        case ARG_LINES: lines = true; break;
        case ARG_HELP: scan.help = true; break;
        case ARG_VERSION: scan.version = true; break;
        case ARG_LSP: scan.lsp = true; break;
        default: break;
        }
    }
    scan.output = lines ? &OUTPUT_LINES : batch ? &OUTPUT_REPORT : &OUTPUT_SCREEN;
    return scan;
}

ArgumentsTaken take_arguments(int argc, char** argv, void (*check)(const char* path))
{
    ArgumentsTaken taken{false, EXIT_CLEAN};
    bool options_ended = false;
    for (int i = 1; i < argc;) {
        Argument arg = next_argument(argc, argv, i, options_ended);
        if (arg.kind == ARG_REPORTING_LEVEL) {
            set_reporting_level(clamp_to_int(read_decimal_integer(arg.text)));
        } else if (arg.kind == ARG_TARGET_LEVEL) {
            set_target_reader_level(read_decimal_number(arg.text));
        } else if (arg.kind == ARG_DOCUMENT) {
            document_check = DocumentCheck{};
            check(arg.text);
            taken.document_named = true;
            int status = document_status();
            if (status > taken.status)
                taken.status = status;
        }
    }
    return taken;
}

const char* usage_text()
{
    return "Usage: tavrel [OPTION]... [DOCUMENT]...\n"
           "Check the writing style of plain-text documents on a full screen.\n"
           "Without a document, the main menu lets you choose one, set the options\n"
           "and edit the phrase patterns. Options and documents are taken in order,\n"
           "so an option affects the documents after it.\n"
           "\n"
           "  -r N       reporting level 0-9: show problems of severity N and above\n"
           "  -t X       target reader's level (years of schooling), 1.0-20.0\n"
           "  -b         batch: no screen, no keys; the report of every document goes\n"
           "             to standard output (may stand anywhere on the line)\n"
           "  -l         batch with one FILE:LINE:COLUMN: line per problem\n"
           "  --lsp      serve editors as a language server on standard input and\n"
           "             output (no screen; documents come from the editor)\n"
           "  --         every later argument is a document\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "Only the second character of an option counts (-R and -reporting are -r);\n"
           "the value is always the next argument. Other options are ignored.\n"
           "\n"
           "Configuration: the first of these files that exists is read:\n"
           "  the program's directory/tavrel.inf\n"
           "  $XDG_CONFIG_HOME/tavrel/tavrel.inf (default ~/.config/tavrel/tavrel.inf)\n"
           "  /etc/tavrel/tavrel.inf\n"
           "The phrase file is tavrel.tvp beside the program unless PATTERN_FILE says\n"
           "otherwise.\n"
           "\n"
           "Environment: NO_COLOR (set and not empty: no colours), ESCDELAY (Esc delay\n"
           "in ms), XDG_CONFIG_HOME.\n"
           "\n"
           "Exit status:\n"
           "  0  the run ended normally (batch: every document clean)\n"
           "  1  batch: a problem was reported in a document\n"
           "  2  batch: a document could not be opened or read, or no document named;\n"
           "     no terminal and no -b; the terminal could not be started\n"
           "  128+N  ended by signal N (SIGTERM, SIGHUP, SIGINT, SIGQUIT)\n";
}

int run_program(int argc, char** argv)
{
    // A file grown past the size limit must give a write error, never kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
    CommandLineScan scan = scan_command_line(argc, argv);
    if (scan.help) {
        std::fputs(usage_text(), stdout);
        return finish_batch_output(EXIT_CLEAN);
    }
    if (scan.version) {
        std::printf("tavrel %s\n", PROGRAM_VERSION);
        return finish_batch_output(EXIT_CLEAN);
    }
    set_program_dir(argc > 0 ? argv[0] : nullptr);
    if (scan.lsp)
        return run_lsp();
    run_output = scan.output;
    // An output that draws nothing is a batch run: no screen, no keys.
    if (!run_output->draws)
        return run_batch(argc, argv, scan);
    return run_screen(argc, argv);
}
