// The folders of src/ are layers: a file includes headers of its own folder or of
// folders below it, never above. This test reads every include of the tree and
// names each one that runs up, so that the layering stays true as the code grows.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// From the bottom up. A folder may include its own headers and those of the
// folders before it in this list.
constexpr std::array<std::string_view, 12> LAYERS = {
    "base",    "config", "ui",      "text",  "markup", "rules",
    "phrases", "report", "screens", "check", "lsp",    "shell",
};

int layer_of(std::string_view folder)
{
    for (std::size_t i = 0; i < LAYERS.size(); ++i)
        if (LAYERS[i] == folder)
            return static_cast<int>(i);
    return -1;
}

// The folder an include names ("text/statistics.h" gives "text"), "" for none.
std::string included_folder(const std::string& line)
{
    std::size_t open = line.find('"');
    if (line.rfind("#include", 0) != 0 || open == std::string::npos)
        return "";
    std::size_t slash = line.find('/', open + 1);
    std::size_t close = line.find('"', open + 1);
    if (slash == std::string::npos || close == std::string::npos || slash > close)
        return "";
    return line.substr(open + 1, slash - open - 1);
}

struct Include {
    std::string file;
    int line;
    std::string text;
};

// Every include of a folder of src/ that stands above the including file's own.
std::vector<Include> includes_running_up(const fs::path& src)
{
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file())
            continue;
        std::string folder = entry.path().parent_path().filename().string();
        int own = layer_of(folder);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::string target = included_folder(line);
            if (target.empty())
                continue;
            int theirs = layer_of(target);
            if (own < 0 || theirs < 0 || theirs > own)
                found.push_back({fs::relative(entry.path(), src).string(), number, line});
        }
    }
    return found;
}

TEST(IncludeLayers, EveryFolderOfTheSourceIsALayer)
{
    for (const auto& entry : fs::directory_iterator(fs::path(TAVREL_SOURCE_DIR) / "src")) {
        if (entry.is_directory()) {
            EXPECT_GE(layer_of(entry.path().filename().string()), 0)
                << entry.path().filename() << " is not in the list of layers";
        }
    }
}

TEST(IncludeLayers, NoFileIncludesAFolderAboveItsOwn)
{
    for (const Include& up : includes_running_up(fs::path(TAVREL_SOURCE_DIR) / "src"))
        ADD_FAILURE() << up.file << ":" << up.line << ": " << up.text;
}

// The reading above must see an include that runs up, or the test would pass on anything.
TEST(IncludeLayers, AnIncludeThatRunsUpIsFound)
{
    TempDir dir;
    ASSERT_TRUE(dir.write("ui/a.cpp", "#include \"ui/b.h\"\n#include \"shell/c.h\"\n"));
    ASSERT_TRUE(dir.write("shell/c.cpp", "#include \"ui/a.h\"\n#include <string>\n"));
    ASSERT_TRUE(dir.write("nowhere/d.h", "#include <string>\n"));
    std::vector<Include> up = includes_running_up(dir.path());
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].file, "ui/a.cpp");
    EXPECT_EQ(up[0].line, 2);
}

TEST(IncludeLayers, TheSourcesAreRead)
{
    // A tree that is not found would pass the test above trivially.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAVREL_SOURCE_DIR) / "src"))
        files += entry.is_regular_file();
    EXPECT_GT(files, 80);
}

}  // namespace
