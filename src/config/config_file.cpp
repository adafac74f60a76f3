// Reading "tavrel.inf" into a fixed line list, looking up NAME=value entries and
// applying them to the settings. The file is read in bounded pieces: at most
// CONFIG_LINE_MAX lines of CONFIG_LINE_LENGTH characters are kept.
#include "config/config_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include "base/files.h"
#include "base/letters.h"
#include "config/settings.h"

namespace {

struct ConfigLines {
    char text[CONFIG_LINE_MAX][CONFIG_LINE_LENGTH + 1];
    int number[CONFIG_LINE_MAX];  // the line of the file each came from, from 1
    int count;
};

ConfigLines config_lines;
// The classic file that load_settings read, or "" when it found none.
char classic_config_path[PATH_CAPACITY];

// Builds one line piece by piece and lists it when it is complete.
struct LineBuilder {
    char piece[CONFIG_LINE_LENGTH + 1];
    int length = 0;
    bool pending_cr = false;
    int line = 1;  // the file's line the piece belongs to
};

bool line_list_full() { return config_lines.count >= CONFIG_LINE_MAX; }

// Empty pieces and comments are not listed; a NUL byte ends the text early.
void list_piece(LineBuilder& b)
{
    b.piece[b.length] = '\0';
    if (b.piece[0] != '\0' && b.piece[0] != '#' && !line_list_full()) {
        config_lines.number[config_lines.count] = b.line;
        std::memcpy(config_lines.text[config_lines.count++], b.piece, b.length + 1);
    }
    b.length = 0;
}

void end_line(LineBuilder& b)
{
    list_piece(b);
    ++b.line;
}

void add_char(LineBuilder& b, char c)
{
    b.piece[b.length++] = c;
    // A line longer than a piece goes on as a line of its own.
    if (b.length == CONFIG_LINE_LENGTH)
        list_piece(b);
}

// CR LF and LF both end a line; a CR anywhere else is part of the text.
void feed(LineBuilder& b, char c)
{
    if (b.pending_cr) {
        b.pending_cr = false;
        if (c == '\n') {
            end_line(b);
            return;
        }
        add_char(b, '\r');
    }
    if (c == '\r')
        b.pending_cr = true;
    else if (c == '\n')
        end_line(b);
    else
        add_char(b, c);
}

void read_lines(int fd)
{
    LineBuilder builder;
    char buffer[2048];
    long total = 0;
    while (!line_list_full() && total < CONFIG_READ_LIMIT) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
        for (ssize_t i = 0; i < n; ++i)
            feed(builder, buffer[i]);
    }
    // The last line needs no line end.
    list_piece(builder);
}

bool build_path(char* out, std::size_t size, const char* dir, const char* name)
{
    int n = std::snprintf(out, size, "%s/%s", dir, name);
    return n > 0 && static_cast<std::size_t>(n) < size;
}

// $XDG_CONFIG_HOME/tavrel when it is an absolute path, else ~/.config/tavrel.
bool user_config_dir(char* out, std::size_t size)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return build_path(out, size, xdg, "tavrel");
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    return build_path(out, size, home, ".config/tavrel");
}

bool try_config_in(const char* dir)
{
    char path[PATH_CAPACITY];
    if (!build_path(path, sizeof path, dir, "tavrel.inf") || read_config_file(path) != 0)
        return false;
    std::memcpy(classic_config_path, path, sizeof path);
    return true;
}

bool find_config_file()
{
    if (try_config_in(program_dir))
        return true;
    char dir[PATH_CAPACITY];
    if (user_config_dir(dir, sizeof dir) && try_config_in(dir))
        return true;
    return try_config_in(system_config_dir);
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Kept to 16 bits as the settings hold them (the low 16 bits of the value).
int16_t cut_to_16_bits(long n) { return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF)); }

void apply_integer(const char* key, int16_t& field)
{
    if (const char* value = find_config_value(key))
        field = cut_to_16_bits(read_decimal_integer(value));
}

