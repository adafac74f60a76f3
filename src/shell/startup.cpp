// Start-up in its fixed order, the command line taken argument by argument, the
// main menu when no document was named, and shutdown with the exit status.
#include "shell/startup.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/control_text.h"
#include "base/files.h"
#include "check/check_driver.h"
#include "check/outputs.h"
#include "config/config_file.h"
#include "config/document_settings.h"
#include "config/settings.h"
#include "lsp/document_check.h"
#include "lsp/language_server.h"
#include "phrases/phrase_file.h"
#include "phrases/string_pool.h"
#include "report/report_file.h"
#include "screens/file_dialog.h"
#include "screens/pattern_editor.h"
#include "shell/document_list.h"
#include "shell/main_menu.h"
#include "shell/parallel_check.h"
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
    ARG_HELP,             // -h, --help
    ARG_VERSION,          // --version
    ARG_STDIN_NAME,       // --stdin-name=NAME
    ARG_CONFIG,           // --config=FILE
    ARG_CHECK_CONFIG,     // --check-config
    ARG_UNKNOWN,          // an option that does not exist: told, then passed over
    ARG_MISSING_VALUE,    // an option without its value: told, then passed over
    ARG_EXTRA_VALUE,      // "--name=VALUE" for an option that takes none: the same
    ARG_JOBS,             // -j N, --jobs=N
    ARG_PART_SIZE,        // --part-size=BYTES
    ARG_FILES_FROM,       // --files-from=FILE
    ARG_NULL,             // --null
    ARG_MARKUP,           // --markup=KIND
    ARG_FORMAT,           // --format=FORMAT
    ARG_FAIL_LEVEL,       // --fail-level=LEVEL
    ARG_LSP,              // --lsp
    ARG_IGNORED,          // "--"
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
    {"stdin-name", ARG_STDIN_NAME, true},
    {"config", ARG_CONFIG, true},
    {"check-config", ARG_CHECK_CONFIG, false},
    {"jobs", ARG_JOBS, true},
    {"part-size", ARG_PART_SIZE, true},
    {"files-from", ARG_FILES_FROM, true},
    {"null", ARG_NULL, false},
    {"markup", ARG_MARKUP, true},
    {"format", ARG_FORMAT, true},
    {"fail-level", ARG_FAIL_LEVEL, true},
    {"lsp", ARG_LSP, false},
};

// The name standard input ("-") has in the output, and the run's project file
// named with --config (nullptr: each document's nearest one); set once from the
// scan of the command line.
const char* stdin_name = "-";

// The option of arg (without its two dashes), with its value taken from after
// "=" or from the next argument; ARG_UNKNOWN for a name no option has.
Argument long_option(const char* arg, int argc, char** argv, int& i)
{
    const char* equals = std::strchr(arg, '=');
    std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - arg) : std::strlen(arg);
    for (const LongOption& option : LONG_OPTIONS) {
        if (std::strlen(option.name) != length || std::strncmp(option.name, arg, length) != 0)
            continue;
        if (!option.takes_value)
            return {equals == nullptr ? option.kind : ARG_EXTRA_VALUE, arg};
        if (equals != nullptr)
            return {equals[1] != '\0' ? option.kind : ARG_MISSING_VALUE, equals + 1};
        if (i >= argc || argv[i][0] == '\0')
            return {ARG_MISSING_VALUE, arg};
        return {option.kind, argv[i++]};
    }
    return {ARG_UNKNOWN, arg};
}

// The one reading of the command line, shared by the scan and the run. "-"
// marks an option and only its second character counts, without regard to
// case; the value of -r and -t is always the next argument; "--" ends the
// options, and "--" before a word is one of the long options. A lone "-" is
// the document on standard input, before "--" or after it. A path that begins
// with "/" is a document like any other.
Argument next_argument(int argc, char** argv, int& i, bool& options_ended)
{
    const char* arg = argv[i++];
    if (options_ended || arg[0] != '-' || arg[1] == '\0')
        return {ARG_DOCUMENT, arg};
    if (std::strcmp(arg, "--") == 0) {
        options_ended = true;
        return {ARG_IGNORED, arg};
    }
    if (arg[1] == '-')
        return long_option(arg + 2, argc, argv, i);
    int letter = std::tolower(static_cast<unsigned char>(arg[1]));
    if (letter == 'r' || letter == 't' || letter == 'j') {
        // As the last argument there is no value to take: the option is passed over.
        if (i >= argc)
            return {ARG_MISSING_VALUE, arg};
        ArgumentKind kind = letter == 'r'   ? ARG_REPORTING_LEVEL
                            : letter == 't' ? ARG_TARGET_LEVEL
                                            : ARG_JOBS;
        return {kind, argv[i++]};
    }
    if (letter == 'b')
        return {ARG_BATCH, arg};
    if (letter == 'l')
        return {ARG_LINES, arg};
    if (letter == 'h')
        return {ARG_HELP, arg};
    return {ARG_UNKNOWN, arg};
}

