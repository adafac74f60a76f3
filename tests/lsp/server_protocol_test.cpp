// The language server driven through its pipes as an editor drives it: the life
// cycle, diagnostics against the batch run, UTF-16 ranges, incremental edits,
// code actions, the summary, cancellation and every kind of malformed input.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "lsp/server_process.h"
#include "support/tmux_session.h"

using nlohmann::json;

namespace {

const std::string URI = "file:///tmp/notes.txt";

// Problems of several rules on three lines, and one without words.
const std::string SAMPLE = "The the report was written by the team, ie the staff.\n"
                           "He realised that \"it was late\". Then (he left.end of it\n"
                           "What is this for?\n";

// initialize and initialized, with the answer to initialize.
json start(ServerProcess& server, json options = json::object())
{
    server.send(initialize_request(1, std::move(options)));
    json answer = server.receive_answer(1);
    server.send(notification("initialized"));
    return answer;
}

// A body as it stands, with its header.
std::string frame_body(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json position(int line, int character) { return {{"line", line}, {"character", character}}; }

json range(int line, int from, int to)
{
    return {{"start", position(line, from)}, {"end", position(line, to)}};
}

json change(const std::string& uri, int version, json changes)
{
    return notification("textDocument/didChange",
                        {{"textDocument", {{"uri", uri}, {"version", version}}},
                         {"contentChanges", std::move(changes)}});
}

json code_action_request(int id, const std::string& uri, const json& where)
{
    return request(id, "textDocument/codeAction",
                   {{"textDocument", {{"uri", uri}}},
                    {"range", where},
                    {"context", {{"diagnostics", json::array()}}}});
}

// One problem line of -l: where it stands ("" for none) and its message.
struct BatchLine {
    std::string place;
    std::string message;
};

// The -l lines of the text, run as a file in dir.
std::vector<BatchLine> batch_lines(const TempDir& dir, const std::string& text)
{
    dir.add("batch.txt", text);
    std::string command = "cd " + shell_quote(dir.path()) + " && HOME=" + shell_quote(dir.path()) +
                          " XDG_CONFIG_HOME=" + shell_quote(dir.file("config")) + " " +
                          shell_quote(TAVREL_BINARY) + " -l batch.txt > lines.txt 2>/dev/null";
    (void)std::system(command.c_str());
    std::vector<BatchLine> lines;
    std::istringstream in(dir.read("lines.txt"));
    std::string line;
    while (std::getline(in, line)) {
        line.erase(0, std::string("batch.txt").size());
        // ":LINE:COLUMN: LEVEL: DESCRIPTION: SUGGESTION [PROBLEM] (RULE)"
        std::size_t message = line.find(": ");
        std::string place = line.substr(0, message);
        std::string rest = line.substr(message + 2);
        rest.erase(0, rest.find(": ") + 2);
        rest.erase(rest.rfind(" ("));
        std::size_t words = rest.rfind(" [");
        if (words != std::string::npos)
            rest.erase(words);
        lines.push_back(BatchLine{place, rest});
    }
    return lines;
}

std::string place_of(const json& diagnostic)
{
    const json& start = diagnostic["range"]["start"];
    return ":" + std::to_string(start["line"].get<int>() + 1) + ":" +
           std::to_string(start["character"].get<int>() + 1);
}

// The text after the edits of a code action's workspace edit, applied from the last.
std::string apply_edit(std::string text, const json& action, const std::string& uri)
{
    json edits = action["edit"]["changes"][uri];
    std::vector<std::string> lines;
    std::size_t from = 0;
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    (void)from;
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        const json& r = (*edit)["range"];
        // The tests' texts are ASCII where they are edited: a character is a byte.
        std::size_t start = starts[r["start"]["line"]] + r["start"]["character"].get<std::size_t>();
        std::size_t end = starts[r["end"]["line"]] + r["end"]["character"].get<std::size_t>();
        text.replace(start, end - start, (*edit)["newText"].get<std::string>());
    }
    return text;
}

}  // namespace

