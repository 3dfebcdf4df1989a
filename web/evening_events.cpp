// The page's picture of an evening, kept as the run goes. The run calls a sink in the
// report's place, on the jackpots where the report wants its calls; the sink passes each
// call on and keeps beside it, in one buffer of numbers, what the page draws: the latest
// dry spells with their jackpots' classes, the jackpots so far against the spins, and at
// the end the totals and the chain histogram. The page's run worker copies the buffer
// between two slices of the run, so the page makes no call out of the module per jackpot;
// nothing of it reaches zetpa's output.
//
// Where the report is called on every jackpot (the list and the table), the sink reads
// each jackpot as it comes. The brief layout is called on every 1000th only, and a call
// on every jackpot would cost the run a third of its speed here, so there the sink keeps
// the generator's state at jackpots after which the machine is in normal mode, where a
// fresh run from that state is the rest of this one, draw for draw; now and then (and at
// the end) it replays the last stretch from such a place with simulate_run itself, with a
// copy of the generator, to read its jackpots one by one.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/run_watch.h"
#include "sim/random_source.h"
#include "sim/stop_request.h"

namespace zetpa {
namespace {

/// What the page reads, doubles only so that one Float64Array reads it whole (counts stay
/// exact to 2^53). wasm.js reads the fields by their places: the header's `evening_fields`
/// numbers, then the arrays in this order.
struct evening_buffer {
    static constexpr std::size_t bars = 256;     // the latest dry spells kept
    static constexpr std::size_t points = 1024;  // the most points of jackpots so far kept

    double state = 0;  // 0 before the run, 1 during it, 2 after its last spin
    double spin_limit = 0;
    double jackpot_limit = 0;
    double spins = 0;            // at the latest jackpot read, and at the end the run's own
    double jackpots = 0;         // likewise
    double kakuhen_entries = 0;  // these four at the end only
    double chains = 0;
    double chain_total = 0;
    double longest_chain = 0;
    double bars_made = 0;  // jackpots read: jackpot k's bar (from 0) is in slot k % bars
    double points_made = 0;
    double histogram_at = 0;  // at the end, the address of the chain histogram's cells
    double histogram_cells = 0;
    std::array<double, 3> reserved = {};
    std::array<double, bars> dry = {};
    std::array<double, bars> kind = {};           // the jackpot_class of each bar's jackpot
    std::array<double, points> point_spins = {};  // the jackpots so far at these spins
    std::array<double, points> point_jackpots = {};
};
constexpr std::size_t evening_fields = 16;
static_assert(offsetof(evening_buffer, dry) == evening_fields * sizeof(double));

evening_buffer buffer;
std::vector<double> histogram;

double number(std::int64_t v) { return static_cast<double>(v); }

/// Fills the buffer, a jackpot at a time.
class evening_record {
public:
    void start(const run_limits& limits) {
        buffer = evening_buffer{};
        buffer.spin_limit = limits.spin_limit;
        buffer.jackpot_limit = limits.jackpot_limit;
        buffer.state = 1;
        spacing_ = 1;
        next_point_ = 1;
    }

    /// Jackpot number `jackpots` (from 1) at spin `spins`, after a dry spell of `dry`.
    void bar(std::int64_t spins, std::int64_t jackpots, std::int64_t dry, jackpot_class kind) {
        const auto slot = static_cast<std::size_t>((jackpots - 1) % evening_buffer::bars);
        buffer.dry[slot] = number(dry);
        buffer.kind[slot] = static_cast<double>(kind);
        buffer.bars_made = number(jackpots);
        point(spins, jackpots);
    }

    /// The jackpots so far at `spins`, kept when the spins have passed the next point's.
    void point(std::int64_t spins, std::int64_t jackpots) {
        buffer.spins = number(spins);
        buffer.jackpots = number(jackpots);
        if (spins < next_point_) return;
        auto made = static_cast<std::size_t>(buffer.points_made);
        buffer.point_spins[made] = number(spins);
        buffer.point_jackpots[made] = number(jackpots);
        ++made;
        // A full list keeps every second point and spaces the next ones as far apart as the
        // kept ones lie on average, so that a run however long is held in at most `points`
        // points spread over its whole length. (Points come at jackpots, further apart than
        // the spacing asks; the brief layout's every 1000 jackpots, much further.)
        if (made == evening_buffer::points) {
            for (std::size_t i = 0; i < made / 2; ++i) {
                buffer.point_spins[i] = buffer.point_spins[2 * i + 1];
                buffer.point_jackpots[i] = buffer.point_jackpots[2 * i + 1];
            }
            made /= 2;
            const double span = buffer.point_spins[made - 1] - buffer.point_spins[0];
            spacing_ = std::max(2 * spacing_,
                                static_cast<std::int64_t>(span / static_cast<double>(made - 1)));
        }
        buffer.points_made = number(static_cast<std::int64_t>(made));
        next_point_ = spins + spacing_;
    }