// What is wrong with the argument as given (a long option named without its
// value), on standard error.
void tell_mistake(ArgumentKind kind, const char* given)
{
    int length = static_cast<int>(std::strcspn(given, "="));
    if (kind == ARG_UNKNOWN)
        std::fprintf(stderr, "tavrel: unknown option '%.*s'\n", length, given);
    else if (kind == ARG_MISSING_VALUE)
        std::fprintf(stderr, "tavrel: option '%.*s' needs a value\n", length, given);
    else if (kind == ARG_EXTRA_VALUE)
        std::fprintf(stderr, "tavrel: option '%.*s' takes no value\n", length, given);
}

// Every mistake of the command line, in order, on standard error.
void tell_command_line_mistakes(int argc, char** argv)
{
    bool options_ended = false;
    for (int i = 1; i < argc;) {
        const char* given = argv[i];
        tell_mistake(next_argument(argc, argv, i, options_ended).kind, given);
    }
}

// A message about a configuration file, as batch runs give it.
void tell_on_stderr(const char* message) { std::fprintf(stderr, "tavrel: %s\n", message); }

int clamp_to_int(long n)
{
    if (n < -1000)
        return -1000;
    if (n > 1000)
        return 1000;
    return static_cast<int>(n);
}

// The worker count of -j: 0 for one per core; -1 when the value is no count.
int jobs_value(const char* text)
{
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < 0 || n > MAX_JOBS)
        return -1;
    return static_cast<int>(n);
}

// The bytes of --part-size: a count, or one with K, M or G after it (powers
// of 1024); 0 for never. -1 when the value is none of these.
int64_t part_size_value(const char* text)
{
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(text, &end, 10);
    if (end == text || errno != 0 || n < 0)
        return -1;
    int shift = 0;
    switch (*end) {
    case '\0': break;
    case 'K': shift = 10; break;
    case 'M': shift = 20; break;
    case 'G': shift = 30; break;
    default: return -1;
    }
    if (shift != 0 && end[1] != '\0')
        return -1;
    if (n > (INT64_MAX >> (shift + 2)))
        return -1;
    return static_cast<int64_t>(n) << shift;
}

// The level of a name ("note", "warning", "error"), or false for none.
bool level_of_name(const char* name, Level& level)
{
    for (int l = LEVEL_NOTE; l <= LEVEL_ERROR; ++l) {
        if (std::strcmp(level_name(static_cast<Level>(l)), name) == 0) {
            level = static_cast<Level>(l);
            return true;
        }
    }
    return false;
}

// "tavrel: unknown format 'X' (the known ones)" on standard error, X escaped
// so that no argument can drive the terminal.
void report_unknown_value(const char* what, const char* value, const char* known)
{
    std::string line = std::string("tavrel: unknown ") + what + " '";
    append_escaped(line, value);
    line += std::string("' (") + known + ")\n";
    std::fputs(line.c_str(), stderr);
}

// One document of the command line or of a list, checked and counted.
struct DocumentTaking {
    void (*check)(const char* path);
    ArgumentsTaken* taken;
};

void take_document(const char* path, void* context)
{
    auto* taking = static_cast<DocumentTaking*>(context);
    document_check = DocumentCheck{};
    taking->check(path);
    taking->taken->document_named = true;
    int status = document_batch_status();
    if (status > taking->taken->status)
        taking->taken->status = status;
}

// The settings of the document's own folder, then its check; "-" is standard input.
void check_named_document(const char* path)
{
    bool from_stdin = std::strcmp(path, "-") == 0;
    const char* name = from_stdin ? stdin_name : path;
    load_document_settings(name, run_output->draws ? nullptr : tell_on_stderr);
    if (from_stdin)
        check_standard_input(name);
    else
        check_document(path);
}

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
// phrase file's code keeps; they are the base of every document's settings.
// Faults of the file go to tell (nullptr: silently).
void load_configuration(ConfigTell tell)
{
    if (load_settings() == 0)
        tell_config_faults(classic_config_file(), CONFIG_CLASSIC, tell);
    if (const char* name = configured_pattern_file())
        set_pattern_file(name);
    keep_base_settings();
}

