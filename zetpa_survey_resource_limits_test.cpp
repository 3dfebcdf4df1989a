// zetpa-survey short of threads and memory (ulimit -v): it falls back to the threads it
// can get, down to its main one, and from the shared path to runs made whole only when
// the path does not fit, with the same output and a line on standard error for each
// fallback; only when even that fails is the output lost, said on standard error with
// status 3. Never an abort.

#include <gtest/gtest.h>

#include <algorithm>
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

// `err` without a line on threads short of those chosen for every core: a machine with
// more cores than a limit leaves stacks for says so.
std::string without_short_threads(const std::string& err) {
    const std::string start = "zetpa-survey: only ",
                      end = " threads chosen could be had: the runs share them\n";
    if (err.rfind(start, 0) != 0) return err;
    const std::size_t at = err.find(end);
    return at == std::string::npos ? err : err.substr(at + end.size());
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
        std::string err;  // besides a line on threads short of the chosen, with none asked for
    };
    const std::string made_whole =
        "zetpa-survey: no memory for the shared path: every run is made whole instead\n";
    // From room for a thread per core (and the theory and the summary's parts) down to room
    // for few beside the main one; a request for far more threads than the limit allows
    // (their stacks may take a quarter of it: 39 at 40000 KiB) and than there is work for
    // (63 chunks of seeds and the theory's 5 parts), with either method; the shared path,
    // which takes some 170 MiB, with room for it and without (the runs are then made
    // whole, and it says so).
    const case_ cases[] = {
        {1'000'000, {}, ""},
        {300'000, {}, ""},
        {100'000, {}, ""},
        {40'000, {}, ""},
        {2'000'000, {"--threads", "100000"}, ""},
        {300'000, {"--threads", "100000"}, ""},
        {40'000,
         {"--threads", "100000"},
         "zetpa-survey: only 39 of the 68 threads chosen could be had: the runs share them\n"},
        {2'000'000, {"--threads", "100000", "--method", "path"}, ""},
        {2'000'000, {"--method", "path"}, ""},
        {300'000, {"--method", "path"}, ""},
        {150'000, {"--method", "path"}, made_whole},
        {60'000, {"--method", "path"}, made_whole}};
    for (const case_& c : cases) {
        std::vector<std::string> args = survey;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(std::to_string(c.kib) + " KiB, " + std::to_string(c.extra.size()) + " more");
        process_result r = run_survey_limited(c.kib, args, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == reference.out) << "a summary other than the unlimited one";
        const bool threads_given =
            std::find(c.extra.begin(), c.extra.end(), "--threads") != c.extra.end();
        EXPECT_EQ(threads_given ? r.err : without_short_threads(r.err), c.err);
    }

    // A survey whose path fits stays on it: a limit of some 1 GB is ample for its records
    // once the threads share one heap (each of glibc's own would take 64 MiB of it).
    {
        const std::vector<std::string> long_runs = {"--seeds",  "0-999",    "--spins",
                                                    "10000000", "--method", "path"};
        process_result unlimited = run_survey(long_runs, dir);
        process_result r = run_survey_limited(1'000'000, long_runs, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == unlimited.out) << "a summary other than the unlimited one";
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
    EXPECT_EQ(without_short_threads(r.err), "zetpa-survey: out of memory\n");
}

TEST(SurveyResources, TheFallbackLinesAreInTheLocalesLanguage) {
#ifdef ZETPA_UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here leaves";
#endif
    scratch_dir dir;
    const std::vector<std::string> survey = {"--seeds", "0-999", "--spins", "20000"};
    auto in_japanese = [&](long kib, std::vector<std::string> extra) {
        std::vector<std::string> args = survey;
        args.insert(args.end(), extra.begin(), extra.end());
        set_survey_locale("ja_JP.UTF-8");
        process_result r = run_survey_limited(kib, args, dir);
        set_survey_locale("C");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.err;
    };
    EXPECT_EQ(in_japanese(60'000, {"--method", "path"}),
              "zetpa-survey: 晩が共有する道筋のためのメモリが足りません: 代わりに晩を 1 "
              "つずつ打ちます\n");
    EXPECT_EQ(in_japanese(40'000, {"--threads", "100000"}),
              "zetpa-survey: 選んだ 68 スレッドのうち 39 スレッドしか使えません: "
              "晩はそれを分け合います\n");
}

}  // namespace
}  // namespace zetpa::testing