    void finish(const run_totals& totals) {
        next_point_ = std::min(next_point_, totals.spins);
        point(totals.spins, totals.jackpots);
        buffer.kakuhen_entries = number(totals.kakuhen_entries);
        buffer.chains = number(totals.chains);
        buffer.chain_total = number(totals.chain_total);
        buffer.longest_chain = number(totals.longest_chain);
        histogram.assign(totals.chain_histogram.begin(), totals.chain_histogram.end());
        buffer.histogram_at = number(reinterpret_cast<std::intptr_t>(histogram.data()));
        buffer.histogram_cells = number(static_cast<std::int64_t>(histogram.size()));
        buffer.state = 2;
    }

private:
    std::int64_t spacing_ = 1;
    std::int64_t next_point_ = 1;
};

evening_record record;

/// A place from which a fresh run is the rest of the evening: the generator's state after
/// a jackpot that left the machine in normal mode, with the spins and jackpots so far.
struct resume_point {
    std::uint32_t state = 0;
    std::int64_t spins = 0;
    std::int64_t jackpots = 0;
};

bool in_normal_mode(const run_totals& t) {
    return t.kakuhen_left == 0 && t.jackpot_threshold == normal_threshold;
}

/// A replayed stretch's jackpots, read into the record at the evening's own counts.
class replay_events final : public run_events {
public:
    explicit replay_events(const resume_point& from) : from_(from) {}
    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override {
        record.bar(from_.spins + t.spins, from_.jackpots + t.jackpots, t.dry_spins,
                   t.jackpot_marker);
    }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals&) override {}

private:
    resume_point from_;
};

/// The run's jackpots from `from` up to jackpot `jackpots`, read again into the record. A
/// stop requested meanwhile is the evening's, not the replay's: it is kept aside.
void replay(const resume_point& from, std::int64_t jackpots) {
    if (jackpots <= from.jackpots) return;
    random_source rng;
    rng.set_state(from.state);
    replay_events events(from);
    const bool stop = stop_requested();
    clear_stop_request();
    simulate_run({0, static_cast<std::int32_t>(jackpots - from.jackpots)}, rng, events);
    if (stop) request_stop();
}

/// The report's calls passed on, the evening's record kept beside them.
class evening_events final : public run_events {
public:
    evening_events(run_events& report, const run_limits& limits, const random_source& rng)
        : run_events(report.jackpots_per_call()), report_(report), rng_(rng) {
        record.start(limits);
        resumes_.fill({rng.state(), 0, 0});
    }

    void run_started(const run_totals& totals) override { report_.run_started(totals); }

    // Read before the report prints: the page copies the buffer when a print ends a slice.
    void jackpot_drawn(const run_totals& totals) override {
        if (jackpots_per_call() == 1)
            record.bar(totals.spins, totals.jackpots, totals.dry_spins, totals.jackpot_marker);
        else
            keep_resume_point(totals);
        report_.jackpot_drawn(totals);
    }

    void jackpot_settled(const run_totals& totals) override { report_.jackpot_settled(totals); }

    void run_finished(run_totals& totals) override {
        if (jackpots_per_call() > 1) replay_latest(totals.jackpots);
        report_.run_finished(totals);
        record.finish(totals);
    }

private:
    // How often, at most, the brief layout's latest jackpots are replayed for the page: as
    // often as the page draws them. The clock is read on every 16th call only.
    static constexpr double replay_ms = 100;
    static constexpr std::int64_t calls_per_look = 16;

    void keep_resume_point(const run_totals& totals) {
        record.point(totals.spins, totals.jackpots);
        if (in_normal_mode(totals)) {
            next_resume_ = (next_resume_ + 1) % resumes_.size();
            resumes_[next_resume_] = {rng_.state(), totals.spins, totals.jackpots};
        }
        if (++calls_ % calls_per_look != 0) return;
        const double now = emscripten_get_now();
        if (now - replayed_at_ < replay_ms) return;
        replay_latest(totals.jackpots);
        replayed_at_ = emscripten_get_now();
    }

    // From the latest place that leaves a whole row of bars to replay, or else the oldest.
    void replay_latest(std::int64_t jackpots) {
        const auto wanted = jackpots - static_cast<std::int64_t>(evening_buffer::bars);
        const resume_point* from = nullptr;
        for (const resume_point& r : resumes_)
            if (r.jackpots <= wanted && (!from || r.jackpots > from->jackpots)) from = &r;
        if (!from)
            for (const resume_point& r : resumes_)
                if (!from || r.jackpots < from->jackpots) from = &r;
        replay(*from, jackpots);
    }

    run_events& report_;
    const random_source& rng_;
    // The latest places to resume from, the run's start among them until it is overwritten.
    std::array<resume_point, 8> resumes_;
    std::size_t next_resume_ = 0;
    std::int64_t calls_ = 0;
    double replayed_at_ = 0;
};

}  // namespace

run_events& watch_run(run_events& report, const run_limits& limits, const random_source& rng) {
    static std::optional<evening_events> events;
    events.emplace(report, limits, rng);
    return *events;
}

}  // namespace zetpa

/// The address of the evening's buffer (evening_buffer above).
extern "C" EMSCRIPTEN_KEEPALIVE const double* zetpa_evening_buffer() {
    return &zetpa::buffer.state;
}
