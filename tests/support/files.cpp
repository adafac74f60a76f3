// Whole-file reads and writes through stdio, a program search over PATH, and
// standard output caught in a file.
#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "report/report_file.h"

std::string file_bytes(const std::string& path, bool* exists)
{
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (exists != nullptr)
        *exists = f != nullptr;
    if (f == nullptr)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

bool write_bytes(const std::string& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool path_exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

namespace {

bool is_executable_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool have_program(const std::string& name, const char* search_path)
{
    if (name.find('/') != std::string::npos)
        return is_executable_file(name);
    if (search_path == nullptr)
        search_path = std::getenv("PATH");
    std::string folders = search_path != nullptr ? search_path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (is_executable_file(folder + "/" + name))
            return true;
        start = end + 1;
    }
    return false;
}

std::string stdout_while(const std::string& path, const std::function<void()>& run)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return "";
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    reset_report_output();
    run();
    flush_report_output();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return file_bytes(path);
}
