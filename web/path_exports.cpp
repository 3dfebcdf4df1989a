// The shared path on the page: where zetpa-survey would walk it, the page's survey does
// too. The page's workers share no memory (a page that any static host serves has no
// SharedArrayBuffer), so each walks stretches of the path into bytes of its own
// (shared_path::take_stretch_bytes), which the page hands to one worker; that one joins
// them into the path and makes every seed's row from it.

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/task_pool.h"
#include "survey/shared_path.h"
#include "survey/survey_run.h"
#include "web/rows_made.h"

using namespace zetpa;

namespace {

// This worker's path: the one whose stretches it walks, or the one it joins.
std::unique_ptr<shared_path> path;
bool path_closed = false;
std::vector<std::uint8_t> walked;  // the bytes of the stretch walked last
std::vector<std::uint8_t> starts;  // the seeds' starts made last
std::vector<seed_row> unended;     // the rows made last without their ends
std::vector<shared_path::row_end> ends;
std::string plan;

shared_path& this_path() {
    if (!path) path = std::make_unique<shared_path>();
    return *path;
}

// What a row costs once the path is joined, in spins: the run's start, up to where it
// meets the path, and the look-ups (as zetpa-survey's progress counts it).
constexpr double spins_per_row_from_path = 10000;

}  // namespace

