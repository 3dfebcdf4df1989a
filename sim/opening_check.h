#pragma once

#include <cstdint>
#include <span>

#include "sim/run_totals.h"

namespace zetpa {

/// Whether a run begins with given dry spells: told of each jackpot as it is drawn, it
/// says whether the run's first jackpots came after exactly these.
class opening_check {
public:
    explicit opening_check(std::span<const std::int64_t> opening) : opening_(opening) {}

    /// At jackpot_drawn.
    void jackpot_drawn(const run_totals& t) {
        const auto index = static_cast<std::size_t>(t.jackpots - 1);
        if (index < opening_.size() && opening_[index] != t.dry_spins) mismatch_ = true;
    }
    /// Whether a jackpot so far came after another dry spell than the opening says.
    bool mismatch() const { return mismatch_; }
    /// Whether a run that made `jackpots` jackpots, those told of among them, began so.
    bool begins_as_asked(std::int64_t jackpots) const {
        return !mismatch_ && jackpots >= static_cast<std::int64_t>(opening_.size());
    }

private:
    std::span<const std::int64_t> opening_;
    bool mismatch_ = false;
};

}  // namespace zetpa