// A value too large for a float, or not finite, leaves the default in place.
void apply_float(const char* key, float& field)
{
    const char* value = find_config_value(key);
    if (value == nullptr)
        return;
    double x = read_decimal_number(value);
    if (std::isfinite(x) && std::fabs(x) <= 3.4028234663852886e38)
        field = static_cast<float>(x);
}

void apply_flag(const char* key, int16_t& field)
{
    if (const char* value = find_config_value(key))
        field = std::strchr("TtYy", value[0]) != nullptr && value[0] != '\0' ? 1 : 0;
}

// Copied whole, trailing blanks included; a longer value is cut to the field.
void apply_text(const char* key, char* field, std::size_t size)
{
    if (const char* value = find_config_value(key))
        std::snprintf(field, size, "%s", value);
}

void apply_reporting_level()
{
    const char* value = find_config_value("REPORTING_LEVEL");
    if (value == nullptr)
        return;
    long n = read_decimal_integer(value);
    if (n >= 0 && n <= 9)
        settings.REPORTING_LEVEL = static_cast<int16_t>(n);
}

void apply_spelling_preference()
{
    const char* value = find_config_value("SPELLING_PREFERENCE");
    if (value == nullptr)
        return;
    if (value[0] == 'A')
        settings.SPELLING_PREFERENCE = 0;
    else if (value[0] == 'B')
        settings.SPELLING_PREFERENCE = 1;
}

// Every key a configuration file may hold, for telling unknown ones.
constexpr const char* CONFIG_KEYS[] = {
    "REPORTING_LEVEL",
    "SPELLING_PREFERENCE",
    "PATTERN_FILE",
    "WORD_USAGE_SEVERITY",
    "PUNCTUATION_SEVERITY",
    "SPELLING_SEVERITY",
    "PREPOSITION_LIMIT",
    "STRICT_WORDS",
    "ACTIVE_VOICE_WEIGHT",
    "WORD_ECONOMY_WEIGHT",
    "READABILITY_WEIGHT",
    "DICTION_WEIGHT",
    "TARGET_READER_LEVEL",
    "ACTIVE_VOICE_LIMIT",
    "CONTEXT_FG_COLOR",
    "CONTEXT_BG_COLOR",
    "PROBLEM_FG_COLOR",
    "PROBLEM_BG_COLOR",
    "PROGRESS_FG_COLOR",
    "PROGRESS_BG_COLOR",
    "FKEY_FG_COLOR",
    "FKEY_BG_COLOR",
    "ALERT_FG_COLOR",
    "ALERT_BG_COLOR",
    "FILENAME_PATTERN",
    "PRINTER",
    "UTF8_PUNCTUATION",
    "MARKUP",
    "ENCODING",
};

// Keys a project file may not set: a file that came with a folder of documents
// must not choose a command to run or a file for the pattern editor to write.
constexpr const char* USER_ONLY_KEYS[] = {"PRINTER", "PATTERN_FILE"};

bool name_in(const char* line, std::size_t length, const char* const* names, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strlen(names[i]) == length && std::memcmp(names[i], line, length) == 0)
            return true;
    }
    return false;
}

enum LineFault { FAULT_NONE, FAULT_MALFORMED, FAULT_UNKNOWN_KEY, FAULT_USER_ONLY_KEY };

// What is wrong with one listed line; name_length is set to the length of its name.
LineFault line_fault(const char* line, ConfigKind kind, std::size_t& name_length)
{
    const char* equals = std::strchr(line, '=');
    name_length = equals != nullptr ? static_cast<std::size_t>(equals - line) : 0;
    if (equals == nullptr)
        return FAULT_MALFORMED;
    if (!name_in(line, name_length, CONFIG_KEYS, std::size(CONFIG_KEYS)))
        return FAULT_UNKNOWN_KEY;
    if (kind == CONFIG_PROJECT &&
        name_in(line, name_length, USER_ONLY_KEYS, std::size(USER_ONLY_KEYS)))
        return FAULT_USER_ONLY_KEY;
    return FAULT_NONE;
}

