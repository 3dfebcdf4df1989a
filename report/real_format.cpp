#include "report/real_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zetpa {
namespace {

// A double's exact value as decimal digits: value = digits × 10^exponent.
struct decimal {
    std::string digits;  // no leading zeros; "0" for zero
    int exponent = 0;
};

// Just enough of an unsigned big integer to hold m × 2^e or m × 5^k for any double
// (53 + 2494 bits at most) and read its decimal digits.
class big_unsigned {
public:
    explicit big_unsigned(std::uint64_t v) {
        limbs_[0] = static_cast<std::uint32_t>(v);
        limbs_[1] = static_cast<std::uint32_t>(v >> 32);
        size_ = limbs_[1] ? 2 : 1;
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            std::uint64_t p = std::uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry) limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }

    // Divides in place and returns the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        for (std::size_t i = size_; i-- > 0;) {
            std::uint64_t cur = (rest << 32) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(cur / divisor);
            rest = cur % divisor;
        }
        while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
        return static_cast<std::uint32_t>(rest);
    }

    bool is_zero() const { return size_ == 1 && limbs_[0] == 0; }

    // The digits go into a buffer on the stack and then into the string at once: a double
    // of a report line has some fifty, and in the page's module each append to a string
    // is a call made through JavaScript (the string's destructor has to follow it, should
    // it throw), some sixty of them a line.
    std::string to_decimal() {
        std::array<char, most_digits> reversed;
        std::size_t n = 0;
        do {
            std::uint32_t chunk = divide(1000000000);
            assert(n + 9 <= reversed.size());
            for (int i = 0; i < 9; ++i) {
                reversed[n++] = static_cast<char>('0' + chunk % 10);
                chunk /= 10;
            }
        } while (!is_zero());
        while (n > 1 && reversed[n - 1] == '0') --n;
        std::string digits(n, '0');
        std::reverse_copy(reversed.begin(), reversed.begin() + static_cast<std::ptrdiff_t>(n),
                          digits.begin());
        return digits;
    }

private:
    static constexpr std::size_t limb_count = 84;
    // Each chunk but the last divides the number by 10^9 > 2^29, so a number below
    // 2^(32 * limb_count) has at most 32 * limb_count / 29 + 1 chunks of nine digits.
    static constexpr std::size_t most_digits = 9 * (32 * limb_count / 29 + 1);

    std::array<std::uint32_t, limb_count> limbs_{};
    std::size_t size_;
};

decimal exact_decimal(double value) {
    // memcpy rather than std::bit_cast: the WebAssembly build's library has no bit_cast.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0) mantissa |= std::uint64_t{1} << 52;
    if (mantissa == 0) return {"0", 0};
    int twos = std::countr_zero(mantissa);
    mantissa >>= twos;
    exponent += twos;

    big_unsigned n(mantissa);
    if (exponent >= 0) {
        for (int e = exponent; e > 0; e -= 31) n.multiply(std::uint32_t{1} << std::min(e, 31));
        return {n.to_decimal(), 0};
    }
    // m / 2^k = m × 5^k / 10^k
    for (int k = -exponent; k > 0; k -= 13) {
        std::uint32_t power = 1;
        for (int i = 0; i < std::min(k, 13); ++i) power *= 5;
        n.multiply(power);
    }
    return {n.to_decimal(), exponent};
}

// Adds one in the last place, carrying through nines; may grow by a digit.
void increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Cuts `count` digits off the right; rounds up when the first digit cut is 5 or more.
void cut_rounding_half_up(decimal& d, std::size_t count) {
    if (count == 0) return;
    bool up = count <= d.digits.size() && d.digits[d.digits.size() - count] >= '5';
    d.digits.resize(count < d.digits.size() ? d.digits.size() - count : 0);
    d.exponent += static_cast<int>(count);
    if (up) increment(d.digits);
    if (d.digits.empty()) d.digits = "0";
}

}  // namespace

void append_real(std::string& out, double value, int width, int decimals) {
    assert(std::isfinite(value));
    value = std::fabs(value);  // no negative value reaches a print; -0 prints as 0
    decimal d = exact_decimal(value);

    constexpr std::size_t significant = 16;
    if (d.digits.size() > significant) cut_rounding_half_up(d, d.digits.size() - significant);
    if (d.exponent < -decimals)
        cut_rounding_half_up(d, static_cast<std::size_t>(-decimals - d.exponent));
    // Now value × 10^decimals is an integer: digits followed by zeros.
    std::string scaled =
        d.digits == "0"
            ? "0"
            : d.digits + std::string(static_cast<std::size_t>(d.exponent + decimals), '0');

    auto places = static_cast<std::size_t>(decimals);
    if (scaled.size() <= places) scaled.insert(0, places + 1 - scaled.size(), '0');
    std::size_t integer_digits = scaled.size() - places;

    std::size_t length = scaled.size() + (places > 0 ? 1 : 0);
    if (width > 0 && length < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(scaled, 0, integer_digits);
    if (places > 0) {
        out += '.';
        out.append(scaled, integer_digits, places);
    }
}

std::string format_real(double value, int width, int decimals) {
    std::string out;
    append_real(out, value, width, decimals);
    return out;
}

}  // namespace zetpa