TEST(LanguageServer, WholeLifeCycleMatchesTheBatchRunAndExitsCleanly)
{
    TempDir dir;
    ServerProcess server(dir);
    json init = start(server);
    EXPECT_EQ(init["result"]["serverInfo"]["name"], "tavrel");
    EXPECT_FALSE(init["result"]["serverInfo"]["version"].get<std::string>().empty());
    const json& caps = init["result"]["capabilities"];
    EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
    EXPECT_TRUE(caps.contains("codeActionProvider"));
    EXPECT_EQ(caps["executeCommandProvider"]["commands"],
              json::array({"tavrel.summary", "tavrel.ignore"}));

    server.send(did_open(URI, SAMPLE));
    json published = server.receive_notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["uri"], URI);
    EXPECT_EQ(published["params"]["version"], 1);
    const json& diagnostics = published["params"]["diagnostics"];
    std::vector<BatchLine> batch = batch_lines(dir, SAMPLE);
    ASSERT_EQ(diagnostics.size(), batch.size());
    ASSERT_GE(batch.size(), 7u);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(batch[i].message);
        const json& d = diagnostics[i];
        EXPECT_EQ(d["message"], batch[i].message);
        EXPECT_EQ(d["source"], "tavrel");
        // Every problem stands where -l places it, those without words too.
        EXPECT_EQ(batch[i].place, place_of(d));
    }
    EXPECT_EQ(diagnostics[0]["code"], "doubled-word");
    EXPECT_EQ(diagnostics[0]["range"], range(0, 0, 7));
    EXPECT_EQ(diagnostics[0]["severity"], 2);  // severity 5: a warning
    EXPECT_EQ(diagnostics[6]["code"], "unbalanced-parenthesis");
    EXPECT_EQ(diagnostics[6]["range"], range(1, 37, 38));  // the "(" left open

    server.send(notification("textDocument/didSave", {{"textDocument", {{"uri", URI}}}}));
    server.send(notification("textDocument/didClose", {{"textDocument", {{"uri", URI}}}}));
    json closed = server.receive_notification("textDocument/publishDiagnostics");
    EXPECT_EQ(closed["params"]["diagnostics"], json::array());

    server.send(request(2, "shutdown", nullptr));
    json down = server.receive_answer(2);
    EXPECT_TRUE(down.contains("result"));
    EXPECT_TRUE(down["result"].is_null());
    server.send(request(3, "textDocument/codeAction", json::object()));
    EXPECT_EQ(server.receive_answer(3)["error"]["code"], -32600);
    server.send(notification("exit"));
    EXPECT_EQ(server.wait_exit(), 0);
}

TEST(LanguageServer, ExitStatusTellsWhetherShutdownCameFirst)
{
    struct Case {
        const char* name;
        bool shutdown;
        bool exit;  // the exit notification, else the end of input
        int status;
    };
    for (Case c :
         {Case{"exit after shutdown", true, true, 0}, Case{"exit without shutdown", false, true, 1},
          Case{"end of input after shutdown", true, false, 0},
          Case{"end of input without shutdown", false, false, 1}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ServerProcess server(dir);
        start(server);
        if (c.shutdown) {
            server.send(request(2, "shutdown", nullptr));
            server.receive_answer(2);
        }
        if (c.exit)
            server.send(notification("exit"));
        else
            server.close_input();
        EXPECT_EQ(server.wait_exit(), c.status);
    }
}

TEST(LanguageServer, RangesCountUtf16UnitsAfterTabsAccentsAndAstralCharacters)
{
    TempDir dir;
    ServerProcess server(dir);
    start(server);
    // Before each doubled word on its line: a tab (1 unit), é (2 bytes, 1 unit),
    // an emoji (4 bytes, 2 units), all of them.
    server.send(did_open(URI, "\tThe the cat.\n"
                              "Caf\xC3\xA9 the the cat.\n"
                              "\xF0\x9F\x98\x80 The the cat.\n"
                              "\t\xC3\xA9\xF0\x9F\x98\x80 The the cat.\n"));
    json diagnostics =
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 4u);
    EXPECT_EQ(diagnostics[0]["range"], range(0, 1, 8));
    EXPECT_EQ(diagnostics[1]["range"], range(1, 5, 12));
    EXPECT_EQ(diagnostics[2]["range"], range(2, 3, 10));
    EXPECT_EQ(diagnostics[3]["range"], range(3, 5, 12));
}

