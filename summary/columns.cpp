#include "summary/columns.h"

#include <cstdint>
#include <vector>

namespace zetpa {
namespace {

// One character of UTF-8 text: its code point and its bytes.
struct character {
    char32_t code;
    std::string_view bytes;
};

character next_character(std::string_view text) {
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size()) length = text.size();
    char32_t code = length == 1 ? lead : static_cast<char32_t>(lead & (0x7Fu >> length));
    for (std::size_t i = 1; i < length; ++i)
        code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    return {code, text.substr(0, length)};
}

// East Asian wide and full-width characters: those a terminal gives two columns.
bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Full-width marks that close a phrase: a line never begins with one.
bool closes(char32_t c) {
    return c == U'、' || c == U'。' || c == U'，' || c == U'．' || c == U'）' || c == U'」' ||
           c == U'：' || c == U'ー';
}

// Full-width marks that open a phrase: a line never ends with one.
bool opens(char32_t c) { return c == U'（' || c == U'「'; }

constexpr char32_t no_break_space = 0xA0;

// A piece of the text that no line break cuts, and whether a blank came before it.
struct piece {
    std::string text;
    bool after_blank = false;
};

std::vector<piece> pieces_of(std::string_view text) {
    std::vector<piece> pieces;
    bool blank = false;
    char32_t last = 0;  // the last character of the last piece; 0 after a blank
    while (!text.empty()) {
        character c = next_character(text);
        text.remove_prefix(c.bytes.size());
        if (c.code == U' ') {
            blank = true;
            last = 0;
            continue;
        }
        // A break may come between two wide characters, unless a mark forbids it.
        bool breaks = pieces.empty() || blank ||
                      (is_wide(c.code) && is_wide(last) && !closes(c.code) && !opens(last));
        if (breaks) pieces.push_back({"", blank});
        // A no-break space joins two words: a blank that no line break takes.
        pieces.back().text += c.code == no_break_space ? std::string_view(" ") : c.bytes;
        blank = false;
        last = c.code;
    }
    return pieces;
}

}  // namespace

std::size_t columns_of(std::string_view text) {
    std::size_t columns = 0;
    while (!text.empty()) {
        character c = next_character(text);
        text.remove_prefix(c.bytes.size());
        columns += is_wide(c.code) ? 2u : 1u;
    }
    return columns;
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::size_t columns = columns_of(text);
    return std::string(text) + std::string(columns < width ? width - columns : 0, ' ');
}

std::string pad_left(std::string_view text, std::size_t width) {
    std::size_t columns = columns_of(text);
    return std::string(columns < width ? width - columns : 0, ' ') + std::string(text);
}

std::string wrap(std::string_view text, std::size_t width, std::string_view indent) {
    std::string out, line;
    std::size_t used = 0;
    for (const piece& p : pieces_of(text)) {
        std::size_t gap = line.empty() || !p.after_blank ? 0 : 1;
        std::size_t columns = columns_of(p.text);
        if (!line.empty() && used + gap + columns > width) {
            out += line + '\n';
            line = std::string(indent);
            used = columns_of(indent);
            gap = 0;
        }
        line += std::string(gap, ' ') + p.text;
        used += gap + columns;
    }
    if (!line.empty()) out += line + '\n';
    return out;
}

}  // namespace zetpa
