// The Windows console, on the built programs: code page 932 (65001 for zetpa-survey)
// and virtual-terminal processing hold for the run and are put back at its end, Ctrl-C
// included, and Ctrl-C and Ctrl-Break end a run as SIGINT does; what the programs write
// shows on the console as it would on a terminal, whole rows in their colours and whole
// characters, read back from a screen buffer of the console. They need a console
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
#include <vector>

#include "platform/console_windows.h"
#include "platform/descriptors.h"
#include "platform/text_stream.h"
#include "test_support/capture.h"
#include "test_support/figures.h"
#include "test_support/run_binary.h"
#include "test_support/run_survey.h"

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

// A screen buffer of the console that is never shown, `columns` wide (its window too, which
// is what a program takes for the console's width) and `rows` high, inheritable: a program
// whose standard output or error is there writes to a console of that width, and the test
// reads back what the console shows.
class hidden_screen {
public:
    hidden_screen(SHORT columns, SHORT rows) : columns_(columns) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(handle_, &info);
        plain_ = info.wAttributes;
        // The window must lie within the buffer at every step: wider first, then narrower.
        SetConsoleScreenBufferSize(
            handle_, {std::max(columns, info.dwSize.X), std::max(rows, info.dwSize.Y)});
        SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1),
                          static_cast<SHORT>(std::min<SHORT>(rows, 25) - 1)};
        SetConsoleWindowInfo(handle_, TRUE, &window);
        SetConsoleScreenBufferSize(handle_, {columns, rows});
    }
    ~hidden_screen() { CloseHandle(handle_); }
    hidden_screen(const hidden_screen&) = delete;
    hidden_screen& operator=(const hidden_screen&) = delete;

    HANDLE handle() const { return handle_; }
    WORD plain() const { return plain_; }
    CONSOLE_SCREEN_BUFFER_INFO info() const {
        CONSOLE_SCREEN_BUFFER_INFO i{};
        GetConsoleScreenBufferInfo(handle_, &i);
        return i;
    }
    // Row y as the console shows it, without the blanks at its end.
    std::wstring row(int y) const {
        std::wstring cells(static_cast<std::size_t>(columns_), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(handle_, cells.data(), static_cast<DWORD>(columns_),
                                    {0, static_cast<SHORT>(y)}, &read);
        cells.resize(read);
        return cells.substr(0, cells.find_last_not_of(L' ') + 1);
    }
    // The rows above the cursor's, and the cursor's when it is not at its start.
    std::vector<std::wstring> rows() const {
        COORD cursor = info().dwCursorPosition;
        std::vector<std::wstring> all;
        for (int y = 0; y < cursor.Y + (cursor.X > 0); ++y) all.push_back(row(y));
        return all;
    }
    std::vector<WORD> attributes(int y) const {
        std::vector<WORD> cells(static_cast<std::size_t>(columns_));
        DWORD read = 0;
        ReadConsoleOutputAttribute(handle_, cells.data(), static_cast<DWORD>(columns_),
                                   {0, static_cast<SHORT>(y)}, &read);
        cells.resize(read);
        return cells;
    }

private:
    HANDLE handle_;
    SHORT columns_;
    WORD plain_ = 0;
};

// zetpa's lines, without their CR LF.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; at < text.size(); at = next + 2) {
        next = text.find("\r\n", at);
        if (next == std::string::npos) next = text.size();
        lines.push_back(text.substr(at, next - at));
    }
    return lines;
}

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The colours 0 to 7 of the sequences (black, red, green, yellow, blue, magenta, cyan,
// white) in the console's attribute bits: blue 1, green 2, red 4.
constexpr WORD console_colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Text and background, without brightness or underline.
constexpr WORD colour_bits = 0x77;

// A console of the classic width, and two wider ones.
constexpr SHORT console_widths[] = {80, 100, 160};

// The colour of each column of one of zetpa's rows: the row's sequences are "\x1b[0m",
// "\x1b[3Nm" and "\x1b[3N;4m".
std::vector<WORD> colours_of(const std::string& row, WORD plain) {
    std::vector<WORD> columns;
    WORD now = plain;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] != '\x1b') {
            columns.push_back(now & colour_bits);
            continue;
        }
        std::size_t end = row.find('m', i);
        std::string parameters = row.substr(i + 2, end - i - 2);
        now = parameters == "0"
                  ? plain
                  : static_cast<WORD>((plain & 0x70) | console_colours[parameters[1] - '0']);
        i = end;
    }
    return columns;
}

