// The list of --files-from, read name by name with one buffer for the whole list.
#include "shell/document_list.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "ui/message_box.h"

namespace {

void tell_list_error(const char* what, const char* list, const char* reason)
{
    const char* lines[4] = {what, list, reason, ""};
    message_to_stderr("Noted", lines);
}

}  // namespace

bool take_listed_documents(const char* list, bool null_separated,
                           void (*take)(const char* name, void* context), void* context)
{
    bool from_stdin = std::strcmp(list, "-") == 0;
    std::FILE* in = from_stdin ? stdin : std::fopen(list, "r");
    if (in == nullptr) {
        tell_list_error("Error opening list", list, std::strerror(errno));
        return false;
    }
    bool ok = true;
    char* name = nullptr;
    size_t capacity = 0;
    int end = null_separated ? '\0' : '\n';
    ssize_t length;
    while ((length = getdelim(&name, &capacity, end, in)) > 0) {
        size_t size = static_cast<size_t>(length);
        if (name[size - 1] == static_cast<char>(end))
            name[--size] = '\0';
        if (size == 0)
            continue;
        if (std::strlen(name) != size) {
            tell_list_error("Error in list", list, "a name holds a NUL byte (see --null)");
            ok = false;
            continue;
        }
        take(name, context);
    }
    if (std::ferror(in)) {
        tell_list_error("Error reading list", list, std::strerror(errno));
        ok = false;
    }
    std::free(name);
    if (!from_stdin)
        std::fclose(in);
    return ok;
}
