// A stretch's walk as bytes: the page walks the shared path's stretches in workers, which
// share no memory, and joins them in one worker. The bytes are the walk's records as
// they lie in memory, behind a head that names the stretch and the path's shape, so
// that bytes of another stretch, of another shape of path or cut short are refused rather
// than closed into a wrong path. Both ends are the same build of the module (the page
// loads its workers' modules from one list), so the records' layout is the same on both.

#include <cstring>
#include <new>

#include "survey/shared_path.h"

namespace zetpa {
namespace {

constexpr std::uint32_t stretch_magic = 0x7A657431;  // "zet1"

struct stretch_head {
    std::uint32_t magic;
    std::uint32_t stretch;
    std::uint32_t stretches;
    std::uint32_t spins_per_stretch;
    std::uint32_t unfit;
    std::uint32_t jackpots;  // of the dry spells and the marks
    std::uint32_t fresh_starts;
};

template <class T>
void append(std::vector<std::uint8_t>& out, const T* items, std::size_t count) {
    const std::size_t at = out.size();
    out.resize(at + count * sizeof(T));
    if (count > 0) std::memcpy(out.data() + at, items, count * sizeof(T));
}

// Reads `count` items from `at` on; false when the bytes end first.
template <class T>
bool take(std::span<const std::uint8_t> bytes, std::size_t& at, std::vector<T>& items,
          std::size_t count) {
    if (count > (bytes.size() - at) / sizeof(T)) return false;
    items.resize(count);
    std::memcpy(items.data(), bytes.data() + at, count * sizeof(T));
    at += count * sizeof(T);
    return true;
}

}  // namespace

std::vector<std::uint8_t> shared_path::take_stretch_bytes(int i) {
    walked_stretch w = std::move(walked_[static_cast<std::size_t>(i)]);
    walked_[static_cast<std::size_t>(i)] = walked_stretch();
    const stretch_head head{stretch_magic,
                            static_cast<std::uint32_t>(i),
                            static_cast<std::uint32_t>(stretches()),
                            static_cast<std::uint32_t>(spins_per_stretch_),
                            w.unfit ? 1u : 0u,
                            static_cast<std::uint32_t>(w.dry_spells.size()),
                            static_cast<std::uint32_t>(w.fresh_starts.size())};
    std::vector<std::uint8_t> out;
    out.reserve(sizeof head + w.dry_spells.size() * 3 +
                w.fresh_starts.size() * sizeof(fresh_start));
    append(out, &head, 1);
    append(out, w.dry_spells.data(), w.dry_spells.size());
    append(out, w.marks.data(), w.marks.size());
    append(out, w.fresh_starts.data(), w.fresh_starts.size());
    return out;
}

bool shared_path::put_stretch_bytes(int i, std::span<const std::uint8_t> bytes) {
    stretch_head head;
    if (i < 0 || i >= stretches() || bytes.size() < sizeof head) return false;
    std::memcpy(&head, bytes.data(), sizeof head);
    if (head.magic != stretch_magic || head.stretch != static_cast<std::uint32_t>(i) ||
        head.stretches != static_cast<std::uint32_t>(stretches()) ||
        head.spins_per_stretch != static_cast<std::uint32_t>(spins_per_stretch_) || head.unfit > 1)
        return false;
    walked_stretch w;
    w.unfit = head.unfit != 0;
    std::size_t at = sizeof head;
    try {
        if (!take(bytes, at, w.dry_spells, head.jackpots) ||
            !take(bytes, at, w.marks, head.jackpots) ||
            !take(bytes, at, w.fresh_starts, head.fresh_starts) || at != bytes.size())
            return false;
    } catch (const std::bad_alloc&) {
        // No room for the records: the path will not close, as after walk_stretch.
        w = walked_stretch();
        w.unfit = true;
    }
    for (const fresh_start& f : w.fresh_starts)
        if (f.jackpot >= w.dry_spells.size()) return false;
    w.in = true;
    walked_[static_cast<std::size_t>(i)] = std::move(w);
    spins_walked_.fetch_add(spins_per_stretch_, std::memory_order_relaxed);
    return true;
}

}  // namespace zetpa
