// The configuration file "tavrel.inf": found in the program's directory, the
// user's configuration folder or /etc/tavrel, read once, never written.
#pragma once

constexpr int CONFIG_LINE_MAX = 128;
constexpr int CONFIG_LINE_LENGTH = 255;

// Read one candidate file into the line list. Returns 0, or 1 when it cannot be read.
int read_config_file(const char* path);
// The value of the first listed line whose name is exactly key, or nullptr.
const char* find_config_value(const char* key);
// Find, read and apply the configuration. Returns 0 when a file was read, 1 when none was.
int load_settings();
