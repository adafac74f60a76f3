// The settings of one document: the base settings (the built-in defaults and the
// classic configuration file), then the project file that holds for the
// document's folder, then the levels the user chose in this run.
#pragma once
#include <cstddef>

#include "config/config_file.h"

// The name of a project file, looked for in the document's folder and the
// folders above it.
constexpr const char* PROJECT_FILE_NAME = ".tavrel.inf";

// Where the search for a project file stops going up: "/" (tests bound it).
extern const char* project_search_root;

// The settings as they are now (defaults and the classic file) become the base
// from which every document starts.
void keep_base_settings();
// A project file named on the command line: it replaces the search for every
// document. nullptr goes back to the search.
void set_named_project_file(const char* path);

// The project file for a document at path: the named one, or the nearest
// .tavrel.inf from the document's folder up. Its name goes to out as found:
// relative to the current folder when path is relative. false when there is none.
bool find_project_file(const char* path, char* out, std::size_t size);

// The settings for a document at path, in the settings record. Faults of the
// project file are told through tell (nullptr: silently), each file's once in a
// run. Returns 0, or 1 when the project file could not be read.
int load_document_settings(const char* path, ConfigTell tell);

// Back to the start state: no base kept, no named file, nothing told.
void reset_document_settings();