// --config=FILE in a batch run must name a file that can be read.
bool named_project_file_readable(const char* path)
{
    if (path == nullptr)
        return true;
    int fd = open_regular_file(path);
    if (fd < 0) {
        std::fprintf(stderr, "tavrel: %s: %s\n", path, open_error_text(errno));
        return false;
    }
    close(fd);
    return true;
}

// --check-config: the files a check in the current folder would read, on
// standard output, and their faults on standard error.
int run_check_config()
{
    int status = EXIT_CLEAN;
    if (load_settings() == 0) {
        std::printf("%s\n", classic_config_file());
        if (tell_config_faults(classic_config_file(), CONFIG_CLASSIC, tell_on_stderr) > 0)
            status = EXIT_PROBLEMS;
    }
    char name[PATH_CAPACITY];
    // The project file of a document in the current folder.
    if (find_project_file("-", name, sizeof name)) {
        if (read_config_file(name) != 0) {
            std::fprintf(stderr, "tavrel: %s: %s\n", name, open_error_text(errno));
            status = EXIT_TROUBLE;
        } else {
            std::printf("%s\n", name);
            if (tell_config_faults(name, CONFIG_PROJECT, tell_on_stderr) > 0 &&
                status == EXIT_CLEAN)
                status = EXIT_PROBLEMS;
        }
    }
    return finish_batch_output(status);
}

int run_batch(int argc, char** argv, const CommandLineScan& scan)
{
    // A wrong command line checks nothing: its messages were given already.
    if (scan.mistakes > 0)
        return EXIT_TROUBLE;
    if (scan.documents == 0) {
        std::fprintf(stderr, "tavrel: no document named (batch mode checks the documents "
                             "given on the command line)\n");
        return EXIT_TROUBLE;
    }
    if (!named_project_file_readable(scan.config_file))
        return EXIT_TROUBLE;
    load_configuration(tell_on_stderr);
    reset_string_pool();
    load_phrases();
    begin_run_output();
    ArgumentsTaken taken = scan.jobs == 1
                               ? take_arguments(argc, argv, check_named_document)
                               : take_arguments_in_parallel(argc, argv, scan.jobs, scan.part_bytes,
                                                            check_named_document);
    end_run_output();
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
    load_configuration(nullptr);
    reset_string_pool();
    load_phrases();
    return run_language_server(STDIN_FILENO, STDOUT_FILENO);
}

int run_screen(int argc, char** argv, const CommandLineScan& scan)
{
    if (scan.reads_stdin) {
        std::fprintf(stderr, "tavrel: '-' (standard input) is a document only in batch runs "
                             "(-b or -l): on the screen the keys come from the terminal\n");
        return EXIT_TROUBLE;
    }
    // Never draw into a pipe or read keys from a file.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "tavrel: standard input and output must be a terminal "
                             "(use -b for output without the screen)\n");
        return EXIT_TROUBLE;
    }
    // A write to a vanished reader must fail, not end the program with the terminal raw.
    std::signal(SIGPIPE, SIG_IGN);
    // The screen says nothing about the configuration files.
    load_configuration(nullptr);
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
    CommandLineScan scan{};
    scan.stdin_name = "-";
    scan.jobs = 1;
    scan.part_bytes = DEFAULT_PART_BYTES;
    scan.fail_level = LEVEL_NOTE;
    bool options_ended = false;
    bool batch = false;
    bool lines = false;
    const Output* format = nullptr;
    for (int i = 1; i < argc;) {
        Argument arg = next_argument(argc, argv, i, options_ended);
        switch (arg.kind) {
        case ARG_DOCUMENT:
            ++scan.documents;
            scan.reads_stdin = scan.reads_stdin || std::strcmp(arg.text, "-") == 0;
            break;
        case ARG_STDIN_NAME: scan.stdin_name = arg.text; break;
        case ARG_CONFIG: scan.config_file = arg.text; break;
        case ARG_CHECK_CONFIG: scan.check_config = true; break;
        case ARG_UNKNOWN:
        case ARG_MISSING_VALUE:
        case ARG_EXTRA_VALUE: ++scan.mistakes; break;
        case ARG_BATCH: batch = true; break;
        case ARG_LINES: lines = true; break;
        case ARG_HELP: scan.help = true; break;
        case ARG_VERSION: scan.version = true; break;
        case ARG_JOBS:
            scan.jobs = jobs_value(arg.text);
            if (scan.jobs < 0)
                scan.bad_jobs = arg.text;
            break;
        case ARG_FILES_FROM: ++scan.documents; break;
        case ARG_PART_SIZE:
            scan.part_bytes = part_size_value(arg.text);
            if (scan.part_bytes < 0)
                scan.bad_part_size = arg.text;
            break;
        case ARG_NULL: scan.null_names = true; break;
        case ARG_MARKUP: {
            int16_t kind;
            if (scan.bad_markup == nullptr && !markup_setting_of_name(arg.text, kind))
                scan.bad_markup = arg.text;
            break;
        }
        case ARG_FORMAT:
            format = output_of_format(arg.text);
            if (format == nullptr && scan.unknown_format == nullptr)
                scan.unknown_format = arg.text;
            break;
        case ARG_FAIL_LEVEL:
            if (!level_of_name(arg.text, scan.fail_level) && scan.unknown_level == nullptr)
                scan.unknown_level = arg.text;
            break;
        case ARG_LSP: scan.lsp = true; break;
        default: break;
        }
    }
    scan.output = format ? format : lines ? &OUTPUT_LINES : batch ? &OUTPUT_REPORT : &OUTPUT_SCREEN;
    return scan;
}

