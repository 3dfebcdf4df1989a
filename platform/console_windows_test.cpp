// The Windows console, on the built programs: code page 932 (65001 for zetpa-survey)
// and virtual-terminal processing hold for the run and are put back at its end, Ctrl-C
// included, and Ctrl-C and Ctrl-Break end a run as SIGINT does. They need a console
// (CONOUT$); under Wine a process has one only when started on a terminal, so elsewhere
// the program skips them all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/descriptors.h"
#include "platform/text_stream.h"
#include "test_support/capture.h"
#include "test_support/figures.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

namespace fs = std::filesystem;

constexpr UINT western = 437;

DWORD mode_of(HANDLE h) {
    DWORD mode = 0;
    GetConsoleMode(h, &mode);
    return mode;
}

// The test process lets the events pass; the program, sharing its console, gets them.
// The handler stays for the whole test run: an event reaches each process on a thread
// of its own, which under load may run long after the test that sent it has ended.
BOOL WINAPI let_pass(DWORD) { return TRUE; }

// The console's screen buffer, inheritable; INVALID_HANDLE_VALUE when there is none.
HANDLE open_console() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode;
    if (h != INVALID_HANDLE_VALUE && !GetConsoleMode(h, &mode)) {
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    return h;
}

// The console in a known state that differs from the one the program sets; put back
// afterwards.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        console_ = open_console();
        ASSERT_NE(console_, INVALID_HANDLE_VALUE) << "the console is gone";
        mode_ = mode_of(console_);
        code_page_ = GetConsoleOutputCP();
        ASSERT_TRUE(SetConsoleOutputCP(western));
        ASSERT_TRUE(SetConsoleMode(console_, mode_ & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING}));
    }
    void TearDown() override {
        if (console_ == INVALID_HANDLE_VALUE) return;
        if (code_page_) SetConsoleOutputCP(code_page_);
        SetConsoleMode(console_, mode_);
        CloseHandle(console_);
    }

    // zetpa with standard error on the console, standard output on a file.
    child_process start(const std::vector<std::string>& args, const scratch_dir& dir) {
        return spawn_zetpa(args, dir, [&](STARTUPINFOA& startup) { startup.hStdError = console_; });
    }

    HANDLE console_ = INVALID_HANDLE_VALUE;
    DWORD mode_ = 0;
    UINT code_page_ = 0;
};

