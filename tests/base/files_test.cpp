// The file helpers: what open_regular_file takes and refuses (never blocking on a
// FIFO), the directory part of a path and the path beside it, and write_all
// through a pipe.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace {

TEST(OpenRegularFile, TakesOnlyARegularFileAndGivesItBlocking)
{
    TempDir dir;
    std::string file = dir.add("doc.txt", "Words.\n");
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct stat st;
    int fd = open_regular_file(file.c_str(), &st);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 7);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char bytes[16];
    EXPECT_EQ(read(fd, bytes, sizeof bytes), 7);
    close(fd);

    // A FIFO without a writer would hang a blocking open; it is refused at once.
    EXPECT_EQ(open_regular_file(fifo.c_str()), -1);
    EXPECT_EQ(open_regular_file(dir.path().c_str()), -1);
    EXPECT_EQ(open_regular_file(dir.file("missing").c_str()), -1);
    int again = open_regular_file(file.c_str());  // no status asked for
    EXPECT_GE(again, 0);
    if (again >= 0)
        close(again);
}

TEST(OpenRegularFile, LeavesNoDescriptorBehindWhenItRefuses)
{
    TempDir dir;
    int before = dup(0);
    ASSERT_GE(before, 0);
    close(before);
    EXPECT_EQ(open_regular_file(dir.path().c_str()), -1);
    int after = dup(0);
    EXPECT_EQ(after, before);  // the lowest free descriptor is free again
    close(after);
}

struct PathCase {
    const char* path;
    const char* directory;
    const char* beside;  // the path of "t" beside it
};

TEST(Paths, DirectoryOfAndPathBeside)
{
    const PathCase cases[] = {
        {"a/b", "a", "a/t"},
        {"/a", "/", "/t"},
        {"a", ".", "t"},
        {"/", "/", "/t"},
        {"a//b/", "a//b", "a//b/t"},
        {"", ".", "t"},
        {"/x/y/z", "/x/y", "/x/y/t"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        char out[64];
        EXPECT_TRUE(directory_of(c.path, out, sizeof out));
        EXPECT_STREQ(out, c.directory);
        EXPECT_TRUE(path_beside(c.path, "t", out, sizeof out));
        EXPECT_STREQ(out, c.beside);
    }
}

TEST(Paths, ATooSmallBufferIsSaid)
{
    char out[4];
    EXPECT_FALSE(directory_of("abcd/e", out, sizeof out));
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(directory_of("abc/e", out, sizeof out));
    EXPECT_FALSE(path_beside("ab/c", "t", out, sizeof out));
    EXPECT_TRUE(path_beside("a/c", "t", out, sizeof out));
    EXPECT_STREQ(out, "a/t");
}

// More than a pipe holds, read in small pieces on the other side: every byte
// arrives in order.
TEST(WriteAll, SendsEveryByteThroughAPipe)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    std::string got;
    std::thread reader([&] {
        char piece[1000];
        ssize_t n;
        while ((n = read(ends[0], piece, sizeof piece)) > 0)
            got.append(piece, static_cast<size_t>(n));
    });
    bool ok = write_all(ends[1], data.data(), data.size());
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(got == data) << got.size() << " bytes arrived of " << data.size();
}

TEST(WriteAll, AGoneReaderIsAnErrorAndTheSignalIsHeld)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    errno = 0;
    EXPECT_FALSE(write_all(ends[1], "lost", 4, Sigpipe::HELD));
    EXPECT_EQ(errno, EPIPE);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    close(ends[1]);
}

// A non-blocking descriptor that is full fails with EAGAIN instead of spinning.
TEST(WriteAll, AFullNonBlockingPipeFailsWithEagain)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    std::string data(1 << 20, 'x');
    errno = 0;
    EXPECT_FALSE(write_all(ends[1], data.data(), data.size()));
    EXPECT_EQ(errno, EAGAIN);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
