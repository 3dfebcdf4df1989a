#pragma once

// What the Windows half of the console (console_windows.cpp) gives the descriptors' writes
// and its tests: the colour sequences done by the console's own calls, for a console that
// would show them as text.

#include <cstddef>
#include <string_view>

#include "platform/descriptors.h"

namespace zetpa {

/// A console's attributes after the colour sequence ESC "[" `parameters` "m": 0 (or none)
/// gives `plain`; 30 to 37 and 40 to 47 set the text and background colours, 39 and 49
/// put back `plain`'s; 1 and 22 set and clear the bright text, 4 and 24 the underline.
/// Other numbers change nothing.
unsigned short attributes_after(std::string_view parameters, unsigned short attributes,
                                unsigned short plain);

/// For standard output or standard error on a console that set_up_console found to show
/// colour sequences as text (Wine's console; Windows' before 10): writes all `size` bytes
/// there, the text as it is, each colour sequence (and ESC "[K", which clears to the end
/// of the line) by the console's own calls, and returns true with the outcome. False, with
/// nothing written, for any other descriptor and once the console is put back.
bool write_by_console_calls(int fd, const char* data, std::size_t size, write_outcome& outcome);

}  // namespace zetpa
