#pragma once

// The two languages that zetpa-survey speaks: English, and Japanese where the locale
// asks for it, in the same words as the page's.

#include <string_view>

namespace zetpa {

enum class language { english, japanese };

/// The language of a locale's name as GNU tools read it: Japanese for "ja", "ja_JP",
/// "ja_JP.UTF-8" and the like, English for any other (and for none), and for a Japanese
/// one of a code set other than UTF-8 ("ja_JP.eucJP"), which the texts are not in.
/// `languages` is LANGUAGE's list ("ja:en"), which takes the locale's language's place
/// where the locale is not C: its first of the two languages decides (English where it
/// names neither), Japanese again only in a locale whose texts are UTF-8.
language language_of_locale(std::string_view locale, std::string_view languages = {});

/// `english` or `japanese`, as `lang` asks.
inline const char* in(language lang, const char* english, const char* japanese) {
    return lang == language::japanese ? japanese : english;
}

}  // namespace zetpa