TEST_F(Console, IsTheTerminal) {
    HANDLE copy;
    HANDLE self = GetCurrentProcess();
    ASSERT_TRUE(DuplicateHandle(self, console_, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(is_terminal(fd));
    EXPECT_EQ(buffering_for(fd), text_stream::buffering::per_print);
    ::_close(fd);
}

TEST_F(Console, CodePageAndTerminalModeArePutBackAfterARun) {
    DWORD before = mode_of(console_);
    scratch_dir dir;
    process_result p = finish_zetpa(start({"-p", "-s1", "-w20"}, dir), dir);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(GetConsoleOutputCP(), western);
    EXPECT_EQ(mode_of(console_), before);
    // The same run as with a file for standard error: the console changes no byte.
    EXPECT_EQ(p.out, run_zetpa({"-p", "-s1", "-w20"}, dir).out);
}

TEST_F(Console, ModesArePutBackWhenBothStreamsAreTheConsole) {
    // Standard output and standard error on one console: the mode read second already has
    // the program's own setting, so only the one read first may be put back last.
    DWORD before = mode_of(console_);
    ASSERT_FALSE(before & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    scratch_dir dir;
    process_result p = finish_zetpa(spawn_zetpa({"-p", "-s1", "-w20"}, dir,
                                                [&](STARTUPINFOA& startup) {
                                                    startup.hStdOutput = console_;
                                                    startup.hStdError = console_;
                                                }),
                                    dir);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(mode_of(console_), before);
    EXPECT_EQ(GetConsoleOutputCP(), western);
}

struct control_event_case {
    const char* name;
    DWORD event;
    int repeats;  // further events within the first second: the same request
    int status;
};

class ControlEvent : public Console, public ::testing::WithParamInterface<control_event_case> {};

TEST_P(ControlEvent, EndsTheRunLikeALimit) {
    const control_event_case& c = GetParam();
    scratch_dir dir;
    DWORD before = mode_of(console_);
    child_process child = start({"-p", "-s1", "-n0", "-t"}, dir);
    ASSERT_TRUE(wait_until([&] { return file_size_of(dir / ".stdout") >= 4096; }))
        << "the run wrote nothing";
    // While the run goes, the console shows Shift-JIS and the colour sequences.
    EXPECT_EQ(GetConsoleOutputCP(), 932u);
    EXPECT_TRUE(mode_of(console_) & ENABLE_VIRTUAL_TERMINAL_PROCESSING);

    if (!GenerateConsoleCtrlEvent(c.event, 0)) {
        DWORD error = GetLastError();
        kill_child(child);
        finish_in_time(child, dir);
        // Wine 8 cannot generate Ctrl-Break (error 6); Windows can.
        GTEST_SKIP() << "event " << c.event << " cannot be generated here (error " << error << ")";
    }
    // Repeats follow at once, as from a key held down or a tool that sends twice.
    for (int i = 0; i < c.repeats; ++i) EXPECT_TRUE(GenerateConsoleCtrlEvent(c.event, 0));
    process_result p = finish_in_time(child, dir);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(GetConsoleOutputCP(), western);
    EXPECT_EQ(mode_of(console_), before);

    // Every jackpot up to the stop is listed, and the report that follows counts them.
    auto report_at = p.out.find("\r\n\r\n");
    ASSERT_NE(report_at, std::string::npos) << "no report";
    auto listed =
        std::count(p.out.begin(), p.out.begin() + static_cast<std::ptrdiff_t>(report_at), '\n') + 1;
    ASSERT_GT(listed, 100);
    EXPECT_EQ(number_after(p.out.substr(report_at), "大当り回数："), listed);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ControlEvent,
    ::testing::Values(control_event_case{"CtrlC", CTRL_C_EVENT, 0, 128 + SIGINT},
                      control_event_case{"CtrlCFourTimes", CTRL_C_EVENT, 3, 128 + SIGINT},
                      control_event_case{"CtrlBreak", CTRL_BREAK_EVENT, 0, 128 + SIGBREAK}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Console, AnEventAtStartUpLeavesTheConsoleAsItWas) {
    // Ctrl-C while the program starts: before its first instruction (the system's own
    // handling), before the run (it ends with what it wrote so far, no statistics) or
    // while it sets up the console: at every delay the console is as it was once the
    // process has ended.
    constexpr int delays = 31;
    int stuck_before_start = 0;
    for (int delay_ms = 0; delay_ms < delays; ++delay_ms) {
        SCOPED_TRACE("Ctrl-C after " + std::to_string(delay_ms) + " ms");
        scratch_dir dir;
        DWORD before = mode_of(console_);
        child_process child = start({"-p", "-s1", "-n0", "-t"}, dir);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        // Under Wine an event that comes while the new process starts up may never reach
        // it, and on a busy machine the start-up can take longer than a quarter second:
        // the event is sent again until one ends the process.
        auto deadline = std::chrono::steady_clock::now() + patience;
        bool ended = false;
        while (!(ended = WaitForSingleObject(child, 250) == WAIT_OBJECT_0) &&
               std::chrono::steady_clock::now() < deadline)
            EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        if (!ended) kill_child(child);
        process_result p = finish_in_time(child, dir);
        if (!ended) {
            // An event in the process's first moments, before the program runs, meets the
            // system's own handling; under Wine that can stop for good in the process's
            // exit. The program has then done nothing: no output, the console untouched.
            EXPECT_EQ(p.out, "") << "the program ran, and the events did not end it";
            ++stuck_before_start;
        } else if (p.status == 128 + SIGINT) {
            // Ended by the program: either before the run, with no output at all on
            // standard output, or in it, with the statistics that -t asks for.
            EXPECT_TRUE(p.out.empty() || number_after(p.out, "総回転数：") > 0) << p.out;
        } else {
            // An event before the program has its handler ends it by the system's default
            // (STATUS_CONTROL_C_EXIT; 0 under Wine 8), before it has written or changed
            // anything.
            EXPECT_TRUE(p.status == 0 || p.status == static_cast<int>(STATUS_CONTROL_C_EXIT))
                << "status " << p.status;
            EXPECT_EQ(p.out, "");
        }
        EXPECT_EQ(GetConsoleOutputCP(), western);
        EXPECT_EQ(mode_of(console_), before);
        // The next delay starts from the known state again.
        SetConsoleOutputCP(western);
        SetConsoleMode(console_, before);
    }
    // Rare, and never the rule: most delays must end by an event.
    EXPECT_LT(stuck_before_start, delays / 4)
        << stuck_before_start << " of " << delays << " processes never ended";
    if (stuck_before_start > 0)
        std::printf("%d of %d processes stopped for good before the program started\n",
                    stuck_before_start, delays);
}

TEST_F(Console, AnEventAfterTheFirstSecondEndsARunStuckInAWrite) {
    // Standard output is a pipe that nobody reads: the run stops in a write that never
    // finishes, and only a later event can end it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader, writer;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherit, 0));
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    scratch_dir dir;
    DWORD before = mode_of(console_);
    child_process child = spawn_zetpa({"-p", "-s1", "-n0"}, dir, [&](STARTUPINFOA& startup) {
        startup.hStdOutput = writer;
        startup.hStdError = console_;
    });
    CloseHandle(writer);
    // The run has started once the pipe holds its first bytes (an event sent while the
    // process still starts up may never reach it under Wine); soon after, the pipe is full.
    DWORD waiting = 0;
    ASSERT_TRUE(wait_until([&] {
        return !PeekNamedPipe(reader, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
    }));
    ASSERT_GT(waiting, 0u) << "the run wrote nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(has_ended(child));

    auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(has_ended(child)) << "an event within the first second ended the run";

    std::this_thread::sleep_until(first + std::chrono::milliseconds(1300));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    process_result p = finish_in_time(child, dir);
    CloseHandle(reader);
    EXPECT_EQ(p.status, 128 + SIGINT);
    EXPECT_EQ(GetConsoleOutputCP(), western);
    EXPECT_EQ(mode_of(console_), before);
}

TEST_F(Console, SurveyShowsUtf8AndPutsBackTheCodePageItFound) {
    // Shift-JIS, zetpa's own page, as well: the survey's is another.
    for (UINT found : {western, 932u}) {
        SCOPED_TRACE(found);
        ASSERT_TRUE(SetConsoleOutputCP(found));
        scratch_dir dir;
        child_process child = spawn_program(
            ZETPA_SURVEY_BINARY, {"--spins", "0", "--jackpots", "20000", "--csv", "rows.csv"}, dir,
            [&](STARTUPINFOA& startup) { startup.hStdError = console_; });
        ASSERT_TRUE(wait_until([&] { return file_size_of(dir / "rows.csv") >= 2048; }));
        EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));

        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        process_result p = finish_in_time(child, dir);
        EXPECT_EQ(p.status, 128 + SIGINT);
        EXPECT_EQ(p.out.rfind("PARTIAL survey: ", 0), 0u) << p.out;
        EXPECT_EQ(GetConsoleOutputCP(), found);
    }
}

}  // namespace
}  // namespace zetpa::testing

// Without a console the tests cannot run: the process says so and ends with the status
// that the build's test driver takes for a skip.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    HANDLE console = zetpa::testing::open_console();
    if (console == INVALID_HANDLE_VALUE) {
        std::printf("this process has no console (under Wine: run it on a terminal)\n");
        return ZETPA_NO_CONSOLE_STATUS;
    }
    CloseHandle(console);
    SetConsoleCtrlHandler(zetpa::testing::let_pass, TRUE);
    return RUN_ALL_TESTS();
}
