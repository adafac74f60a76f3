// The server's loop: take every message already waiting, answer them in order
// (a request cancelled by a later message in the same batch is answered as
// cancelled), then check the documents whose text changed, one at a time, each
// check giving way as soon as newer input waits. Everything runs on one thread,
// as the check's state is the program's own.
#include "lsp/language_server.h"

#include <cstdio>
#include <map>
#include <vector>

#include "lsp/client_settings.h"
#include "lsp/message_stream.h"
#include "lsp/open_documents.h"
#include "lsp/protocol_replies.h"

using nlohmann::json;

namespace {

// Messages taken before the documents are checked, at most.
constexpr std::size_t BATCH_MAX = 256;
// Arrays and objects nested deeper than this are refused before they are parsed:
// copying or writing such a value recurses once a level. The protocol's own
// messages nest a dozen deep at most.
constexpr int NESTING_MAX = 64;

struct Incoming {
    ReadStatus status;
    json message;  // discarded when the body was no JSON
};

struct Server {
    MessageInput input;
    int out_fd;
    bool initialized;
    bool shutdown_asked;
    bool exit_asked;
    bool ended;          // the input is over or out of step
    bool ended_between;  // it ended between two messages
    bool write_failed;   // the client cannot be written to
    Settings base;
    ClientSettings client;
    OpenDocuments documents;
    // The rules ignored in each document, by URI: kept for the whole session,
    // through closing the document and opening it again.
    std::map<std::string, IgnoredRules> ignored;
};

// The server of this run, for the check's question whether newer input waits.
Server* running_server = nullptr;

bool newer_input() { return input_waiting(running_server->input); }

bool stopping(const Server& s) { return s.exit_asked || s.ended || s.write_failed; }

void send_text(Server& s, const std::string& body)
{
    if (!write_message(s.out_fd, body))
        s.write_failed = true;
}

void send(Server& s, const json& message)
{
    // Bytes that are no UTF-8 (a phrase file's own) go out as U+FFFD.
    send_text(s, message.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The member of an object, or null when the value is no object or lacks it.
const json* member(const json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

std::string string_member(const json& value, const char* key)
{
    const json* found = member(value, key);
    return found != nullptr && found->is_string() ? found->get<std::string>() : std::string();
}

// The client's "tavrel" section, or the object itself when it has none.
const json& tavrel_section(const json& value)
{
    const json* section = member(value, "tavrel");
    return section != nullptr ? *section : value;
}

OpenDocument* document_of(Server& s, const json& params)
{
    const json* text_document = member(params, "textDocument");
    if (text_document == nullptr)
        return nullptr;
    auto found = s.documents.find(string_member(*text_document, "uri"));
    return found == s.documents.end() ? nullptr : &found->second;
}

void publish(Server& s, const OpenDocument& document)
{
    send_text(s, diagnostics_notification(document));
}

// Check the document with the settings of its place and the client's; false
// when newer input stopped it (newer may be null: the check runs to its end).
bool check_open_document(Server& s, OpenDocument& document, bool (*newer)())
{
    apply_document_settings(document.path, s.client);
    const std::string& name = document.path.empty() ? document.uri : document.path;
    TextCheck check{name.c_str(),
                    &document.text,
                    document_markup(s.client, document.language_id, document.path),
                    &document.ignored,
                    newer,
                    {},
                    false};
    check_text(check);
    if (check.stopped)
        return false;
    bool changed = !document.checked;
    document.found = std::move(check.found);
    document.checked = true;
    // A check of what was checked already (for the summary) tells the editor nothing new.
    if (changed)
        publish(s, document);
    return true;
}

void check_changed_documents(Server& s)
{
    for (auto& [uri, document] : s.documents) {
        if (stopping(s))
            return;
        if (!document.checked && !check_open_document(s, document, newer_input))
            return;
    }
}

// The bytes of a request's range in the document.
ProblemSpan bytes_of_range(const OpenDocument& document, const json& range)
{
    auto position = [&](const char* key) {
        const json* p = member(range, key);
        const json* line = p != nullptr ? member(*p, "line") : nullptr;
        const json* character = p != nullptr ? member(*p, "character") : nullptr;
        if (line == nullptr || character == nullptr || !line->is_number_integer() ||
            !character->is_number_integer())
            return int64_t{0};
        return offset_of_position(document.text, document.lines,
                                  TextPosition{line->get<int64_t>(), character->get<int64_t>()});
    };
    return ProblemSpan{position("start"), position("end")};
}

json answer_code_action(Server& s, const json& params)
{
    OpenDocument* document = document_of(s, params);
    const json* range = member(params, "range");
    if (document == nullptr || range == nullptr)
        return json::array();
    if (!document->checked)
        check_open_document(s, *document, nullptr);
    return code_actions(*document, bytes_of_range(*document, *range));
}

// The document a command's first argument names: a URI, or an object with one.
OpenDocument* command_document(Server& s, const json& arguments)
{
    if (!arguments.is_array() || arguments.empty())
        return nullptr;
    const json& first = arguments[0];
    std::string uri = first.is_string() ? first.get<std::string>() : string_member(first, "uri");
    auto found = s.documents.find(uri);
    return found == s.documents.end() ? nullptr : &found->second;
}

json execute_command(Server& s, const json& id, const json& params)
{
    std::string command = string_member(params, "command");
    const json* arguments = member(params, "arguments");
    OpenDocument* document = arguments != nullptr ? command_document(s, *arguments) : nullptr;
    if (command != COMMAND_SUMMARY && command != COMMAND_IGNORE)
        return error_message(id, ERROR_INVALID_PARAMS, "no such command: " + command);
    if (document == nullptr)
        return error_message(id, ERROR_INVALID_PARAMS, "the command needs an open document's URI");
    if (command == COMMAND_SUMMARY) {
        // The summary's figures are those of the check just made.
        check_open_document(s, *document, nullptr);
        return result_message(id, summary_result());
    }
    RuleId rule = RULE_COUNT;
    if (arguments->size() > 1 && (*arguments)[1].is_string())
        rule = rule_of_name((*arguments)[1].get<std::string>().c_str());
    if (rule == RULE_COUNT)
        return error_message(id, ERROR_INVALID_PARAMS, "the command needs a rule's name");
    document->ignored.rules[rule] = true;
    s.ignored[document->uri] = document->ignored;
    document->checked = false;
    return result_message(id, nullptr);
}

json answer_request(Server& s, const json& id, const std::string& method, const json& params)
{
    if (method == "initialize") {
        if (s.initialized)
            return error_message(id, ERROR_INVALID_REQUEST, "initialize was already asked");
        if (const json* options = member(params, "initializationOptions"))
            read_client_settings(tavrel_section(*options), s.client);
        s.initialized = true;
        return result_message(id, initialize_result());
    }
    if (!s.initialized)
        return error_message(id, ERROR_SERVER_NOT_INITIALIZED, "initialize first");
    if (s.shutdown_asked)
        return error_message(id, ERROR_INVALID_REQUEST, "the server was shut down");
    if (method == "shutdown") {
        s.shutdown_asked = true;
        return result_message(id, nullptr);
    }
    if (method == "textDocument/codeAction")
        return result_message(id, answer_code_action(s, params));
    if (method == "workspace/executeCommand")
        return execute_command(s, id, params);
    return error_message(id, ERROR_METHOD_NOT_FOUND, "no such method: " + method);
}

void open_text(Server& s, const json& params)
{
    const json* item = member(params, "textDocument");
    if (item == nullptr)
        return;
    std::string uri = string_member(*item, "uri");
    const json* version = member(*item, "version");
    if (uri.empty())
        return;
    OpenDocument& document = s.documents[uri] = new_document(
        uri, string_member(*item, "languageId"), string_member(*item, "text"),
        version != nullptr && version->is_number_integer() ? version->get<int64_t>() : 0);
    auto ignored = s.ignored.find(uri);
    if (ignored != s.ignored.end())
        document.ignored = ignored->second;
}

void change_text(Server& s, const json& params)
{
    OpenDocument* document = document_of(s, params);
    const json* changes = member(params, "contentChanges");
    if (document == nullptr || changes == nullptr || !changes->is_array())
        return;
    for (const json& change : *changes)
        apply_text_change(*document, change);
    const json* version = member(*member(params, "textDocument"), "version");
    if (version != nullptr && version->is_number_integer())
        document->version = version->get<int64_t>();
    document->checked = false;
}

void close_text(Server& s, const json& params)
{
    OpenDocument* document = document_of(s, params);
    if (document == nullptr)
        return;
    // The editor drops what it showed of the document.
    document->found.clear();
    publish(s, *document);
    s.documents.erase(document->uri);
}

void take_notification(Server& s, const std::string& method, const json& params)
{
    if (method == "exit") {
        s.exit_asked = true;
        return;
    }
    if (!s.initialized)
        return;
    if (method == "textDocument/didOpen") {
        open_text(s, params);
    } else if (method == "textDocument/didChange") {
        change_text(s, params);
    } else if (method == "textDocument/didClose") {
        close_text(s, params);
    } else if (method == "workspace/didChangeConfiguration") {
        if (const json* changed = member(params, "settings"))
            read_client_settings(tavrel_section(*changed), s.client);
        for (auto& [uri, document] : s.documents)
            document.checked = false;
    }
    // initialized, didSave ($/cancelRequest was taken with its batch) and every
    // other notification ask nothing of the server.
}

bool is_cancelled(const json& id, const std::vector<json>& cancelled)
{
    for (const json& c : cancelled)
        if (c == id)
            return true;
    return false;
}

void take_message(Server& s, const json& message, const std::vector<json>& cancelled)
{
    const json* method = member(message, "method");
    const json* id = member(message, "id");
    if (method == nullptr || !method->is_string()) {
        // An answer from the client: the server asks nothing, so there is none to take.
        if (id != nullptr && (member(message, "result") != nullptr || member(message, "error")))
            return;
        send(s, error_message(id != nullptr ? *id : json(), ERROR_INVALID_REQUEST,
                              "a message needs a method"));
        return;
    }
    const json* params_member = member(message, "params");
    json params = params_member != nullptr ? *params_member : json::object();
    std::string name = method->get<std::string>();
    if (id == nullptr) {
        try {
            take_notification(s, name, params);
        } catch (const std::exception& e) {
            // A notification has no answer: the client learns of it in the log.
            std::fprintf(stderr, "tavrel: %s: %s\n", name.c_str(), e.what());
        }
        return;
    }
    if (!id->is_number_integer() && !id->is_string()) {
        send(s, error_message(json(), ERROR_INVALID_REQUEST, "an id is a number or a string"));
        return;
    }
    try {
        if (is_cancelled(*id, cancelled))
            send(s, error_message(*id, ERROR_REQUEST_CANCELLED, "cancelled"));
        else
            send(s, answer_request(s, *id, name, params));
    } catch (const std::exception& e) {
        send(s, error_message(*id, ERROR_INTERNAL, e.what()));
    }
}

void take_incoming(Server& s, const Incoming& in, const std::vector<json>& cancelled)
{
    switch (in.status) {
    case READ_MESSAGE:
        if (in.message.is_discarded())
            send(s, error_message(json(), ERROR_PARSE,
                                  "the message is no JSON, or nests more than 64 deep"));
        else if (!in.message.is_object())
            send(s, error_message(json(), ERROR_INVALID_REQUEST, "a message is an object"));
        else
            take_message(s, in.message, cancelled);
        return;
    case READ_TOO_LARGE:
        send(s, error_message(json(), ERROR_INVALID_REQUEST, "a message over 64 MiB was dropped"));
        return;
    case READ_BAD_HEADER:
        // Where the next message begins cannot be known: the stream ends here.
        send(s, error_message(json(), ERROR_PARSE, "malformed message header"));
        s.ended = true;
        return;
    default:
        s.ended = true;
        s.ended_between = in.status == READ_END;
        return;
    }
}

// Whether the arrays and objects of a JSON text nest at most limit deep; the
// brackets inside strings do not count.
bool nesting_within(const std::string& text, int limit)
{
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The next message, and every one already waiting after it, as long as they
// are no more than BATCH_MAX and their bodies no more than one message's limit.
std::vector<Incoming> read_batch(Server& s)
{
    std::vector<Incoming> batch;
    int64_t bytes = 0;
    do {
        std::string body;
        ReadStatus status = read_message(s.input, body);
        bytes += static_cast<int64_t>(body.size());
        json message;
        if (status == READ_MESSAGE)
            message = nesting_within(body, NESTING_MAX) ? json::parse(body, nullptr, false)
                                                        : json(json::value_t::discarded);
        batch.push_back(Incoming{status, std::move(message)});
        if (status != READ_MESSAGE && status != READ_TOO_LARGE)
            break;
    } while (batch.size() < BATCH_MAX && bytes < MESSAGE_BODY_MAX && input_waiting(s.input));
    return batch;
}

// The ids of the requests that $/cancelRequest in the batch names.
std::vector<json> cancelled_ids(const std::vector<Incoming>& batch)
{
    std::vector<json> ids;
    for (const Incoming& in : batch) {
        if (in.status != READ_MESSAGE || string_member(in.message, "method") != "$/cancelRequest")
            continue;
        const json* params = member(in.message, "params");
        if (const json* id = params != nullptr ? member(*params, "id") : nullptr)
            ids.push_back(*id);
    }
    return ids;
}

void serve(Server& s)
{
    while (!stopping(s)) {
        std::vector<Incoming> batch = read_batch(s);
        std::vector<json> cancelled = cancelled_ids(batch);
        for (const Incoming& in : batch) {
            take_incoming(s, in, cancelled);
            if (stopping(s))
                break;
        }
        if (!stopping(s))
            check_changed_documents(s);
    }
}

}  // namespace

int run_language_server(int in_fd, int out_fd)
{
    Server s{message_input(in_fd),
             out_fd,
             false,
             false,
             false,
             false,
             false,
             false,
             settings,
             {},
             {},
             {}};
    running_server = &s;
    bool clean = true;
    try {
        serve(s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrel: language server: %s\n", e.what());
        clean = false;
    }
    running_server = nullptr;
    settings = s.base;
    bool ended_well = s.exit_asked || s.ended_between;
    return clean && s.shutdown_asked && ended_well && !s.write_failed ? 0 : 1;
}