extern "C" {

/// How long a survey of `seeds` seeds at the limits takes on `workers` workers, in spins
/// made one after another by its busiest worker, as JSON: {"shared_path":true|false,
/// "spins":N}. The method is zetpa-survey's (method_for) on as many threads: every run
/// made whole, with the runs handed out `seeds_per_job` at a time; or the shared path,
/// whose stretches the workers walk and whose rows one worker makes.
EMSCRIPTEN_KEEPALIVE const char* zetpa_survey_plan(std::int32_t spin_limit,
                                                   std::int32_t jackpot_limit, std::int32_t seeds,
                                                   int workers, std::int32_t seeds_per_job) {
    const run_limits limits{spin_limit, jackpot_limit};
    workers = workers < 1 ? 1 : workers;
    double spins;
    const bool shared = method_for(limits, seeds, workers) == survey_method::shared_path;
    if (shared) {
        spins = spins_per_lap / workers + seeds * spins_per_row_from_path;
    } else {
        const std::int32_t jobs = (seeds + seeds_per_job - 1) / seeds_per_job;
        spins = static_cast<double>((jobs + workers - 1) / workers) * seeds_per_job *
                expected_spins(limits);
    }
    plan = std::string("{\"shared_path\":") + (shared ? "true" : "false") +
           ",\"spins\":" + std::to_string(spins) + "}";
    return plan.c_str();
}

/// The stretches of the path.
EMSCRIPTEN_KEEPALIVE int zetpa_path_stretches() { return this_path().stretches(); }

/// Walks stretch `i` of the path and gives its bytes (zetpa_walked_size of them), valid
/// until the next call; the worker keeps nothing of the stretch.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zetpa_walk_stretch(int i) {
    shared_path& p = this_path();
    if (i < 0 || i >= p.stretches()) return nullptr;
    walked.clear();
    walked.shrink_to_fit();
    p.walk_stretch(i);
    walked = p.take_stretch_bytes(i);
    return walked.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t zetpa_walked_size() { return walked.size(); }

/// Puts in stretch `i`'s walk from the `size` bytes at `bytes`, as another worker's
/// zetpa_walk_stretch gave them; false for bytes that are no such walk.
EMSCRIPTEN_KEEPALIVE bool zetpa_path_put(int i, const std::uint8_t* bytes, std::size_t size) {
    shared_path& p = this_path();
    if (!p.put_stretch_bytes(i, std::span<const std::uint8_t>(bytes, size))) return false;
    // Joined while the other workers walk on, so that little is left once they are done.
    p.join_so_far();
    return true;
}

/// Once every stretch is put in: joins them into the path; false when the path does not
/// close (the rows are then made whole, as zetpa-survey makes them).
EMSCRIPTEN_KEEPALIVE bool zetpa_path_close() {
    task_pool on_this_thread(0);  // the module has no threads: the tasks run here
    path_closed = this_path().close(on_this_thread);
    return path_closed;
}

/// The starts of the runs of `count` seeds from `first_seed` on, up to where they may meet
/// the path, as bytes (zetpa_starts_size of them, valid until the next call), for
/// zetpa_path_rows in the worker that holds the path: any worker makes them, with no path.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zetpa_path_starts(std::int32_t spin_limit,
                                                           std::int32_t jackpot_limit,
                                                           std::int32_t first_seed,
                                                           std::int32_t count) {
    starts = shared_path::seed_starts({spin_limit, jackpot_limit}, first_seed, count);
    return starts.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t zetpa_starts_size() { return starts.size(); }

/// As zetpa_survey_rows, the rows read off the joined path, from the seeds' starts in the
/// `size` bytes at `seed_starts` that zetpa_path_starts gave (none: the starts made here);
/// none before the path is closed.
EMSCRIPTEN_KEEPALIVE void zetpa_path_rows(std::int32_t spin_limit, std::int32_t jackpot_limit,
                                          std::int32_t first_seed, std::int32_t count,
                                          const std::uint8_t* seed_starts, std::size_t size) {
    std::vector<seed_row> made;
    if (path_closed) {
        const run_limits limits{spin_limit, jackpot_limit};
        if (seed_starts) {
            made = path->rows_from_starts(limits, first_seed, count,
                                          std::span<const std::uint8_t>(seed_starts, size));
        } else {
            for (std::int32_t seed = first_seed; seed < first_seed + count; ++seed)
                made.push_back(path->row(limits, seed));
        }
    }
    rows_made(made);
}

/// As zetpa_path_rows from the seeds' starts, the rows' ends left to walk: the rows
/// (zetpa_unended_rows, zetpa_unended_size bytes), their draws 0 where their ends
/// (zetpa_row_ends, as many as the rows) are left, for zetpa_path_end_rows in any worker.
EMSCRIPTEN_KEEPALIVE void zetpa_path_rows_unended(std::int32_t spin_limit,
                                                  std::int32_t jackpot_limit,
                                                  std::int32_t first_seed, std::int32_t count,
                                                  const std::uint8_t* seed_starts,
                                                  std::size_t size) {
    unended.clear();
    ends.clear();
    if (path_closed)
        unended = path->rows_from_starts({spin_limit, jackpot_limit}, first_seed, count,
                                         std::span<const std::uint8_t>(seed_starts, size), &ends);
}

EMSCRIPTEN_KEEPALIVE const void* zetpa_unended_rows() { return unended.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t zetpa_unended_size() { return unended.size() * sizeof(seed_row); }
EMSCRIPTEN_KEEPALIVE const void* zetpa_row_ends() { return ends.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t zetpa_row_ends_size() {
    return ends.size() * sizeof(shared_path::row_end);
}

/// The rows in the `size` bytes at `rows` with their ends in the `ends_size` bytes at
/// `row_ends` walked, as zetpa_path_rows_unended gave them in another instance, made as
/// zetpa_survey_rows makes its rows; false for bytes that are no such rows.
EMSCRIPTEN_KEEPALIVE bool zetpa_path_end_rows(const std::uint8_t* rows, std::size_t size,
                                              const std::uint8_t* row_ends, std::size_t ends_size) {
    if (size % sizeof(seed_row) != 0 ||
        ends_size != size / sizeof(seed_row) * sizeof(shared_path::row_end))
        return false;
    std::vector<seed_row> made(size / sizeof(seed_row));
    std::vector<shared_path::row_end> walks(made.size());
    if (size > 0) {
        std::memcpy(made.data(), rows, size);
        std::memcpy(walks.data(), row_ends, walks.size() * sizeof(shared_path::row_end));
    }
    shared_path::end_rows(made, walks);
    rows_made(made);
    return true;
}

}  // extern "C"
