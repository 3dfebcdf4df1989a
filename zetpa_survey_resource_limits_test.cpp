// zetpa-survey short of threads and memory (ulimit -v): it falls back to the threads it
// can get, down to its main one, with the same output; only when even that fails is the
// output lost, said on standard error with status 3. Never an abort.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/run_survey.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZETPA_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZETPA_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace zetpa::testing {
namespace {

// zetpa-survey with `args` under an address-space limit of `kib` KiB, set by the shell
// just before it becomes the survey.
process_result run_survey_limited(long kib, const std::vector<std::string>& args,
                                  const scratch_dir& dir) {
    std::vector<std::string> sh = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$@\"",
                                   "sh", ZETPA_SURVEY_BINARY};
    sh.insert(sh.end(), args.begin(), args.end());
    return finish_zetpa(spawn_program("/bin/sh", sh, dir), dir);
}

TEST(SurveyResources, ShortOfThreadsOrMemoryItFallsBackOrSaysSo) {
#ifdef ZETPA_UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here leaves";
#endif
    scratch_dir dir;
    const std::vector<std::string> survey = {"--seeds", "0-999", "--spins", "20000"};
    process_result reference = run_survey(survey, dir);
    ASSERT_EQ(reference.status, 0);

    struct case_ {
        long kib;
        std::vector<std::string> extra;
    };
    // From room for a thread per core (and the summary's eight) down to room for few or
    // none beside the main one; a request for far more threads than the limit allows (and
    // than there is work for), with either method; the shared path, which takes some
    // 170 MiB, with room for it and without (the runs are then made whole).
    const case_ cases[] = {{1'000'000, {}},
                           {300'000, {}},
                           {100'000, {}},
                           {42'000, {}},
                           {2'000'000, {"--threads", "100000"}},
                           {300'000, {"--threads", "100000"}},
                           {2'000'000, {"--threads", "100000", "--method", "path"}},
                           {2'000'000, {"--method", "path"}},
                           {300'000, {"--method", "path"}},
                           {150'000, {"--method", "path"}},
                           {60'000, {"--method", "path"}}};
    for (const case_& c : cases) {
        std::vector<std::string> args = survey;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(std::to_string(c.kib) + " KiB, " + std::to_string(c.extra.size()) + " more");
        process_result r = run_survey_limited(c.kib, args, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == reference.out) << "a summary other than the unlimited one";
        EXPECT_EQ(r.err, "");
    }

    // Lower and lower limits: the first that the survey cannot live with is lost output,
    // status 3 and one line, not an abort. Some 50 KiB below it lies a band where the C++
    // runtime itself has no room left to throw, and below that the program cannot even
    // be loaded: the last step down to the first failure is therefore taken in steps of
    // 50 KiB, so that it cannot jump over the band of status 3 (some 100 KiB wide) into
    // the runtime's, wherever a change of the program's size puts the bands.
    process_result r;
    long kib = 30'000;
    for (long step : {500l, 50l}) {
        if (step == 50) kib += 500;  // back to the last limit that did not fail
        for (; kib > 0; kib -= step) {
            r = run_survey_limited(kib, survey, dir);
            if (r.status != 0) break;
            EXPECT_TRUE(r.out == reference.out) << kib << " KiB: another summary";
        }
    }
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zetpa-survey: out of memory\n");
}

}  // namespace
}  // namespace zetpa::testing
