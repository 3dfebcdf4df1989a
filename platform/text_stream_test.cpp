#include "platform/text_stream.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "test_support/capture.h"

namespace zetpa {
namespace {

// A socket pair that keeps message boundaries, so each write() is seen as one message.
class write_recorder {
public:
    write_recorder() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0); }
    ~write_recorder() {
        ::close(fds_[0]);
        // After close_writer the descriptor is -1, so it is not closed a second time here.
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    int writer() const { return fds_[1]; }
    void close_writer() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    std::vector<std::string> writes() {
        std::vector<std::string> seen;
        std::string buf(1 << 16, '\0');
        // MSG_DONTWAIT makes recv return -1 on an empty queue instead of blocking, which ends the
        // loop. Messages read are gone, so a second call sees only later writes.
        for (ssize_t n; (n = ::recv(fds_[0], buf.data(), buf.size(), MSG_DONTWAIT)) > 0;)
            seen.emplace_back(buf.data(), static_cast<std::size_t>(n));
        return seen;
    }

private:
    int fds_[2];
};

TEST(TextStream, LineFeedsBecomeCrLfAndNothingElseChanges) {
    // Holds a lone CR, an escape sequence, a bell and bytes above 0x7f, one of them followed by
    // 0x5c, the code of a backslash. The two line feeds at the end must each get a CR of their
    // own.
    const std::string text = "a\nb\r\x1b[0m\a\x81\x40\x83\x5c\n\n";
    EXPECT_EQ(testing::capture([&](text_stream& s) { s.write(text); }),
              "a\r\nb\r\x1b[0m\a\x81\x40\x83\x5c\r\n\r\n");
    // With LF line ends every byte goes out as it is, through a block and a print alike.
    for (auto mode : {text_stream::buffering::blocks, text_stream::buffering::per_print}) {
        int fd = ::memfd_create("lf", 0);
        ASSERT_GE(fd, 0);
        text_stream lf(fd, mode, line_ends::lf);
        lf.write(text);
        // Needed for the block case, where the short text is still waiting; after per-print writes
        // the block is empty and this does nothing.
        lf.flush();
        EXPECT_EQ(testing::read_back(fd), text);
    }
}

TEST(TextStream, TerminalStreamWritesEachPrintWhole) {
    write_recorder rec;
    text_stream stream(rec.writer(), text_stream::buffering::per_print);
    stream.write("no line end");
    stream.write("two\nlines\n");
    EXPECT_EQ(rec.writes(), (std::vector<std::string>{"no line end", "two\r\nlines\r\n"}));

    // A print far longer than a block, of characters of two and three bytes, goes out in
    // one write too, with CR LF ends and with LF ends: none is cut between writes.
    std::string long_print, expanded;
    for (int i = 0; i < 400; ++i) {
        long_print += "\x83\x8D\x83\x4F \xE2\x96\x88\n";
        expanded += "\x83\x8D\x83\x4F \xE2\x96\x88\r\n";
    }
    stream.write(long_print);
    text_stream lf(rec.writer(), text_stream::buffering::per_print, line_ends::lf);
    lf.write(long_print);
    EXPECT_EQ(rec.writes(), (std::vector<std::string>{expanded, long_print}));
}

TEST(TextStream, FileStreamWritesFullBlocksOfFiveHundredTwelve) {
    write_recorder rec;
    text_stream stream(rec.writer(), text_stream::buffering::blocks);
    std::string line = "0123456789abcdef\n";  // 17 bytes, one line feed
    std::string all;
    for (int i = 0; i < 100; ++i) {
        stream.write(line);
        all += line;
    }
    // 1700 bytes: three full blocks went out as soon as they filled; 164 wait.
    std::vector<std::string> before = rec.writes();
    ASSERT_EQ(before.size(), 3u);
    stream.flush();
    std::vector<std::string> after = rec.writes();
    ASSERT_EQ(after.size(), 1u);
    std::string expected_raw;
    for (std::size_t b = 0; b < 3; ++b) {
        // Blocks are cut at 512 bytes before the expansion, so the messages are longer: block 0
        // holds 30 line feeds and goes out as 542 bytes.
        std::string block = all.substr(b * 512, 512);
        std::string crlf;
        for (char c : block) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(before[b], crlf) << "block " << b;
    }
    // The 164 bytes are the last 11 of a cut line and nine whole lines, so ten line feeds: 164 + 9
    // + 1 = 174.
    EXPECT_EQ(after[0].size(), 164u + 164u / 17 + 1);  // the rest, its line feeds expanded
}

TEST(TextStream, ClosedDescriptorAndFullDeviceAreRemembered) {
    // Writes to /dev/full fail with ENOSPC, so the error can show only when the block is written
    // out.
    text_stream full(::open("/dev/full", O_WRONLY | O_CLOEXEC), text_stream::buffering::blocks);
    full.write("x\n");
    EXPECT_FALSE(full.failed());  // still in the block
    full.close();
    EXPECT_TRUE(full.failed());

    write_recorder rec;
    text_stream gone(rec.writer(), text_stream::buffering::per_print);
    // The stream keeps the number of the descriptor closed here, so its next write meets an
    // invalid one.
    rec.close_writer();
    gone.write("lost");
    EXPECT_TRUE(gone.failed());
}

volatile sig_atomic_t alarms = 0;
void count_alarm(int) { alarms = alarms + 1; }

TEST(TextStream, WritesCutShortBySignalsAreCompleted) {
    // A small pipe, a slow reader and a timer signal without SA_RESTART make the kernel
    // return short writes and EINTR; every byte must still arrive once, in order.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::fcntl(p[1], F_SETPIPE_SZ, 4096);
    // Zeroed, so sa_flags lacks SA_RESTART and a blocked call returns to its caller when the
    // signal comes.
    struct sigaction sa {};
    sa.sa_handler = count_alarm;
    struct sigaction old {};
    ASSERT_EQ(::sigaction(SIGALRM, &sa, &old), 0);
    // First after 200 microseconds, then again at that interval.
    itimerval timer{{0, 200}, {0, 200}};
    ::setitimer(ITIMER_REAL, &timer, nullptr);

    std::string text;
    // A line feed follows each multiple of 7. The text is 108,890 bytes before the expansion, far
    // more than the pipe holds, so the single print has to wait for the reader many times.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + (i % 7 ? " " : "\n");
    std::string received;
    std::thread reader([&] {
        char buf[700];
        // Only 0, the end of the data, stops the loop. The alarm may interrupt this thread too,
        // and the -1 it then gets just leads to another read.
        for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) != 0;) {
            if (n > 0) received.append(buf, static_cast<std::size_t>(n));
            ::usleep(20);
        }
    });
    {
        text_stream stream(p[1], text_stream::buffering::per_print);
        stream.write(text);
        EXPECT_FALSE(stream.failed());
        // The timer stops before the old handler comes back, as an alarm under the default action
        // would end the process.
        itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        // Must come before the join: the reader sees the end of the data only when the writing end
        // is closed.
        stream.close();
    }
    reader.join();
    ::sigaction(SIGALRM, &old, nullptr);
    ::close(p[0]);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(received, crlf);
    // Without a single alarm the test would have shown nothing about interrupted writes.
    EXPECT_GT(alarms, 0);
}

TEST(TextStream, BufferingFollowsTheKindOfDescriptor) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(buffering_for(slave), text_stream::buffering::per_print);
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    EXPECT_EQ(buffering_for(p[1]), text_stream::buffering::blocks);
    // A character device like a terminal, yet not one, so it gets blocks.
    int file = ::open("/dev/null", O_WRONLY);
    EXPECT_EQ(buffering_for(file), text_stream::buffering::blocks);
    for (int fd : {master, slave, p[0], p[1], file}) ::close(fd);
}

}  // namespace
}  // namespace zetpa
