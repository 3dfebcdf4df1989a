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

// Whether a name (a locale's, or an entry of LANGUAGE) is of language `code`: the code,
// then the name's end or its territory, code set or modifier.
bool names_language(std::string_view name, std::string_view code) {
    return name.starts_with(code) && (name.size() == code.size() || name[code.size()] == '_' ||
                                      name[code.size()] == '.' || name[code.size()] == '@');
}

// The code set of a locale's name, empty where it names none.
std::string_view code_set_of(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    return locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
}

}  // namespace

language language_of_locale(std::string_view locale, std::string_view languages) {
    // The texts are UTF-8 only: in a locale of another code set (ja_JP.eucJP, ja_JP.SJIS)
    // the terminal would show their Japanese as garbage, and English reads right in any.
    const std::string_view code_set = code_set_of(locale);
    const bool japanese_reads = code_set.empty() ? names_language(locale, "ja") : is_utf8(code_set);
    const language japanese = japanese_reads ? language::japanese : language::english;
    // GNU gettext reads LANGUAGE's list in place of the locale's own language, but not in
    // the C locale (nor where no locale is set, which is C): the list's first language
    // that the program speaks decides, and a list of none of them leaves the English texts.
    const bool c_locale =
        locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
    if (c_locale || languages.empty())
        return names_language(locale, "ja") ? japanese : language::english;
    for (;;) {
        const std::size_t colon = languages.find(':');
        const std::string_view entry = languages.substr(0, colon);
        if (names_language(entry, "ja")) return japanese;
        if (names_language(entry, "en") || colon == std::string_view::npos)
            return language::english;
        languages = languages.substr(colon + 1);
    }
}

}  // namespace zetpa