TEST(LanguageServer, IncrementalEditsChangeTheTextTheyName)
{
    TempDir dir;
    ServerProcess server(dir);
    start(server);
    server.send(did_open(URI, "A \xF0\x9F\x98\x80 cat sat.\nIt ran home.\n"));
    EXPECT_EQ(
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"],
        json::array());
    // Two edits in one change, each against the text the one before left:
    // "cat" doubled after the emoji (character 5 in UTF-16), then "ran" on line 1.
    server.send(change(URI, 2,
                       {{{"range", range(0, 5, 5)}, {"text", "cat "}},
                        {{"range", range(1, 3, 3)}, {"text", "ran "}}}));
    json published = server.receive_notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["version"], 2);
    json diagnostics = published["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0]["range"], range(0, 5, 12));
    EXPECT_EQ(diagnostics[1]["range"], range(1, 3, 10));
    // A deletion across the line end, then a whole new text without a range.
    server.send(
        change(URI, 3,
               {{{"range", {{"start", position(0, 13)}, {"end", position(1, 7)}}}, {"text", ""}}}));
    diagnostics =
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["range"], range(0, 5, 12));
    server.send(change(URI, 4, {{{"text", "Fine.\n"}}}));
    published = server.receive_notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["version"], 4);
    EXPECT_EQ(published["params"]["diagnostics"], json::array());
}

TEST(LanguageServer, CodeActionsFixExactlyAndIgnoreHoldsForTheDocument)
{
    struct Case {
        const char* text;
        const char* title;
        const char* fixed;
    };
    const Case cases[] = {
        {"The the cat sat.\n", "Delete the doubled word", "The cat sat.\n"},
        {"He realised it.\n", "Change to the American spelling \"realized\"", "He realized it.\n"},
        {"Go there, ie home.\n", "Change to \"i.e.,\"", "Go there, i.e., home.\n"},
        {"Go there, e.g. home.\n", "Change to \"e.g.,\"", "Go there, e.g., home.\n"},
        {"He left.Then he ran.\n", "Insert a space after \".\"", "He left. Then he ran.\n"},
        {"She said \"go\". He went.\n", "Move the \".\" inside the quotation mark",
         "She said \"go.\" He went.\n"},
        {"She said \"go\", and he went.\n", "Move the \",\" inside the quotation mark",
         "She said \"go,\" and he went.\n"},
    };
    TempDir dir;
    ServerProcess server(dir);
    start(server, {{"tavrel", {{"reportingLevel", 0}}}});
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        server.send(did_open(URI, c.text));
        server.receive_notification("textDocument/publishDiagnostics");
        server.send(code_action_request(++id, URI, range(0, 0, 100)));
        json actions = server.receive_answer(id)["result"];
        ASSERT_TRUE(actions.is_array());
        const json* fix = nullptr;
        for (const json& action : actions)
            if (action["title"] == c.title)
                fix = &action;
        ASSERT_NE(fix, nullptr) << actions.dump();
        EXPECT_EQ(apply_edit(c.text, *fix, URI), c.fixed);
    }
    // British spelling preferred: the American form gets the British one.
    // Sent in one write, read in one batch: the text before them is not checked again.
    server.send_raw(frame(notification("workspace/didChangeConfiguration",
                                       {{"settings", {{"tavrel", {{"spelling", "british"}}}}}})) +
                    frame(did_open(URI, "He realized it.\n")));
    json diagnostics =
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["code"], "american-spelling");

    server.send(did_open(URI, "The the cat. A a dog.\n"));
    EXPECT_EQ(
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"]
            .size(),
        2u);
    server.send(code_action_request(++id, URI, range(0, 0, 3)));
    json actions = server.receive_answer(id)["result"];
    ASSERT_EQ(actions.size(), 2u);
    const json& ignore = actions[1];
    EXPECT_EQ(ignore["title"], "Ignore doubled-word in this document");
    server.send(request(++id, "workspace/executeCommand", ignore["command"]));
    EXPECT_TRUE(server.receive_answer(id)["result"].is_null());
    EXPECT_EQ(
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"],
        json::array());
    // It holds through later edits of the document, and for the session, through
    // closing it and opening it again; other rules stay on.
    server.send(change(URI, 2, {{{"text", "The the cat.\n"}}}));
    EXPECT_EQ(
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"],
        json::array());
    server.send(notification("textDocument/didClose", {{"textDocument", {{"uri", URI}}}}));
    server.receive_notification("textDocument/publishDiagnostics");
    server.send(did_open(URI, "The the cat.Then.\n"));
    diagnostics =
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["code"], "spacing");
}

