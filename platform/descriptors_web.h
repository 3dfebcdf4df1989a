#pragma once

// What the browser's half of the descriptors (descriptors_web.cpp) gives the rest of the
// browser's platform layer.

namespace zetpa {

/// Hands the page every write not yet handed to it; before the process ends.
void send_written();

}  // namespace zetpa
