#include "summary/language.h"

namespace zetpa {

language language_of_locale(std::string_view locale) {
    // ja, then the end of the name or its territory, code set or modifier.
    bool japanese = locale.starts_with("ja") && (locale.size() == 2 || locale[2] == '_' ||
                                                 locale[2] == '.' || locale[2] == '@');
    return japanese ? language::japanese : language::english;
}

}  // namespace zetpa
