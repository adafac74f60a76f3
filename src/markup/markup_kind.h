// Which kind of markup a document is read as: by its name's extension, or as
// the MARKUP setting says.
#pragma once
#include <cstdint>

#include "markup/markup_map.h"

// The kind of the document at path under the MARKUP value setting (a
// MarkupSetting): for AUTO, .md .markdown .mdown .mkd are Markdown, .html .htm
// .xhtml HTML (in any case), every other name plain text.
MarkupKind markup_kind_of(const char* path, int16_t setting);