TEST_F(Console, ColouredTableRowsAreWholeAtEveryWidth) {
    // Each cell of a row comes in colour sequences of up to eleven bytes: a console that
    // kept their bytes as characters would break every row after a few cells.
    scratch_dir dir;
    const std::vector<std::string> args = {"-s1", "-w30", "-l"};
    std::vector<std::string> coloured = crlf_lines(run_zetpa(args, dir).out);
    std::vector<std::string> plain = crlf_lines(run_zetpa({"-p", "-s1", "-w30", "-l"}, dir).out);
    ASSERT_EQ(plain.size(), 5u);  // the head, its rule and three rows of ten
    for (SHORT columns : console_widths) {
        SCOPED_TRACE(columns);
        hidden_screen screen(columns, 40);
        ASSERT_EQ(screen.info().srWindow.Right - screen.info().srWindow.Left + 1, columns);
        process_result p = finish_zetpa(spawn_zetpa(args, dir,
                                                    [&](STARTUPINFOA& startup) {
                                                        startup.hStdOutput = screen.handle();
                                                        startup.hStdError = console_;
                                                    }),
                                        dir);
        EXPECT_EQ(p.status, 0);
        // The head (in Japanese) takes one row of the screen, then each line of the plain
        // run's follows, whole, in a row of its own, and nothing else.
        std::vector<std::wstring> rows = screen.rows();
        ASSERT_EQ(rows.size(), plain.size());
        for (std::size_t y = 1; y < plain.size(); ++y) EXPECT_EQ(rows[y], widened(plain[y]));
        // Each cell in the colour its sequence names, the rest in the screen's own.
        for (std::size_t y = 2; y < plain.size(); ++y) {
            std::vector<WORD> expected = colours_of(coloured[y], screen.plain());
            std::vector<WORD> shown = screen.attributes(static_cast<int>(y));
            shown.resize(expected.size());
            for (WORD& a : shown) a &= colour_bits;
            EXPECT_EQ(shown, expected) << coloured[y];
        }
        EXPECT_EQ(screen.info().wAttributes, screen.plain());
    }
}

TEST(ConsoleCalls, AttributesAfterASequence) {
    // Grey on black, and bright white on blue; underlined is 0x8000.
    struct sgr_case {
        const char* parameters;
        WORD before, plain, after;
    };
    const sgr_case cases[] = {
        {"0", 0x8002, 0x07, 0x07},      {"", 0x8002, 0x07, 0x07},     {"0", 0x02, 0x1F, 0x1F},
        {"32;4", 0x07, 0x07, 0x8002},   {"33;4", 0x07, 0x07, 0x8006}, {"37", 0x8002, 0x07, 0x8007},
        {"31", 0x07, 0x07, 0x04},       {"35", 0x07, 0x07, 0x05},     {"36", 0x07, 0x07, 0x03},
        {"46", 0x07, 0x07, 0x37},       {"35;46", 0x07, 0x07, 0x35},  {"31", 0x1F, 0x1F, 0x1C},
        {"39;49", 0x34, 0x1F, 0x17},    {"1", 0x07, 0x07, 0x0F},      {"22", 0x0F, 0x07, 0x07},
        {"24", 0x8002, 0x07, 0x02},     {"4;0", 0x02, 0x07, 0x07},    {"5", 0x02, 0x07, 0x02},
        {"38;5;196", 0x07, 0x07, 0x07},
    };
    for (const sgr_case& c : cases)
        EXPECT_EQ(attributes_after(c.parameters, c.before, c.plain), c.after)
            << "ESC [" << c.parameters << "m on " << std::hex << c.before;
}

