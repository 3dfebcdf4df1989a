#pragma once

// Shift-JIS (code page 932) text literals. The sources keep their texts in UTF-8 so
// they stay readable; "..."_sj converts a literal at compile time into the bytes the
// program writes. A character missing from the table stops the build.

#include <array>
#include <cstddef>

namespace zetpa {

namespace sjis_detail {

struct mapping {
    char32_t code;
    unsigned char lead, trail;  // trail 0: a single-byte character
};

// Every non-ASCII character the program's texts use, sorted by code point.
// Written by tools/make_sjis_table.sh from iconv's CP932 table.
inline constexpr mapping table[] = {
#include "report/sjis_table.inc"
};

template <std::size_t N>
struct utf8_text {
    char bytes[N]{};
    consteval utf8_text(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

struct decoded {
    char32_t code;
    std::size_t length;
};

constexpr decoded decode(const char* s) {
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return {b, 1};
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t code = b & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return {code, length};
}

constexpr const mapping& lookup(char32_t code) {
    for (const mapping& m : table)
        if (m.code == code) return m;
    throw "character missing from report/sjis_table.inc: run tools/make_sjis_table.sh";
}

// Converted length, without the terminating NUL.
template <utf8_text S>
consteval std::size_t converted_size() {
    std::size_t size = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
        decoded d = decode(S.bytes + i);
        size += d.code < 0x80 || lookup(d.code).trail == 0 ? std::size_t{1} : std::size_t{2};
        i += d.length;
    }
    return size;
}

template <utf8_text S>
struct converted {
    static constexpr std::array<char, converted_size<S>() + 1> bytes = [] {
        std::array<char, converted_size<S>() + 1> out{};
        std::size_t o = 0;
        for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
            decoded d = decode(S.bytes + i);
            if (d.code < 0x80) {
                out[o++] = static_cast<char>(d.code);
            } else {
                const mapping& m = lookup(d.code);
                out[o++] = static_cast<char>(m.lead);
                if (m.trail) out[o++] = static_cast<char>(m.trail);
            }
            i += d.length;
        }
        return out;
    }();
};

}  // namespace sjis_detail

/// The Shift-JIS bytes of a UTF-8 literal, NUL-terminated, with static storage.
template <sjis_detail::utf8_text S>
consteval const char* operator""_sj() {
    return sjis_detail::converted<S>::bytes.data();
}

}  // namespace zetpa
