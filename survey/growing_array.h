#pragma once

// An array that grows at its end, for records too large to be set to zero first (as a
// vector would when it grows) or copied more often than it takes: room for all of them
// is asked for once where their number is known nearly enough, and only a wrong guess
// copies them.

#include <algorithm>
#include <cstddef>
#include <memory>

namespace zetpa {

template <class T>
class growing_array {
public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }

    /// Room for `count` in all without copying again.
    void reserve(std::size_t count) {
        if (count <= capacity_) return;
        std::unique_ptr<T[]> more(new T[count]);
        std::copy(items_.get(), items_.get() + size_, more.get());
        items_ = std::move(more);
        capacity_ = count;
    }
    void append(const T* from, std::size_t count) { std::copy(from, from + count, extend(count)); }
    /// `count` more items, to be set through the pointer to the first of them.
    T* extend(std::size_t count) {
        if (size_ + count > capacity_) reserve(std::max(size_ + count, capacity_ + capacity_ / 4));
        size_ += count;
        return items_.get() + size_ - count;
    }

    /// The items, the array left empty.
    std::unique_ptr<T[]> release() {
        size_ = capacity_ = 0;
        return std::move(items_);
    }

private:
    std::unique_ptr<T[]> items_;
    std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace zetpa
