// The documents named in a list file (--files-from), one name a line or NUL-separated.
#pragma once

// Hand every name of the list (a file, or "-" for standard input) to take, in
// order, reading the list as it goes. Empty names are passed over. Returns
// false when the list could not be opened or read, or held a name it could
// not pass on (a NUL byte in a list of lines); each is told on standard error.
bool take_listed_documents(const char* list, bool null_separated,
                           void (*take)(const char* name, void* context), void* context);
