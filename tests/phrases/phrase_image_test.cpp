// The phrase image: written from the table the parser made, read back the same,
// refused whenever it is not whole, not this build's, not the phrase file's or
// not the user's alone, and a failure to write it changes nothing.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "phrase_fixture.h"
#include "phrases/phrase_file.h"
#include "phrases/phrase_image.h"
#include "phrases/string_pool.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

const char* const SHIPPED = TAVREL_BUILD_DIR "/tavrel.tvp";

template <typename T>
void add_bytes(std::string& out, const T* from, std::size_t n)
{
    out.append(reinterpret_cast<const char*>(from), n * sizeof(T));
}

// The table, its texts and the lookup as the checks use them (the keys of free
// slots and the build's stamp are no part of it).
std::string loaded_state()
{
    const PhraseLookup& l = phrase_lookup;
    std::size_t count = phrase_table.count;
    std::size_t wild = static_cast<std::size_t>(l.wild_begin[LETTER_KEYS * WILD_KEYS]);
    std::string out;
    add_bytes(out, phrase_table.entries, count);
    add_bytes(out, phrase_table.letter_index, LETTER_KEYS);
    add_bytes(out, string_pool.block, string_pool.next);
    add_bytes(out, l.slots, LOOKUP_SLOTS);
    for (int s = 0; s < LOOKUP_SLOTS; ++s)
        if (l.slots[s] >= 0)
            add_bytes(out, &l.keys[s], 1);
    add_bytes(out, l.taken, LOOKUP_SLOTS / 64);
    add_bytes(out, l.wild_begin, LETTER_KEYS * WILD_KEYS + 1);
    add_bytes(out, l.wild_letter, LETTER_KEYS + 1);
    add_bytes(out, l.wild, wild);
    add_bytes(out, l.wild_prefix, wild);
    add_bytes(out, l.wild_mask, wild);
    add_bytes(out, l.wild_length, wild);
    add_bytes(out, l.wild_tail_length, wild);
    add_bytes(out, l.wild_tail, wild);
    add_bytes(out, l.follows, count);
    add_bytes(out, l.second_lead, count);
    add_bytes(out, l.run_end, count);
    add_bytes(out, l.run_leads, count);
    return out;
}

void empty_pool_and_table()
{
    reset_string_pool();
    phrase_table.count = 0;
    rebuild_letter_index();
}

// Waits until the file last changed long enough ago for its image to be written.
void wait_until_settled(const char* path)
{
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - st.st_ctim.tv_sec >= 3 && now.tv_sec - st.st_mtim.tv_sec >= 3)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace

class PhraseImage : public PhraseTest {
protected:
    TempDir dir;
    std::string saved_cache;
    bool had_cache = false;
    struct stat shipped = {};

