// The configuration file "tavrel.inf": found in the program's directory, the
// user's configuration folder or /etc/tavrel, read once, never written.
#pragma once

constexpr int CONFIG_LINE_MAX = 128;
constexpr int CONFIG_LINE_LENGTH = 255;
// Reading stops after this many bytes: no sane configuration is larger.
constexpr long CONFIG_READ_LIMIT = 1L << 20;

// The last of the three places, "/etc/tavrel" (tests point it elsewhere).
extern const char* system_config_dir;

// Read one candidate file into the line list. Returns 0, or 1 when it cannot be read.
int read_config_file(const char* path);
// The value of the first listed line whose name is exactly key, or nullptr.
const char* find_config_value(const char* key);
// Find, read and apply the configuration. Returns 0 when a file was read, 1 when none was.
int load_settings();
// The classic file that load_settings read ("" when none was found).
const char* classic_config_file();

// Which kind of file the lines came from: one of the three classic places, or a
// project file (found beside the documents, or named by --config), which may
// not set PRINTER or PATTERN_FILE.
enum ConfigKind { CONFIG_CLASSIC, CONFIG_PROJECT };
// Apply every key of the lines last read to the settings.
void apply_config_keys(ConfigKind kind);
// Receives one message about a configuration file: "FILE:LINE: what is wrong".
using ConfigTell = void (*)(const char* message);
// Tell (when tell is given) each malformed line and unknown key of the lines
// last read, naming them file:line; returns how many there are.
int tell_config_faults(const char* file, ConfigKind kind, ConfigTell tell);
// The phrase file the configuration names (PATTERN_FILE), or nullptr when it names
// none; the phrase file's own code takes it from here.
const char* configured_pattern_file();

// Lines kept by the last successful read_config_file (at most CONFIG_LINE_MAX).
int config_line_count();
const char* config_line(int index);

// Decimal integer read as atoi does (blanks, sign, digits; no digits give 0),
// saturated at the range of long instead of overflowing.
long read_decimal_integer(const char* text);
// Decimal number with optional fraction and exponent, read in the C locale
// whatever the program's locale; 0.0 when nothing is readable, an infinity when
// it is too large.
double read_decimal_number(const char* text);
