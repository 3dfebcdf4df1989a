#pragma once

namespace zetpa {

/// Makes the console show the program's bytes as they are. On Windows, when standard
/// output or standard error is a console, its output code page becomes 932 (Shift-JIS)
/// and virtual-terminal processing (the colour sequences) is turned on; elsewhere a
/// terminal takes the bytes as they are and nothing changes.
void set_up_console();

/// Has the console set up by set_up_console show `code_page` (on Windows; nothing
/// elsewhere) in place of 932 from now on, for a program whose bytes are in another;
/// nothing once the console is put back. Put back at the end as the rest is.
void show_code_page(unsigned code_page);

/// Puts back the code page and the modes that set_up_console found. Only the first call
/// acts; one from another thread meanwhile returns once that is done, so every end of
/// the process may call it, from any thread. A set_up_console after it changes nothing.
void restore_console();

}  // namespace zetpa
