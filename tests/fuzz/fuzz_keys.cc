// Fuzz target: any bytes as the keys a user types into one of the interactive
// screens (the first byte chooses which, the second a variant): the line editor,
// the form editor, the options dialog, the file dialog over a small fixed
// directory, and the pattern editor over a small table. Edited buffers stay within
// their limits, the settings within their ranges, and the cursor inside its window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utf8proc.h>

#include "config/settings.h"
#include "fuzz_support.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_table.h"
#include "phrases/scramble.h"
#include "phrases/string_pool.h"
#include "screens/file_dialog.h"
#include "screens/options_dialog.h"
#include "screens/pattern_editor.h"
#include "ui/backend_memory.h"
#include "ui/console.h"
#include "ui/form_editor.h"
#include "ui/line_editor.h"
#include "ui/windows.h"

namespace {

constexpr size_t MAX_LEN = 4096;
constexpr unsigned char CANARY = 0xA5;
constexpr size_t CANARY_SIZE = 64;

// Past the script: a stray scan-code lead byte is eaten by the 1, Enter ends the
// line editor and a form, and the endless Esc closes every dialog and message box.
constexpr char SCRIPT_END[] = "\x01\r";

std::string dialog_dir;
int home_fd = -1;
PhraseTable editor_table;
StringPool editor_pool;

void make_file(const std::string& path) { fuzz_write_file(path, "", 0); }

// Enough names for two pages, a subdirectory with a file, and names the
// patterns pick from.
void make_dialog_dir()
{
    dialog_dir = fuzz_path("dialog");
    FUZZ_CHECK(mkdir(dialog_dir.c_str(), 0700) == 0);
    FUZZ_CHECK(mkdir((dialog_dir + "/sub").c_str(), 0700) == 0);
    FUZZ_CHECK(mkdir((dialog_dir + "/empty").c_str(), 0700) == 0);
    make_file(dialog_dir + "/sub/inner.txt");
    for (int i = 0; i < 70; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/doc%02d.%s", i, i % 3 ? "txt" : "c");
        make_file(dialog_dir + name);
    }
    make_file(dialog_dir + "/README");
    make_file(dialog_dir + "/a-very-long-file-name-that-does-not-fit.txt");
}

void make_editor_table()
{
    const char* lines = "a lot|^W|many|3\n"
                        "all*|x|y|1\n"
                        "can't stand|dislike|^Q|5\n"
                        "irregardless||regardless|5\n"
                        "utili?e|^B|use|7\n";
    std::string text(lines);
    reset_scramble();
    for (char& c : text)
        c = static_cast<char>(scramble_char(static_cast<unsigned char>(c)));
    std::string path = fuzz_path("editor.tvp");
    fuzz_write_file(path, text.data(), text.size());
    reset_string_pool();
    set_pattern_file(path.c_str());
    set_phrase_messages_quiet(true);
    FUZZ_CHECK(load_phrase_file() == 0);
    set_phrase_messages_quiet(false);
    FUZZ_CHECK(phrase_count() == 5);
    editor_table = phrase_table;
    editor_pool = string_pool;
}

void fill_canary(unsigned char* from, size_t count) { std::memset(from, CANARY, count); }

bool canary_intact(const unsigned char* from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (from[i] != CANARY)
            return false;
    return true;
}

void check_cursor()
{
    FUZZ_CHECK(screen.left >= 1 && screen.left <= screen.right && screen.right <= SCREEN_COLUMNS);
    FUZZ_CHECK(screen.top >= 1 && screen.top <= screen.bottom && screen.bottom <= SCREEN_ROWS);
    FUZZ_CHECK(screen.column >= 1 && screen.column <= screen.right - screen.left + 1);
    FUZZ_CHECK(screen.row >= 1 && screen.row <= screen.bottom - screen.top + 1);
    FUZZ_CHECK(screen.foreground >= 0 && screen.foreground <= 15);
    FUZZ_CHECK(screen.background >= 0 && screen.background <= 7);
}

void run_line_editor(uint8_t variant)
{
    static unsigned char buffer[256 + CANARY_SIZE];
    size_t max_len = variant % 121;
    fill_canary(buffer, sizeof buffer);
    size_t start = (variant * 7u) % (max_len + 1);
    for (size_t i = 0; i < start; ++i)
        buffer[i] = static_cast<unsigned char>('a' + i % 26);
    buffer[start] = '\0';
    const char* prompt = variant & 0x80 ? "Search pattern: " : "Edit Path: ";
    edit_line(prompt, reinterpret_cast<char*>(buffer), max_len);
    FUZZ_CHECK(strnlen(reinterpret_cast<char*>(buffer), max_len + 1) <= max_len);
    FUZZ_CHECK(canary_intact(buffer + max_len + 1, sizeof buffer - max_len - 1));
    // Printable ASCII, and characters beyond it as whole UTF-8 sequences, no control among them.
    for (size_t i = 0; buffer[i];) {
        utf8proc_int32_t code = -1;
        utf8proc_ssize_t n = utf8proc_iterate(buffer + i, -1, &code);
        FUZZ_CHECK(n > 0 && code >= 32 && code != 127 && (code < 0x80 || code >= 0xA0));
        i += static_cast<size_t>(n);
    }
}

struct FieldSpec {
    int column, row, width;
    const char* label;
    const char* text;
};

// The forms the program builds, a widest field, and one field more than fit.
constexpr FieldSpec FIELDS[] = {
    {8, 2, 40, "Pattern:", "a lot of"},
    {4, 4, 40, "Description:", "Wordy"},
    {5, 6, 40, "Suggestion:", "many, much"},
    {7, 8, 1, "Severity:", "3"},
    {10, 10, 1, "Reporting level:", "5"},
    {4, 12, 4, "Target reader's level:", "10.0"},
    {1, 14, 49, "W:", "a text longer than the widest field can hold, cut at 49"},
    {60, 1, 8, "A", ""},
    {60, 2, 8, "B", "b"},
    {60, 3, 8, "C", "cc"},
    {60, 4, 8, "D", "ddd"},
    {60, 5, 8, "E", "eeee"},
    {60, 6, 8, "F", "fffff"},
    {60, 7, 8, "G", "gggggg"},
    {60, 8, 8, "H", "hhhhhhh"},
    {60, 9, 8, "I", "iiiiiiii"},
    {60, 10, 8, "Seventeenth", "never added"},
};

void run_form_editor(uint8_t variant)
{
    select_window(WIN_TEXT);
    set_colors(7, 1);
    console_clear();
    reset_form();
    size_t count = 1 + variant % (sizeof FIELDS / sizeof FIELDS[0]);
    for (size_t i = 0; i < count; ++i)
        add_field(FIELDS[i].column, FIELDS[i].row, FIELDS[i].width, FIELDS[i].label,
                  FIELDS[i].text);
    FUZZ_CHECK(form.count == static_cast<int>(count < FORM_FIELD_MAX ? count : FORM_FIELD_MAX));
    int code = run_form(variant & 0x80);
    FUZZ_CHECK((code >= FORM_ADD && code <= FORM_NEXT) ||
               (code >= FORM_SEARCH && code <= FORM_ACCEPT));
    for (int i = 0; i < form.count; ++i) {
        const FormField& field = form.fields[i];
        FUZZ_CHECK(field.cursor >= 0 && field.cursor < field.width);
        const char* text = field_text(field.label);
        FUZZ_CHECK(text != nullptr);
        // The width counts characters: one beyond ASCII takes the bytes of its UTF-8 form.
        size_t characters = 0;
        for (const char* c = text; *c != '\0'; ++c)
            characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
        FUZZ_CHECK(characters <= static_cast<size_t>(field.width));
    }
}

void run_options_dialog(uint8_t variant)
{
    constexpr float LEVELS[] = {10.0f, 150.0f, 0.5f, -3.0f, 1e30f, 12.25f, 20.0f, 1.0f};
    settings.TARGET_READER_LEVEL = LEVELS[variant % 8];
    settings.REPORTING_LEVEL = static_cast<int16_t>((variant >> 3) % 10);
    options_dialog();
    FUZZ_CHECK(settings.REPORTING_LEVEL >= 0 && settings.REPORTING_LEVEL <= 9);
    FUZZ_CHECK(std::isfinite(settings.TARGET_READER_LEVEL));
    FUZZ_CHECK(settings.TARGET_READER_LEVEL >= 1.0f && settings.TARGET_READER_LEVEL <= 20.0f);
}

void run_file_dialog(uint8_t variant)
{
    constexpr const char* PATTERNS[] = {"*.*", "*.txt", "doc?1.c", "*", "README", "*.T0?"};
    std::snprintf(settings.FILENAME_PATTERN, sizeof settings.FILENAME_PATTERN, "%s",
                  PATTERNS[variant % 6]);
    // The dialog starts in the current directory: the fixed one, for this input only.
    FUZZ_CHECK(chdir(dialog_dir.c_str()) == 0);
    init_file_dialog();
    static unsigned char out[PATH_CAPACITY + CANARY_SIZE];
    size_t size = variant & 0x80 ? 82 : PATH_CAPACITY;
    fill_canary(out, sizeof out);
    bool chosen = select_file(reinterpret_cast<char*>(out), size);
    FUZZ_CHECK(fchdir(home_fd) == 0);
    FUZZ_CHECK(canary_intact(out + size, sizeof out - size));
    if (chosen)
        FUZZ_CHECK(strnlen(reinterpret_cast<char*>(out), size) < size);
    FUZZ_CHECK(file_dialog.list.count >= 0 && file_dialog.list.count <= DIALOG_ENTRY_MAX);
    for (int i = 0; i < file_dialog.list.count; ++i)
        FUZZ_CHECK(strnlen(file_dialog.list.entries[i].name, DIALOG_ENTRY_SIZE) <
                   DIALOG_ENTRY_SIZE);
}

void run_pattern_editor()
{
    phrase_table = editor_table;
    string_pool = editor_pool;
    set_pattern_file(fuzz_path("editor.tvp").c_str());
    set_phrase_messages_quiet(false);
    init_pattern_editor();
    pattern_editor();
    FUZZ_CHECK(phrase_count() >= 0 && phrase_count() <= PHRASE_MAX);
    FUZZ_CHECK(string_pool.next <= POOL_SIZE);
    FUZZ_CHECK(phrase_count() == 0 || pattern_editor_state.current < phrase_count());
    FUZZ_CHECK(strnlen(pattern_editor_state.search_text, SEARCH_TEXT_MAX + 1) <= SEARCH_TEXT_MAX);
    for (int i = 1; i < phrase_count(); ++i) {
        char a[PHRASE_TEXT_CAPACITY], b[PHRASE_TEXT_CAPACITY];
        phrase_text(*phrase_at(i - 1), a, sizeof a);
        phrase_text(*phrase_at(i), b, sizeof b);
        FUZZ_CHECK(compare_phrase_texts(a, b) <= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_start_program(&OUTPUT_SCREEN);
    home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(home_fd >= 0);
    make_dialog_dir();
    make_editor_table();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > MAX_LEN)
        return -1;
    fuzz_start_program(&OUTPUT_SCREEN);
    memory_backend_keys(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    memory_backend_keys(SCRIPT_END);
    switch (data[0] % 5) {
    case 0: run_line_editor(data[1]); break;
    case 1: run_form_editor(data[1]); break;
    case 2: run_options_dialog(data[1]); break;
    case 3: run_file_dialog(data[1]); break;
    default: run_pattern_editor(); break;
    }
    check_cursor();
    return 0;
}
