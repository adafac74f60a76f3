// Per-document settings: the base record kept after the classic file, the search
// for the nearest project file, and the one place where the three are put
// together for a document.
#include "config/document_settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "base/files.h"
#include "config/settings.h"

namespace {

// Project files whose faults were told already in this run, by identity.
constexpr int TOLD_FILES_MAX = 64;

struct DocumentSettingsState {
    Settings base;
    bool base_kept;
    const char* named_file;  // --config, or nullptr
    struct {
        dev_t device;
        ino_t inode;
    } told[TOLD_FILES_MAX];
    int told_count;
    // The answer for the last folder asked about: the documents of a folder come
    // one after another, and the search goes up through every folder above.
    struct {
        bool valid;
        const char* root;  // project_search_root when it was asked
        char folder[PATH_CAPACITY];
        bool found;
        char name[PATH_CAPACITY];
    } last;
};

constinit DocumentSettingsState document_settings{};

bool fits(int n, std::size_t size) { return n >= 0 && static_cast<std::size_t>(n) < size; }

// Cut an absolute path at its last slash: "/a/b" gives "/a", "/a" gives "/".
void cut_to_parent(char* path)
{
    char* slash = std::strrchr(path, '/');
    if (slash == path)
        path[1] = '\0';
    else if (slash != nullptr)
        *slash = '\0';
}

// The next part of an absolute path from p on, without its slashes.
const char* next_part(const char* p, std::size_t& length)
{
    while (*p == '/')
        ++p;
    length = std::strcspn(p, "/");
    return p;
}

// The path of the folder to as seen from the folder from (both absolute and
// canonical), written to out: "." for the same folder, "../x" and so on.
bool relative_folder(const char* from, const char* to, char* out, std::size_t size)
{
    std::size_t from_length, to_length;
    const char* f = next_part(from, from_length);
    const char* t = next_part(to, to_length);
    while (from_length > 0 && from_length == to_length && std::memcmp(f, t, to_length) == 0) {
        f = next_part(f + from_length, from_length);
        t = next_part(t + to_length, to_length);
    }
    std::size_t used = 0;
    out[0] = '\0';
    for (; from_length > 0; f = next_part(f + from_length, from_length)) {
        int n = std::snprintf(out + used, size - used, used == 0 ? ".." : "/..");
        if (!fits(n, size - used))
            return false;
        used += static_cast<std::size_t>(n);
    }
    if (*t != '\0') {
        int n = std::snprintf(out + used, size - used, used == 0 ? "%s" : "/%s", t);
        if (!fits(n, size - used))
            return false;
        used += static_cast<std::size_t>(n);
    }
    if (used == 0)
        return fits(std::snprintf(out, size, "."), size);
    return true;
}

// The name of the project file in the canonical folder dir, as the user named
// the document: relative to the current folder when the document's path was.
bool name_as_found(const char* dir, bool relative, char* out, std::size_t size)
{
    if (!relative)
        return fits(std::snprintf(out, size, "%s%s%s", dir, std::strcmp(dir, "/") == 0 ? "" : "/",
                                  PROJECT_FILE_NAME),
                    size);
    char cwd[PATH_CAPACITY];
    char folder[PATH_CAPACITY];
    if (realpath(".", cwd) == nullptr || !relative_folder(cwd, dir, folder, sizeof folder))
        return false;
    if (std::strcmp(folder, ".") == 0)
        return fits(std::snprintf(out, size, "%s", PROJECT_FILE_NAME), size);
    return fits(std::snprintf(out, size, "%s/%s", folder, PROJECT_FILE_NAME), size);
}

bool exists_in(const char* dir)
{
    char path[PATH_CAPACITY];
    struct stat st;
    int n = std::snprintf(path, sizeof path, "%s/%s", std::strcmp(dir, "/") == 0 ? "" : dir,
                          PROJECT_FILE_NAME);
    return fits(n, sizeof path) && stat(path, &st) == 0;
}

// Whether the faults of the file at path were told in this run; marks it told.
bool told_before(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    DocumentSettingsState& d = document_settings;
    for (int i = 0; i < d.told_count; ++i) {
        if (d.told[i].device == st.st_dev && d.told[i].inode == st.st_ino)
            return true;
    }
    if (d.told_count < TOLD_FILES_MAX) {
        d.told[d.told_count].device = st.st_dev;
        d.told[d.told_count].inode = st.st_ino;
        ++d.told_count;
    }
    return false;
}

void tell_read_error(const char* name, int error, ConfigTell tell)
{
    char message[PATH_CAPACITY + 128];
    std::snprintf(message, sizeof message, "%s: %s", name, open_error_text(error));
    tell(message);
}

}  // namespace

const char* project_search_root = "/";

void keep_base_settings()
{
    document_settings.base = settings;
    document_settings.base_kept = true;
}

void set_named_project_file(const char* path) { document_settings.named_file = path; }

namespace {

// The nearest project file from folder up to the search's root, named as found.
bool search_project_file(const char* folder, bool relative, char* out, std::size_t size)
{
    char dir[PATH_CAPACITY];
    char root[PATH_CAPACITY];
    if (realpath(folder, dir) == nullptr)
        return false;
    if (realpath(project_search_root, root) == nullptr)
        std::snprintf(root, sizeof root, "/");
    for (;;) {
        if (exists_in(dir))
            return name_as_found(dir, relative, out, size);
        if (std::strcmp(dir, root) == 0 || std::strcmp(dir, "/") == 0)
            return false;
        cut_to_parent(dir);
    }
}

}  // namespace

bool find_project_file(const char* path, char* out, std::size_t size)
{
    if (document_settings.named_file != nullptr)
        return fits(std::snprintf(out, size, "%s", document_settings.named_file), size);
    char folder[PATH_CAPACITY];
    if (!directory_of(path, folder, sizeof folder))
        return false;
    auto& last = document_settings.last;
    if (!last.valid || last.root != project_search_root || std::strcmp(last.folder, folder) != 0) {
        last.found = search_project_file(folder, path[0] != '/', last.name, sizeof last.name);
        std::memcpy(last.folder, folder, sizeof folder);
        last.root = project_search_root;
        last.valid = true;
    }
    return last.found && fits(std::snprintf(out, size, "%s", last.name), size);
}

namespace {

// The settings with the project file already found: name, or nullptr for none.
int load_settings_with_project_file(const char* name, ConfigTell tell)
{
    if (document_settings.base_kept)
        settings = document_settings.base;
    int status = 0;
    if (name != nullptr) {
        if (read_config_file(name) != 0) {
            int error = errno;
            if (tell != nullptr && !told_before(name))
                tell_read_error(name, error, tell);
            status = 1;
        } else {
            apply_config_keys(CONFIG_PROJECT);
            tell_config_faults(name, CONFIG_PROJECT, told_before(name) ? nullptr : tell);
        }
    }
    apply_chosen_levels();
    return status;
}

}  // namespace

int load_document_settings(const char* path, ConfigTell tell)
{
    char name[PATH_CAPACITY];
    return load_settings_with_project_file(
        find_project_file(path, name, sizeof name) ? name : nullptr, tell);
}

void reset_document_settings() { document_settings = DocumentSettingsState{}; }