    void SetUp() override
    {
        PhraseTest::SetUp();
        if (const char* cache = std::getenv("XDG_CACHE_HOME")) {
            had_cache = true;
            saved_cache = cache;
        }
        setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
        set_pattern_file(SHIPPED);
        wait_until_settled(SHIPPED);
        ASSERT_EQ(stat(SHIPPED, &shipped), 0);
    }
    void TearDown() override
    {
        if (had_cache)
            setenv("XDG_CACHE_HOME", saved_cache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        PhraseTest::TearDown();
    }
    // The image's path, as the program names it.
    std::string image() const
    {
        char path[4096];
        EXPECT_TRUE(phrase_image_path(SHIPPED, path, sizeof path));
        return path;
    }
    // Loads the phrase file as the program starts: from the pool's start.
    int load()
    {
        empty_pool_and_table();
        return load_phrase_file();
    }
};

TEST_F(PhraseImage, TheFirstLoadWritesAnImageThatTheNextReadsBackTheSame)
{
    std::string messages = messages_of([&] { EXPECT_EQ(load(), 0); });
    EXPECT_EQ(messages, "");
    std::string parsed = loaded_state();
    EXPECT_GT(phrase_count(), 500);
    struct stat st;
    ASSERT_EQ(stat(image().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dir.file("cache/tavrel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    empty_pool_and_table();
    ASSERT_TRUE(read_phrase_image(SHIPPED, shipped));
    EXPECT_EQ(loaded_state(), parsed);
    EXPECT_EQ(phrase_lookup.stamp, phrase_table.lookup_stamp);
    EXPECT_EQ(phrase_lookup.count, phrase_table.count);
    // The whole load takes it too, and gives the same table.
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(loaded_state(), parsed);
}

TEST_F(PhraseImage, AnImageNotWholeOrNotOfThisFileAndBuildIsRefusedAndTheFileParsed)
{
    ASSERT_EQ(load(), 0);
    std::string parsed = loaded_state();
    std::string path = image();
    EXPECT_EQ(path.rfind(dir.file("cache/tavrel/phrases-"), 0), 0u) << path;
    std::string good = file_bytes(path);
    ASSERT_GT(good.size(), 1000u);
    auto flipped = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a byte of the texts changed", flipped(good.size() / 4)},
        {"a byte of the lookup changed", flipped(good.size() - 3000)},
        {"the magic changed", flipped(0)},
        {"the build identity changed", flipped(17)},
        {"the phrase file's inode changed", flipped(56)},
        {"the count changed", flipped(104)},
        {"cut short by one byte", good.substr(0, good.size() - 1)},
        {"one byte too many", good + "x"},
        {"only the header", good.substr(0, 128)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_bytes(path, c.bytes));
        empty_pool_and_table();
        EXPECT_FALSE(read_phrase_image(SHIPPED, shipped));
        EXPECT_EQ(phrase_count(), 0);
        EXPECT_EQ(string_pool.next, 1);
        // The load parses the file instead, with no message, and mends the image.
        std::string messages = messages_of([&] { EXPECT_EQ(load(), 0); });
        EXPECT_EQ(messages, "");
        EXPECT_EQ(loaded_state(), parsed);
        EXPECT_EQ(file_bytes(path), good);
    }

    // The same image for a phrase file of another identity.
    struct Changed {
        const char* what;
        void (*change)(struct stat&);
    };
    const Changed identities[] = {
        {"size", [](struct stat& s) { s.st_size += 1; }},
        {"modification time", [](struct stat& s) { s.st_mtim.tv_nsec ^= 1; }},
        {"change time", [](struct stat& s) { s.st_ctim.tv_sec -= 1; }},
        {"inode", [](struct stat& s) { s.st_ino += 1; }},
        {"device", [](struct stat& s) { s.st_dev += 1; }},
    };
    for (const Changed& c : identities) {
        SCOPED_TRACE(c.what);
        struct stat other = shipped;
        c.change(other);
        empty_pool_and_table();
        EXPECT_FALSE(read_phrase_image(SHIPPED, other));
        EXPECT_EQ(phrase_count(), 0);
    }
}

TEST_F(PhraseImage, AnImageOthersMayChangeOrALinkIsRefused)
{
    ASSERT_EQ(load(), 0);
    std::string path = image();
    ASSERT_EQ(chmod(path.c_str(), 0620), 0);
    empty_pool_and_table();
    EXPECT_FALSE(read_phrase_image(SHIPPED, shipped));
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(rename(path.c_str(), (path + ".real").c_str()), 0);
    ASSERT_EQ(symlink((path + ".real").c_str(), path.c_str()), 0);
    EXPECT_FALSE(read_phrase_image(SHIPPED, shipped));
    EXPECT_EQ(phrase_count(), 0);
}

TEST_F(PhraseImage, NoImageIsWrittenOrReadWhereItCannotBeAndTheLoadIsTheSame)
{
    ASSERT_EQ(load(), 0);
    std::string parsed = loaded_state();
    int count = phrase_count();
    std::string first = text_at(0);
    // The cache directory's place is taken by a file: nothing can be written.
    dir.add("blocked", "a file");
    setenv("XDG_CACHE_HOME", dir.file("blocked").c_str(), 1);
    std::string messages = messages_of([&] { EXPECT_EQ(load(), 0); });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(loaded_state(), parsed);
    EXPECT_EQ(dir.read("blocked"), "a file");

    // A relative XDG_CACHE_HOME is no cache directory: the one under HOME is used.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", dir.make_dir("home").c_str(), 1);
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(image().rfind(dir.file("home/.cache/tavrel/phrases-"), 0), 0u);
    EXPECT_TRUE(path_exists(image()));
    setenv("HOME", home.c_str(), 1);

    // With texts already in the pool, the table's offsets are not an image's.
    setenv("XDG_CACHE_HOME", dir.file("second").c_str(), 1);
    reset_string_pool();
    pool_store("kept before the load");
    EXPECT_EQ(load_phrase_file(), 0);
    EXPECT_FALSE(dir.exists("second"));
    EXPECT_EQ(phrase_count(), count);
    EXPECT_EQ(text_at(0), first);
}

TEST_F(PhraseImage, NothingIsWrittenIntoACacheDirectoryOfAnotherUser)
{
    std::string cache = dir.make_dir("theirs");
    if (geteuid() != 0 || chown(cache.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a directory to another user needs root";
    // Neither in their cache directory nor in one to be made in their folder.
    for (const char* under : {"theirs", "theirs/cache"}) {
        SCOPED_TRACE(under);
        setenv("XDG_CACHE_HOME", dir.file(under).c_str(), 1);
        EXPECT_EQ(load(), 0);
        EXPECT_FALSE(dir.exists("theirs/tavrel"));
        EXPECT_FALSE(dir.exists("theirs/cache"));
        EXPECT_GT(phrase_count(), 500);
    }
}
