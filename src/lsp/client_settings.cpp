// The client's settings on top of the program's, and the markup of a document.
#include "lsp/client_settings.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "config/document_settings.h"
#include "config/settings.h"
#include "markup/markup_kind.h"

namespace {

// The markup a word names, or -1.
int markup_of_word(const std::string& word)
{
    if (word == "markdown")
        return MARKUP_MARKDOWN;
    if (word == "html")
        return MARKUP_HTML;
    if (word == "plaintext" || word == "text")
        return MARKUP_TEXT;
    return -1;
}

}  // namespace

void read_client_settings(const nlohmann::json& section, ClientSettings& client)
{
    if (!section.is_object())
        return;
    auto level = section.find("reportingLevel");
    if (level != section.end() && level->is_number()) {
        // Clamped here, as a double, before it can become an int.
        double n = level->get<double>();
        client.reporting_level = n < 0.0 ? 0 : n > 9.0 ? 9 : static_cast<int>(n);
    }
    auto target = section.find("targetReaderLevel");
    if (target != section.end() && target->is_number())
        client.target_level = std::max(1.0, target->get<double>());
    auto spelling = section.find("spelling");
    if (spelling != section.end() && spelling->is_string()) {
        const std::string& word = spelling->get_ref<const std::string&>();
        if (word == "american")
            client.spelling = 0;
        else if (word == "british")
            client.spelling = 1;
    }
    auto markup = section.find("markup");
    if (markup != section.end() && markup->is_string())
        client.markup = markup_of_word(markup->get_ref<const std::string&>());
}

void apply_document_settings(const std::string& path, const ClientSettings& client)
{
    // The document's own folder decides first (its .tavrel.inf), silently as on
    // the screen; the client's choices go over it.
    load_document_settings(path.c_str(), nullptr);
    if (client.reporting_level >= 0)
        settings.REPORTING_LEVEL = static_cast<int16_t>(std::clamp(client.reporting_level, 0, 9));
    if (client.target_level >= 0.0)
        settings.TARGET_READER_LEVEL =
            static_cast<float>(std::clamp(client.target_level, 1.0, 20.0));
    if (client.spelling >= 0)
        settings.SPELLING_PREFERENCE = static_cast<int16_t>(client.spelling);
}

MarkupKind document_markup(const ClientSettings& client, const std::string& language_id,
                           const std::string& path)
{
    if (client.markup >= 0)
        return static_cast<MarkupKind>(client.markup);
    int named = markup_of_word(language_id);
    if (named >= 0)
        return static_cast<MarkupKind>(named);
    return markup_kind_of(path.c_str(), markup_setting());
}
