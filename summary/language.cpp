#include "summary/language.h"

#include <string>

namespace zetpa {
namespace {

// Whether a locale's code set, as its name gives it ("UTF-8", "utf8"), is UTF-8.
bool is_utf8(std::string_view code_set) {
    std::string letters;
    for (char c : code_set)
        if (c != '-') letters += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return letters == "utf8";
}

}  // namespace

language language_of_locale(std::string_view locale) {
    // ja, then the end of the name or its territory, code set or modifier.
    bool japanese = locale.starts_with("ja") && (locale.size() == 2 || locale[2] == '_' ||
                                                 locale[2] == '.' || locale[2] == '@');
    // The texts are UTF-8 only: in a locale of another code set (ja_JP.eucJP, ja_JP.SJIS)
    // the terminal would show their Japanese as garbage, and English reads right in any.
    if (std::size_t dot = locale.find('.'); japanese && dot != std::string_view::npos)
        japanese = is_utf8(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
    return japanese ? language::japanese : language::english;
}

}  // namespace zetpa