void tell_fault(const char* file, int number, LineFault fault, const char* line,
                std::size_t name_length, ConfigTell tell)
{
    char message[PATH_CAPACITY + 2 * CONFIG_LINE_LENGTH];
    int length = static_cast<int>(name_length);
    if (fault == FAULT_MALFORMED)
        std::snprintf(message, sizeof message, "%s:%d: malformed line (NAME=value expected)", file,
                      number);
    else if (fault == FAULT_UNKNOWN_KEY)
        std::snprintf(message, sizeof message, "%s:%d: unknown key '%.*s'", file, number, length,
                      line);
    else
        std::snprintf(message, sizeof message, "%s:%d: key '%.*s' is not taken from a project file",
                      file, number, length, line);
    tell(message);
}

// A value that names no kind leaves the default.
void apply_markup()
{
    if (const char* value = find_config_value("MARKUP"))
        markup_setting_of_name(value, settings.MARKUP);
}

// ENCODING=AUTO, UTF-8 or CP437 (case ignored, "UTF8" too); the older key
// UTF8_PUNCTUATION=Y stands for UTF-8 and =N for CP437, and ENCODING wins
// over it. A value not known leaves the setting as it was.
void apply_encoding()
{
    int16_t flag = -1;
    apply_flag("UTF8_PUNCTUATION", flag);
    if (flag >= 0)
        settings.ENCODING = flag == 1 ? ENCODING_UTF8 : ENCODING_CP437;
    const char* found = find_config_value("ENCODING");
    if (found == nullptr)
        return;
    // Blanks after the value are no part of it.
    char value[8] = "";
    std::size_t n = std::strlen(found);
    while (n > 0 && (found[n - 1] == ' ' || found[n - 1] == '\t' || found[n - 1] == '\r'))
        --n;
    if (n >= sizeof value)
        return;
    std::memcpy(value, found, n);
    value[n] = '\0';
    if (strcasecmp(value, "AUTO") == 0)
        settings.ENCODING = ENCODING_AUTO;
    else if (strcasecmp(value, "UTF-8") == 0 || strcasecmp(value, "UTF8") == 0)
        settings.ENCODING = ENCODING_UTF8;
    else if (strcasecmp(value, "CP437") == 0)
        settings.ENCODING = ENCODING_CP437;
}

void apply_all_keys()
{
    apply_reporting_level();
    apply_spelling_preference();
    apply_integer("WORD_USAGE_SEVERITY", settings.WORD_USAGE_SEVERITY);
    apply_integer("PUNCTUATION_SEVERITY", settings.PUNCTUATION_SEVERITY);
    apply_integer("SPELLING_SEVERITY", settings.SPELLING_SEVERITY);
    apply_integer("PREPOSITION_LIMIT", settings.PREPOSITION_LIMIT);
    apply_flag("STRICT_WORDS", settings.STRICT_WORDS);
    apply_float("ACTIVE_VOICE_WEIGHT", settings.ACTIVE_VOICE_WEIGHT);
    apply_float("WORD_ECONOMY_WEIGHT", settings.WORD_ECONOMY_WEIGHT);
    apply_float("READABILITY_WEIGHT", settings.READABILITY_WEIGHT);
    apply_float("DICTION_WEIGHT", settings.DICTION_WEIGHT);
    apply_float("TARGET_READER_LEVEL", settings.TARGET_READER_LEVEL);
    apply_integer("ACTIVE_VOICE_LIMIT", settings.ACTIVE_VOICE_LIMIT);
    apply_integer("CONTEXT_FG_COLOR", settings.CONTEXT_FG_COLOR);
    apply_integer("CONTEXT_BG_COLOR", settings.CONTEXT_BG_COLOR);
    apply_integer("PROBLEM_FG_COLOR", settings.PROBLEM_FG_COLOR);
    apply_integer("PROBLEM_BG_COLOR", settings.PROBLEM_BG_COLOR);
    apply_integer("PROGRESS_FG_COLOR", settings.PROGRESS_FG_COLOR);
    apply_integer("PROGRESS_BG_COLOR", settings.PROGRESS_BG_COLOR);
    apply_integer("FKEY_FG_COLOR", settings.FKEY_FG_COLOR);
    apply_integer("FKEY_BG_COLOR", settings.FKEY_BG_COLOR);
    apply_integer("ALERT_FG_COLOR", settings.ALERT_FG_COLOR);
    apply_integer("ALERT_BG_COLOR", settings.ALERT_BG_COLOR);
    apply_text("FILENAME_PATTERN", settings.FILENAME_PATTERN, sizeof settings.FILENAME_PATTERN);
    apply_markup();
    apply_encoding();
}

