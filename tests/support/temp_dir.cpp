// TempDir: mkdtemp under /tmp, small file helpers, and a removal that undoes
// what fault tests do to files (chmod 0, chattr +i) before deleting them.
#include "support/temp_dir.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Clear the immutable and append-only flags; quietly does nothing without chattr.
void clear_file_flags(const std::string& path)
{
    pid_t pid;
    std::string p = path;
    char chattr[] = "chattr";
    char flags[] = "-ia";
    char* argv[] = {chattr, flags, p.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, "chattr", &actions, nullptr, argv, environ) == 0) {
        int status;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void remove_entry(const std::string& path)
{
    if (unlink(path.c_str()) == 0 || errno == ENOENT)
        return;
    clear_file_flags(path);
    std::string parent = path.substr(0, path.rfind('/'));
    clear_file_flags(parent);
    unlink(path.c_str());
}

void remove_directory(const std::string& path)
{
    if (chmod(path.c_str(), 0700) != 0) {
        clear_file_flags(path);
        chmod(path.c_str(), 0700);
    }
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            remove_tree(path + "/" + entry->d_name);
        }
        closedir(dir);
    }
    if (rmdir(path.c_str()) != 0 && errno != ENOENT) {
        clear_file_flags(path);
        rmdir(path.c_str());
    }
}

bool make_parents(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

void remove_tree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        remove_directory(path);
    else
        remove_entry(path);
}

TempDir::TempDir()
{
    char name[] = "/tmp/tavrel-test-XXXXXX";
    if (mkdtemp(name) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return;
    }
    path_ = name;
}

TempDir::~TempDir()
{
    if (!path_.empty())
        remove_tree(path_);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

bool TempDir::write(std::string_view name, std::string_view bytes) const
{
    std::string full = file(name);
    return make_parents(full) && write_bytes(full, bytes);
}

std::string TempDir::add(std::string_view name, std::string_view bytes) const
{
    std::string full = file(name);
    EXPECT_TRUE(write(name, bytes)) << "cannot write " << full;
    return full;
}

std::string TempDir::read(std::string_view name) const { return file_bytes(file(name)); }

std::string TempDir::make_dir(std::string_view name) const
{
    std::string full = file(name);
    make_parents(full + "/");
    return full;
}

bool TempDir::exists(std::string_view name) const { return path_exists(file(name)); }
