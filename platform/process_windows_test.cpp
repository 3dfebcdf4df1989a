// The Windows process layer on the built program and in the process: binary mode, closed
// pipes, and two streams on one file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/descriptors.h"
#include "platform/process.h"
#include "platform/text_stream.h"
#include "platform/windows_codes.h"
#include "test_support/capture.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

namespace fs = std::filesystem;

TEST(WindowsProcess, StandardDescriptorsAndFilesAreBinary) {
    guard_standard_descriptors();
    restore_console();
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(::_setmode(fd, _O_BINARY), _O_BINARY) << "descriptor " << fd;

    // A file of the program's own: the stream's CR LF reaches it once, a lone CR as it is.
    scratch_dir dir;
    std::string path = (dir / "out.txt").string();
    int fd = open_for_writing(path.c_str());
    ASSERT_GE(fd, 0);
    {
        text_stream stream(fd, text_stream::buffering::blocks);
        stream.write("a\nb\r\x1a\n");
        stream.close();
        EXPECT_FALSE(stream.failed());
    }
    EXPECT_EQ(read_file(dir / "out.txt"), "a\r\nb\r\x1a\r\n");
    // Emptied when opened again.
    fd = open_for_writing(path.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(close_descriptor(fd));
    EXPECT_EQ(read_file(dir / "out.txt"), "");
}

TEST(WindowsProcess, WriteErrorsAndControlEventsMapToTheProgramsTerms) {
    // Every code, also those that Wine never gives: 232 is what Windows itself reports for
    // a pipe whose reader has gone, and Wine 8 cannot send Ctrl-Break.
    struct error_case {
        unsigned long error;
        write_outcome::kind outcome;
    };
    const error_case errors[] = {
        {ERROR_NO_DATA, write_outcome::kind::broken_pipe},             // 232
        {ERROR_PIPE_NOT_CONNECTED, write_outcome::kind::broken_pipe},  // 233, under Wine
        {ERROR_BROKEN_PIPE, write_outcome::kind::broken_pipe},         // 109
        {ERROR_DISK_FULL, write_outcome::kind::failed},
        {ERROR_ACCESS_DENIED, write_outcome::kind::failed},
        {ERROR_INVALID_HANDLE, write_outcome::kind::failed},
        {ERROR_HANDLE_DISK_FULL, write_outcome::kind::failed},
    };
    for (const error_case& c : errors) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(outcome_of_write_error(c.error), c.outcome);
    }
    struct event_case {
        unsigned long event;
        int status;  // 128 + the signal; 0: no signal
    };
    const event_case events[] = {
        {CTRL_C_EVENT, 130},      {CTRL_BREAK_EVENT, 149},    {CTRL_CLOSE_EVENT, 129},
        {CTRL_LOGOFF_EVENT, 128}, {CTRL_SHUTDOWN_EVENT, 128},
    };
    for (const event_case& c : events) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(128 + signal_for_event(c.event), c.status);
    }
}

