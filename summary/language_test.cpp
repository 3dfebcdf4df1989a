#include "summary/language.h"

#include <gtest/gtest.h>

namespace zetpa {
namespace {

TEST(Language, OfTheLocaleAndItsLanguageList) {
    const struct {
        const char* locale;
        const char* languages;
        language expected;
    } cases[] = {
        // The locale alone: ja in UTF-8 (or with no code set named) is Japanese.
        {"ja_JP.UTF-8", "", language::japanese},
        {"ja_JP", "", language::japanese},
        {"ja", "", language::japanese},
        {"ja_JP.eucJP", "", language::english},
        {"jam", "", language::english},
        {"en_US.UTF-8", "", language::english},
        {"", "", language::english},
        // LANGUAGE's first language that the program speaks decides, in place of the
        // locale's, Japanese in a locale whose texts can be UTF-8 Japanese.
        {"en_US.UTF-8", "ja", language::japanese},
        {"en_US.UTF-8", "de:ja_JP:en", language::japanese},
        {"ja_JP.UTF-8", "en", language::english},
        {"ja_JP.UTF-8", "de", language::english},  // as gettext, left with no catalog
        {"en_US", "ja", language::english},        // ISO-8859-1: no room for Japanese
        {"ja_JP.eucJP", "ja", language::english},  // nor in EUC-JP
        // Not in the C locale, nor where no locale is set.
        {"C", "ja", language::english},
        {"C.UTF-8", "ja", language::english},
        {"POSIX", "ja", language::english},
        {"", "ja", language::english},
    };
    for (const auto& c : cases)
        EXPECT_EQ(language_of_locale(c.locale, c.languages), c.expected)
            << c.locale << " LANGUAGE=" << c.languages;
}

}  // namespace
}  // namespace zetpa
