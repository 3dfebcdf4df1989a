#include "platform/console.h"

namespace zetpa {

// A POSIX terminal shows what it is given; its character set is the user's to choose.
void set_up_console() {}
void show_code_page(unsigned) {}
void restore_console() {}

}  // namespace zetpa