TEST(WindowsProcess, NulIsNoTerminal) {
    // _isatty says yes to NUL; the streams must block-buffer it all the same.
    int fd = ::_open("NUL", _O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(is_terminal(fd));
    EXPECT_EQ(buffering_for(fd), text_stream::buffering::blocks);
    ::_close(fd);
}

TEST(WindowsProcess, SharedFileGetsStandardOutputThenStandardError) {
    scratch_dir dir;
    process_result separate = run_zetpa({"-s1", "-w3"}, dir);
    process_result shared = run_zetpa(
        {"-s1", "-w3"}, dir, [](STARTUPINFOA& startup) { startup.hStdError = startup.hStdOutput; });
    EXPECT_EQ(shared.out, separate.out + separate.err);
}

TEST(WindowsProcess, AFileThatIsAnotherOutputIsRefused) {
    // Standard output is the file .stdout of the test's folder: by that name it is the
    // same file, which two openings would each write over. So is ZETPA.INF after -T, as
    // the log file and as standard output or error.
    const std::string log_error = expected_bytes("ログファイルがオープンできません.\n");
    scratch_dir dir;
    process_result r = run_zetpa({"-p", "-s1", "-w30", ".stdout"}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with(log_error)) << r.err;
    r = run_zetpa({"-p", "-s1", "-w30", "-T", "ZETPA.INF"}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.ends_with(log_error)) << r.err;
    // ZETPA.INF as standard output or standard error: refused, and what it held is kept.
    const std::string info_error =
        expected_bytes("情報出力用ファイル(ZETPA.INF)がオープンできません.\n");
    for (bool as_error : {false, true}) {
        SCOPED_TRACE(as_error ? "ZETPA.INF as standard error" : "ZETPA.INF as standard output");
        scratch_dir own;
        write_file(own / "ZETPA.INF", "kept\n");
        HANDLE info = inheritable_file(own / "ZETPA.INF", GENERIC_WRITE, OPEN_EXISTING);
        SetFilePointer(info, 0, nullptr, FILE_END);
        r = run_zetpa({"-p", "-s1", "-w30", "-T"}, own, [&](STARTUPINFOA& startup) {
            (as_error ? startup.hStdError : startup.hStdOutput) = info;
        });
        CloseHandle(info);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string file = read_file(own / "ZETPA.INF");
        if (as_error) {
            EXPECT_EQ(file.rfind("kept\n", 0), 0u) << file;
            EXPECT_TRUE(file.ends_with(info_error)) << file;
        } else {
            EXPECT_EQ(file, "kept\n");
            EXPECT_TRUE(r.err.ends_with(info_error)) << r.err;
        }
    }
    r = finish_zetpa(
        spawn_program(ZETPA_SURVEY_BINARY, {"--seeds", "0-9", "--csv", ".stdout"}, dir), dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zetpa-survey: '.stdout' is also standard output\n");
    // Another file is no other output.
    r = run_zetpa({"-p", "-s1", "-w30", "out.log"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(WindowsProcess, OutputOffAConsoleGoesInBlocksOfFiveHundredTwelve) {
    // A message-mode pipe as standard output shows each WriteFile as one message.
    const std::string name = "\\\\.\\pipe\\zetpa-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                     1 << 16, 1 << 16, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = inheritable_file(name, GENERIC_WRITE, OPEN_EXISTING);
    scratch_dir dir;
    child_process child = spawn_zetpa({"-p", "-s1", "-t"}, dir,
                                      [&](STARTUPINFOA& startup) { startup.hStdOutput = client; });
    CloseHandle(client);
    std::vector<std::string> writes;
    std::string buf(1 << 16, '\0');
    for (DWORD n; ReadFile(server, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr);)
        writes.emplace_back(buf.data(), n);
    CloseHandle(server);
    EXPECT_EQ(finish_zetpa(child, dir).status, 0);
    std::string all;
    for (const std::string& w : writes) all += w;
    EXPECT_EQ(all, read_file(fs::path(ZETPA_TESTDATA) / "list_report_seed1.out"));
    ASSERT_GT(writes.size(), 2u);
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
        auto crs = static_cast<std::size_t>(std::count(writes[i].begin(), writes[i].end(), '\r'));
        EXPECT_EQ(writes[i].size() - crs, 512u) << "write " << i;
    }
}

TEST(WindowsProcess, FailedWritesAreReportedWithStatusThree) {
    // Standard output on a handle that cannot be written: every write fails, and not as
    // a closed pipe.
    scratch_dir dir;
    HANDLE read_only = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    process_result r = run_zetpa({"-p", "-s1", "-w30", "-t"}, dir,
                                 [&](STARTUPINFOA& startup) { startup.hStdOutput = read_only; });
    CloseHandle(read_only);
    EXPECT_EQ(r.status, 3);
    std::string finish = expected_bytes("終了しました.\n");
    auto at = r.err.find(finish);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(r.err.substr(at + finish.size()), expected_bytes("標準出力に書き込めません.\n"));
}

TEST(WindowsProcess, ClosedPipeEndsTheRunQuietlyWithStatus141) {
    scratch_dir dir;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader, writer;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherit, 0));
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    child_process child = spawn_zetpa({"-p", "-s1", "-n0"}, dir,
                                      [&](STARTUPINFOA& startup) { startup.hStdOutput = writer; });
    CloseHandle(writer);
    // Read the first three lines, like head -3, then close the pipe.
    std::string got;
    char c;
    DWORD n;
    while (std::count(got.begin(), got.end(), '\n') < 3 && ReadFile(reader, &c, 1, &n, nullptr) &&
           n == 1)
        got += c;
    CloseHandle(reader);
    EXPECT_EQ(got, "  175\r\n   12\r\n    8\r\n");
    process_result r = finish_in_time(child, dir);
    EXPECT_EQ(r.status, 141);
    EXPECT_EQ(r.err.find(expected_bytes("書き込めません")), std::string::npos);
}

TEST(WindowsProcess, JapaneseLogFileNameArrivesInTheAnsiCodePage) {
    // The arguments arrive in the ANSI code page and the name is opened as those bytes:
    // on a Japanese Windows a Shift-JIS name is the file's name.
    if (GetACP() != 932)
        GTEST_SKIP() << "the ANSI code page is " << GetACP()
                     << ", not 932 (under Wine: LANG=ja_JP.UTF-8)";
    scratch_dir dir;
    const std::string name = utf8_to_cp932("ログ.txt");
    process_result r = run_zetpa({"-p", "-s1", "-w3", name}, dir);
    EXPECT_EQ(r.status, 0);
    const fs::path file = dir.path() / fs::path(L"\u30ed\u30b0.txt");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(read_file(file), run_zetpa({"-p", "-s1", "-w3"}, dir).out);
    EXPECT_NE(r.err.find(expected_bytes("ログファイル ログ.txt に結果を出力します.\n")),
              std::string::npos);
}

}  // namespace
}  // namespace zetpa::testing
