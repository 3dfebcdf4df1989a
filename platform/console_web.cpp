#include "platform/console.h"

namespace zetpa {

// The page's console (console_view.js) decodes Shift-JIS and shows the colour sequences
// itself: there is nothing to set up or put back.
void set_up_console() {}
void show_code_page(unsigned) {}
void restore_console() {}

}  // namespace zetpa