TEST_F(Console, LongPrintOfUtf8ShowsWholeCharacters) {
    // 40 lines of 30 characters of three bytes in one print, 3640 bytes: none may be cut
    // between two writes, which the console would show as two wrong characters.
    hidden_screen screen(100, 60);
    ASSERT_TRUE(SetConsoleOutputCP(CP_UTF8));
    HANDLE copy;
    HANDLE self = GetCurrentProcess();
    ASSERT_TRUE(
        DuplicateHandle(self, screen.handle(), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string line;
    for (int i = 0; i < 30; ++i) line += "\xE2\x96\x88";  // a full block
    std::string text;
    for (int i = 0; i < 40; ++i) text += line + "\n";
    {
        text_stream stream(fd, text_stream::buffering::per_print, line_ends::lf);
        stream.write(text);
        stream.close();
        EXPECT_FALSE(stream.failed());
    }
    std::vector<std::wstring> rows = screen.rows();
    ASSERT_EQ(rows.size(), 40u);
    for (const std::wstring& row : rows) EXPECT_EQ(row, std::wstring(30, L'\x2588'));
}

TEST_F(Console, SurveyFitsEveryWidthInWholeCharacters) {
    // The survey at 80 columns off a console (its width there), and on consoles of 80, 100
    // and 160: every line whole, a histogram's bars as wide as the console less a column,
    // everything else as off a console; the progress line, redrawn and cleared on standard
    // error, leaves nothing behind.
    scratch_dir dir;
    const std::vector<std::string> args = {"--seeds", "0-1999", "--rank", "1"};
    std::vector<std::string> off_console = lines_of(run_survey(args, dir).out);
    auto is_bin = [](const std::wstring& line) { return line.find(L" |") != std::wstring::npos; };
    // A bin's line without its bar: the label and the count, and the rank's mark.
    auto without_bar = [](const std::wstring& line) {
        std::wstring rest = line.substr(line.find(L" |") + 2);
        return line.substr(0, line.find(L" |")) + L" " +
               rest.substr(rest.find_first_not_of(L"=-* "));
    };
    for (SHORT columns : console_widths) {
        SCOPED_TRACE(columns);
        hidden_screen out(columns, 200), err(columns, 5);
        process_result p = finish_zetpa(spawn_program(ZETPA_SURVEY_BINARY, args, dir,
                                                      [&](STARTUPINFOA& startup) {
                                                          startup.hStdOutput = out.handle();
                                                          startup.hStdError = err.handle();
                                                      }),
                                        dir);
        EXPECT_EQ(p.status, 0);
        std::vector<std::wstring> rows = out.rows();
        ASSERT_EQ(rows.size(), off_console.size());
        std::size_t bins = 0, widest = 0;
        for (std::size_t y = 0; y < rows.size(); ++y) {
            const std::wstring& row = rows[y];
            EXPECT_EQ(row.find(L'\xFFFD'), std::wstring::npos) << y;
            std::wstring expected = widened(off_console[y]);
            if (!is_bin(expected)) {
                EXPECT_EQ(row, expected) << y;
                continue;
            }
            ++bins;
            widest = std::max(widest, row.size());
            ASSERT_TRUE(is_bin(row)) << y;
            EXPECT_EQ(without_bar(row), without_bar(expected)) << y;
        }
        EXPECT_GT(bins, 20u);
        EXPECT_EQ(widest, static_cast<std::size_t>(columns - 1));
        // The line is drawn as soon as the survey starts on a console, and cleared by
        // "\r\x1b[K" at its end.
        EXPECT_EQ(err.row(0), L"");
        EXPECT_EQ(err.info().dwCursorPosition.X, 0);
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