TEST(LanguageServer, SummaryGivesTheFiguresAsTextAndFields)
{
    TempDir dir;
    ServerProcess server(dir);
    start(server);
    server.send(did_open(URI, "The cat sat on the mat. The dog was seen by the cat.\n"));
    server.receive_notification("textDocument/publishDiagnostics");
    server.send(request(2, "workspace/executeCommand",
                        {{"command", "tavrel.summary"}, {"arguments", {URI}}}));
    json summary = server.receive_answer(2)["result"];
    EXPECT_EQ(summary["words"], 13);
    EXPECT_EQ(summary["sentences"], 2);
    EXPECT_EQ(summary["passiveSentences"], 1);
    EXPECT_EQ(summary["activeVoicePercent"], 50);
    std::string text = summary["text"];
    EXPECT_NE(text.find("13 words and 2 sentences"), std::string::npos) << text;
    std::string score_line = "score for this document is " +
                             std::to_string(summary["score"].get<int>()) + "% (" +
                             summary["band"].get<std::string>() + ")";
    EXPECT_NE(text.find(score_line), std::string::npos) << text;
    server.send(request(3, "workspace/executeCommand",
                        {{"command", "tavrel.summary"}, {"arguments", {"file:///nowhere"}}}));
    EXPECT_EQ(server.receive_answer(3)["error"]["code"], -32602);
}

TEST(LanguageServer, LaterChangesAndCancelsWaitingTogetherReplaceEarlierWork)
{
    // Everything waits in the input before the server starts: the edits are
    // taken together and checked once, at their last version, and the request
    // that a later message cancels is answered as cancelled.
    std::string input = frame(initialize_request(1)) + frame(notification("initialized")) +
                        frame(did_open(URI, "The the one.\n"));
    for (int version = 2; version <= 20; ++version)
        input += frame(change(
            URI, version, {{{"text", "The the two" + std::to_string(version) + ". A a b.\n"}}}));
    input += frame(code_action_request(7, URI, range(0, 0, 1)));
    input += frame(notification("$/cancelRequest", {{"id", 7}}));
    input += frame(request(8, "shutdown", nullptr));
    TempDir dir;
    ServerProcess server(dir, input);
    EXPECT_TRUE(server.receive_answer(1).contains("result"));
    json cancelled = server.receive();
    EXPECT_EQ(cancelled["id"], 7);
    EXPECT_EQ(cancelled["error"]["code"], -32800);
    EXPECT_TRUE(server.receive_answer(8).contains("result"));
    json published = server.receive();
    EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["version"], 20);
    EXPECT_EQ(published["params"]["diagnostics"].size(), 2u);
    server.send(notification("exit"));
    EXPECT_EQ(server.wait_exit(), 0);
}