ArgumentsTaken take_arguments(int argc, char** argv, void (*check)(const char* path))
{
    ArgumentsTaken taken{false, EXIT_CLEAN};
    DocumentTaking taking{check, &taken};
    bool null_names = scan_command_line(argc, argv).null_names;
    bool options_ended = false;
    for (int i = 1; i < argc;) {
        Argument arg = next_argument(argc, argv, i, options_ended);
        if (arg.kind == ARG_REPORTING_LEVEL) {
            set_reporting_level(clamp_to_int(read_decimal_integer(arg.text)));
        } else if (arg.kind == ARG_TARGET_LEVEL) {
            set_target_reader_level(read_decimal_number(arg.text));
        } else if (arg.kind == ARG_MARKUP) {
            int16_t kind;
            if (markup_setting_of_name(arg.text, kind))
                set_markup_setting(kind);
        } else if (arg.kind == ARG_DOCUMENT) {
            take_document(arg.text, &taking);
        } else if (arg.kind == ARG_FILES_FROM) {
            if (!take_listed_documents(arg.text, null_names, take_document, &taking))
                taken.status = EXIT_TROUBLE;
        }
    }
    return taken;
}

const char* usage_text()
{
    return "Usage: tavrel [OPTION]... [DOCUMENT]...\n"
           "Check the writing style of plain-text, Markdown and HTML documents on a\n"
           "full screen.\n"
           "Without a document, the main menu lets you choose one, set the options\n"
           "and edit the phrase patterns. Options and documents are taken in order,\n"
           "so an option affects the documents after it.\n"
           "\n"
           "  -r N       reporting level 0-9: show problems of severity N and above\n"
           "  -t X       target reader's level (years of schooling), 1.0-20.0\n"
           "  -b         batch: no screen, no keys; the report of every document goes\n"
           "             to standard output (may stand anywhere on the line)\n"
           "  -l         batch with one line per problem:\n"
           "             FILE:LINE:COLUMN: LEVEL: DESCRIPTION: SUGGESTION [PROBLEM] (RULE)\n"
           "  --format=FORMAT  batch in a format: lines (as -l), report (as -b), json\n"
           "             (JSON Lines), github (workflow commands), sarif (SARIF 2.1.0)\n"
           "  --fail-level=LEVEL  batch: only problems of LEVEL (note, warning, error)\n"
           "             or above make the exit status 1\n"
           "  -          as a document: standard input, pipes included (batch only)\n"
           "  --stdin-name NAME  the name of standard input in the output and for its\n"
           "             project file (default -)\n"
           "  --config FILE  the project file of every document, in place of the\n"
           "             nearest .tavrel.inf\n"
           "  --check-config  list the configuration files a check here reads, with\n"
           "             their faults, and exit\n"
           "  -j N       batch: check on N worker processes at once (0: one per\n"
           "             core; also --jobs=N); the output is that of one process\n"
           "  --part-size=BYTES\n"
           "             with -j: a plain-text document of at least twice BYTES\n"
           "             (K, M, G: powers of 1024; default 1M) is checked in parts\n"
           "             of at least BYTES side by side; 0: every document whole\n"
           "  --files-from FILE\n"
           "             check the documents named in FILE (- for standard input),\n"
           "             one name a line, at this place of the command line\n"
           "  --null     the names of --files-from are separated by NUL bytes\n"
           "  --markup=KIND  read the documents after it as KIND: auto (by the name:\n"
           "             .md .markdown .mdown .mkd Markdown, .html .htm .xhtml HTML,\n"
           "             any other plain text), text, markdown or html. Of Markdown\n"
           "             and HTML only the prose is checked; <!-- tavrel off -->,\n"
           "             <!-- tavrel on --> and <!-- tavrel off-next-line --> in\n"
           "             them turn checking off and on\n"
           "  --lsp      serve editors as a language server on standard input and\n"
           "             output (no screen; documents come from the editor)\n"
           "  --         every later argument is a document\n"
           "  -h         the same as --help\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "Only the second character of an option counts (-R and -reporting are -r);\n"
           "the value of -r and -t is always the next argument. An unknown option or a\n"
           "missing value is told on standard error: a batch run then exits 2 without\n"
           "checking, the screen goes on. --stdin-name, --config and --check-config hold\n"
           "for the whole run; --name=VALUE and --name VALUE are the same.\n"
           "\n"
           "Configuration: the first of these files that exists is read:\n"
           "  the program's directory/tavrel.inf\n"
           "  $XDG_CONFIG_HOME/tavrel/tavrel.inf (default ~/.config/tavrel/tavrel.inf)\n"
           "  /etc/tavrel/tavrel.inf\n"
           "then, for each document, the project file .tavrel.inf of its folder or the\n"
           "nearest folder above it, whose keys win (PRINTER and PATTERN_FILE excepted);\n"
           "-r and -t win over both. Batch runs tell unknown keys and malformed lines.\n"
           "The phrase file is tavrel.tvp beside the program unless PATTERN_FILE says\n"
           "otherwise.\n"
           "\n"
           "Environment: NO_COLOR (set and not empty: no colours), ESCDELAY (Esc delay\n"
           "in ms), XDG_CONFIG_HOME.\n"
           "\n"
           "Exit status:\n"
           "  0  the run ended normally (batch: every document clean)\n"
           "  1  batch: a problem was reported in a document (of --fail-level or above);\n"
           "     --check-config: a fault\n"
           "  2  batch: a document could not be opened or read, no document named, or\n"
           "     a wrong command line (an unknown format or level among them);\n"
           "     --check-config: a file could not be read;\n"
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
    // Told before anything starts; a batch run then stops, the screen goes on.
    if (scan.mistakes > 0)
        tell_command_line_mistakes(argc, argv);
    if (scan.bad_jobs != nullptr) {
        std::fprintf(stderr,
                     "tavrel: -j needs a number of workers from 0 (one per core) to %d, "
                     "not '%s'\n",
                     MAX_JOBS, scan.bad_jobs);
        return EXIT_TROUBLE;
    }
    if (scan.bad_part_size != nullptr) {
        std::fprintf(stderr,
                     "tavrel: --part-size needs a number of bytes (K, M or G after it for "
                     "powers of 1024; 0: never), not '%s'\n",
                     scan.bad_part_size);
        return EXIT_TROUBLE;
    }
    if (scan.bad_markup != nullptr) {
        std::fprintf(stderr,
                     "tavrel: unknown markup kind '%s' (use auto, text, markdown or html)\n",
                     scan.bad_markup);
        return EXIT_TROUBLE;
    }
    if (scan.unknown_format != nullptr || scan.unknown_level != nullptr) {
        if (scan.unknown_format != nullptr)
            report_unknown_value("format", scan.unknown_format,
                                 "lines, report, json, github, sarif");
        if (scan.unknown_level != nullptr)
            report_unknown_value("level", scan.unknown_level, "note, warning, error");
        return EXIT_TROUBLE;
    }
    set_program_dir(argc > 0 ? argv[0] : nullptr);
    stdin_name = scan.stdin_name;
    set_named_project_file(scan.config_file);
    if (scan.check_config)
        return scan.mistakes > 0 ? EXIT_TROUBLE : run_check_config();
    if (scan.lsp)
        return run_lsp();
    run_output = scan.output;
    batch_fail_level = scan.fail_level;
    // An output that draws nothing is a batch run: no screen, no keys.
    if (!run_output->draws)
        return run_batch(argc, argv, scan);
    return run_screen(argc, argv, scan);
}
