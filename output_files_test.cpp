// Where the programs' outputs land when names and descriptors meet: a name that reaches a
// closed standard descriptor, and one file under two names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "survey/run_survey.h"
#include "test_support/capture.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

spawn_setup closing(int fd) {
    return [fd](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_addclose(&a, fd); };
}

TEST(OutputFiles, ANameThatReachesAClosedStandardDescriptorFailsToOpen) {
    // The descriptor that stands in for a closed one is no file that a name can open for
    // writing: the output would vanish behind status 0.
    const std::string log_error = expected_bytes("ログファイルがオープンできません.\n");
    struct case_ {
        bool survey;
        std::vector<std::string> args;
        int closed;
    };
    const case_ cases[] = {
        {false, {"-p", "-s1", "-w30", "/dev/stdout"}, 1},
        {false, {"-p", "-s1", "-w30", "/dev/stderr"}, 2},
        {false, {"-p", "-s1", "-w30", "/dev/fd/1"}, 1},
        {false, {"-p", "-s1", "-w30", "-T", "/dev/stdout"}, 1},
        {true, {"--seeds", "0-9", "--csv", "/dev/stdout"}, 1},
        {true, {"--seeds", "0-9", "--csv", "/dev/stderr"}, 2},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.args.back() + " with descriptor " + std::to_string(c.closed) + " closed");
        scratch_dir dir;
        std::vector<std::string> args = c.args;
        // zetpa reads a leading / as an option's: its log file is named from its folder.
        if (!c.survey)
            args.back() = std::filesystem::path(args.back())
                              .lexically_relative(std::filesystem::canonical(dir.path()))
                              .string();
        process_result r = c.survey ? run_survey(args, dir, closing(c.closed))
                                    : run_zetpa(args, dir, closing(c.closed));
        EXPECT_EQ(r.status, 2);
        if (c.closed == 2) continue;  // the message is lost with standard error
        if (c.survey)
            EXPECT_EQ(r.err.rfind("zetpa-survey: " + c.args.back() + ": ", 0), 0u) << r.err;
        else
            EXPECT_TRUE(r.err.ends_with(log_error)) << r.err;
    }
}

}  // namespace
}  // namespace zetpa::testing
