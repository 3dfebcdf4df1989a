#pragma once

// Text laid out in a terminal's columns: UTF-8, in which a full-width character (kana,
// kanji, full-width punctuation) takes two columns and every other one.

#include <cstddef>
#include <string>
#include <string_view>

namespace zetpa {

/// The columns that `text` takes on a terminal.
std::size_t columns_of(std::string_view text);

/// `text` with blanks after it (`pad_right`) or before it (`pad_left`) up to `width`
/// columns; as it is when it is wider.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

/// `text` in lines of at most `width` columns, each with its line feed, broken at blanks
/// and between two full-width characters (never before a full-width comma or full stop);
/// the lines after the first begin with `indent`. A word wider than a line stands alone.
/// A no-break space (U+00A0) joins two words and is written as a blank.
std::string wrap(std::string_view text, std::size_t width, std::string_view indent = "");

}  // namespace zetpa
