// The open documents and the edits of didChange.
#include "lsp/open_documents.h"

#include <algorithm>

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A position object's line and character; false when it is not one.
bool read_position(const nlohmann::json& value, TextPosition& position)
{
    if (!value.is_object())
        return false;
    auto line = value.find("line");
    auto character = value.find("character");
    if (line == value.end() || character == value.end() || !line->is_number_integer() ||
        !character->is_number_integer())
        return false;
    position = TextPosition{line->get<int64_t>(), character->get<int64_t>()};
    return true;
}

}  // namespace

std::string path_of_uri(const std::string& uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
        int high = i + 2 < uri.size() ? hex_value(uri[i + 1]) : -1;
        int low = i + 2 < uri.size() ? hex_value(uri[i + 2]) : -1;
        if (uri[i] == '%' && high >= 0 && low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

OpenDocument new_document(const std::string& uri, const std::string& language_id, std::string text,
                          int64_t version)
{
    OpenDocument document{
        uri, path_of_uri(uri), language_id, std::move(text), version, {}, IgnoredRules{}, false,
        {}};
    index_lines(document.text, document.lines);
    return document;
}

bool apply_text_change(OpenDocument& document, const nlohmann::json& change)
{
    if (!change.is_object())
        return false;
    auto text = change.find("text");
    if (text == change.end() || !text->is_string())
        return false;
    const std::string& inserted = text->get_ref<const std::string&>();
    auto range = change.find("range");
    if (range == change.end()) {
        document.text = inserted;
    } else {
        TextPosition start{};
        TextPosition end{};
        if (!range->is_object() || !read_position(range->value("start", nlohmann::json()), start) ||
            !read_position(range->value("end", nlohmann::json()), end))
            return false;
        int64_t from = offset_of_position(document.text, document.lines, start);
        int64_t to = offset_of_position(document.text, document.lines, end);
        if (to < from)
            std::swap(from, to);
        document.text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from),
                              inserted);
    }
    index_lines(document.text, document.lines);
    document.checked = false;
    return true;
}