TEST(LanguageServer, MalformedInputGetsTheProtocolsAnswerAndTheServerGoesOn)
{
    struct Case {
        const char* name;
        std::string bytes;
        int code;  // the error answered, with no id
    };
    std::string huge = "Content-Length: 67108865\r\n\r\n" + std::string(67108865, 'x');
    const Case cases[] = {
        {"bad JSON", frame_body("{\"jsonrp:"), -32700},
        {"JSON that is no object", frame(json::array({1, 2})), -32600},
        {"an object without a method", frame(json{{"jsonrpc", "2.0"}, {"params", 1}}), -32600},
        {"a message over the limit", huge, -32600},
        // Copying or writing such a value would recurse once a level, past the stack.
        {"parameters nested too deep",
         frame_body("{\"jsonrpc\":\"2.0\",\"method\":\"x\",\"params\":" + std::string(200000, '[') +
                    std::string(200000, ']') + "}"),
         -32700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ServerProcess server(dir);
        start(server);
        server.send_raw(c.bytes);
        json answer = server.receive();
        EXPECT_TRUE(answer["id"].is_null());
        EXPECT_EQ(answer["error"]["code"], c.code);
        server.send(request(2, "shutdown", nullptr));
        EXPECT_TRUE(server.receive_answer(2).contains("result"));
        server.send(notification("exit"));
        EXPECT_EQ(server.wait_exit(), 0);
    }
}

TEST(LanguageServer, RequestsBeforeInitializeAndUnknownMethods)
{
    TempDir dir;
    ServerProcess server(dir);
    server.send(request(1, "textDocument/codeAction", json::object()));
    EXPECT_EQ(server.receive_answer(1)["error"]["code"], -32002);
    // A notification before initialize is dropped: the document is not opened.
    server.send(did_open(URI, "The the cat.\n"));
    start(server);
    server.send(request(2, "textDocument/hover", json::object()));
    EXPECT_EQ(server.receive_answer(2)["error"]["code"], -32601);
    server.send(notification("$/setTrace", {{"value", "off"}}));
    server.send(notification("workspace/somethingNew"));
    server.send(request(3, "initialize", json::object()));
    EXPECT_EQ(server.receive_answer(3)["error"]["code"], -32600);
    server.send(code_action_request(4, URI, range(0, 0, 1)));
    EXPECT_EQ(server.receive_answer(4)["result"], json::array());
    server.send(request(5, "shutdown", nullptr));
    EXPECT_TRUE(server.receive_answer(5).contains("result"));
}

TEST(LanguageServer, BrokenHeadersAndEndsInsideAMessageEndTheServer)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool parse_error;  // answered before the end
    };
    const Case cases[] = {
        {"a header line without a colon", "Content-Length 5\r\n\r\n{}", true},
        {"no Content-Length", "Content-Type: x\r\n\r\n{}", true},
        {"a Content-Length that is no number", "Content-Length: five\r\n\r\n{}", true},
        {"a header line without end", "Content-Length: 5" + std::string(5000, ' '), true},
        {"the end inside the header", "Content-Length: 10\r\n", false},
        {"the end inside the body", "Content-Length: 100\r\n\r\n{\"jsonrpc\":", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ServerProcess server(dir);
        start(server);
        server.send(request(2, "shutdown", nullptr));
        server.receive_answer(2);
        server.send_raw(c.bytes);
        server.close_input();
        json answer = server.receive();
        if (c.parse_error) {
            EXPECT_TRUE(answer["id"].is_null());
            EXPECT_EQ(answer["error"]["code"], -32700);
        } else {
            EXPECT_TRUE(answer.is_null());
        }
        // Shut down, but the stream did not end as it should.
        EXPECT_EQ(server.wait_exit(), 1);
    }
}

TEST(LanguageServer, ClientSettingsGoOverTheConfigurationAndLevelsGiveSeverities)
{
    TempDir dir;
    dir.add("config/tavrel/tavrel.inf",
            "REPORTING_LEVEL=9\nWORD_USAGE_SEVERITY=8\nPUNCTUATION_SEVERITY=2\n");
    ServerProcess server(dir);
    start(server);
    // The configuration file's level: neither problem reaches it.
    server.send(did_open(URI, "The the cat.Then it sat.\n"));
    EXPECT_EQ(
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"],
        json::array());
    // The client's level over it: severity 8 is an error, 2 information.
    server.send(notification("workspace/didChangeConfiguration",
                             {{"settings", {{"tavrel", {{"reportingLevel", 0}}}}}}));
    json diagnostics =
        server.receive_notification("textDocument/publishDiagnostics")["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0]["code"], "doubled-word");
    EXPECT_EQ(diagnostics[0]["severity"], 1);
    EXPECT_EQ(diagnostics[1]["code"], "spacing");
    EXPECT_EQ(diagnostics[1]["severity"], 3);
}