// Numbers in the configuration and on the command line always use a decimal
// point. The locale is made when the first such number is read.
locale_t c_locale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

const char* system_config_dir = "/etc/tavrel";

int read_config_file(const char* path)
{
    int fd = open_regular_file(path);
    if (fd < 0)
        return 1;
    config_lines.count = 0;
    read_lines(fd);
    close(fd);
    return 0;
}

const char* find_config_value(const char* key)
{
    std::size_t key_length = std::strlen(key);
    for (int i = 0; i < config_lines.count; ++i) {
        const char* line = config_lines.text[i];
        const char* equals = std::strchr(line, '=');
        if (equals == nullptr)
            continue;
        std::size_t name_length = static_cast<std::size_t>(equals - line);
        if (name_length == key_length && std::memcmp(line, key, key_length) == 0)
            return equals + 1;
    }
    return nullptr;
}

int load_settings()
{
    classic_config_path[0] = '\0';
    if (!find_config_file())
        return 1;
    apply_config_keys(CONFIG_CLASSIC);
    return 0;
}

void apply_config_keys(ConfigKind kind)
{
    apply_all_keys();
    if (kind == CONFIG_CLASSIC)
        apply_text("PRINTER", settings.PRINTER, sizeof settings.PRINTER);
}

const char* classic_config_file() { return classic_config_path; }

int tell_config_faults(const char* file, ConfigKind kind, ConfigTell tell)
{
    int faults = 0;
    for (int i = 0; i < config_lines.count; ++i) {
        const char* line = config_lines.text[i];
        std::size_t name_length = 0;
        LineFault fault = line_fault(line, kind, name_length);
        if (fault == FAULT_NONE)
            continue;
        ++faults;
        if (tell != nullptr)
            tell_fault(file, config_lines.number[i], fault, line, name_length, tell);
    }
    return faults;
}

const char* configured_pattern_file() { return find_config_value("PATTERN_FILE"); }

int config_line_count() { return config_lines.count; }

const char* config_line(int index)
{
    if (index < 0 || index >= config_lines.count)
        return nullptr;
    return config_lines.text[index];
}

long read_decimal_integer(const char* text)
{
    const char* p = text;
    while (is_blank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long n = 0;
    for (; is_digit(*p); ++p) {
        int digit = *p - '0';
        // Saturate instead of overflowing, in the direction of the sign.
        if (!negative && n > (LONG_MAX - digit) / 10)
            n = LONG_MAX;
        else if (negative && n < (LONG_MIN + digit) / 10)
            n = LONG_MIN;
        else
            n = negative ? n * 10 - digit : n * 10 + digit;
    }
    return n;
}

double read_decimal_number(const char* text)
{
    const char* p = text;
    while (is_blank(*p))
        ++p;
    const char* number = p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Only decimal forms count: "inf", "nan" and words read as nothing, and a
    // hexadecimal "0x10" reads as its leading 0.
    if (!is_digit(p[0]) && !(p[0] == '.' && is_digit(p[1])))
        return 0.0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return negative ? -0.0 : 0.0;
    locale_t c = c_locale();
    return c != static_cast<locale_t>(nullptr) ? strtod_l(number, nullptr, c)
                                               : std::strtod(number, nullptr);
}
