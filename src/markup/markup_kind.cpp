// The kind of a document from its file name's extension or the setting.
#include "markup/markup_kind.h"

#include <cstring>
#include <strings.h>

#include "config/settings.h"

namespace {

struct KindByExtension {
    const char* extension;
    MarkupKind kind;
};

constexpr KindByExtension EXTENSIONS[] = {
    {"md", MARKUP_MARKDOWN},  {"markdown", MARKUP_MARKDOWN}, {"mdown", MARKUP_MARKDOWN},
    {"mkd", MARKUP_MARKDOWN}, {"html", MARKUP_HTML},         {"htm", MARKUP_HTML},
    {"xhtml", MARKUP_HTML},
};

// The extension of the last part of path, after its last full stop; nullptr
// when it has none (a full stop that starts the name does not count).
const char* extension_of(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot == name)
        return nullptr;
    return dot + 1;
}

}  // namespace

MarkupKind markup_kind_of(const char* path, int16_t setting)
{
    switch (setting) {
    case MARKUP_SETTING_TEXT: return MARKUP_TEXT;
    case MARKUP_SETTING_MARKDOWN: return MARKUP_MARKDOWN;
    case MARKUP_SETTING_HTML: return MARKUP_HTML;
    default: break;
    }
    const char* extension = extension_of(path);
    if (extension == nullptr)
        return MARKUP_TEXT;
    for (const KindByExtension& e : EXTENSIONS) {
        if (strcasecmp(extension, e.extension) == 0)
            return e.kind;
    }
    return MARKUP_TEXT;
}
