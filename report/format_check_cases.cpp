// Formats that must not build: each case, chosen by FORMAT_CASE, gives a format that does
// not fit its arguments, and the compiler must stop at it. The case "fits" must build, so
// that a failure of the others is the check's and nothing else's.

#include "report/format.h"
#include "report/sjis.h"

namespace zetpa {

[[maybe_unused]] std::string one_case() {
#define fits 0
#define real_for_d 1
#define integer_for_f 2
#define too_few_arguments 3
#define too_many_arguments 4
#define conversion_of_no_kind 5
#define lone_percent_at_the_end 6
#define precision_for_d 7
#define text_for_ld_in_shift_jis 8
#if FORMAT_CASE == fits
    return format("%s%5ld%%%7.2f|%02d"_sj, "a", 3L, 2.0, 7);
#elif FORMAT_CASE == real_for_d
    return format("%d", 1.5);
#elif FORMAT_CASE == integer_for_f
    return format("%5.2f", 3);
#elif FORMAT_CASE == too_few_arguments
    return format("%s %d", "a");
#elif FORMAT_CASE == too_many_arguments
    return format("%d", 1, 2);
#elif FORMAT_CASE == conversion_of_no_kind
    return format("%x", 1);
#elif FORMAT_CASE == lone_percent_at_the_end
    return format("%d%", 1);
#elif FORMAT_CASE == precision_for_d
    return format("%5.2d", 1);
#elif FORMAT_CASE == text_for_ld_in_shift_jis
    return format("試行%10ld回"_sj, "many");
#endif
}

}  // namespace zetpa
