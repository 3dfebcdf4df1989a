#pragma once

namespace zetpa {

/// What the reports print and where: the six layout flags of the command line.
struct report_layout {
    bool show_count = false;    // -m
    bool show_average = false;  // -i
    bool brief = false;         // -b, -B
    bool report = false;        // -t, -T, -b, -B
    bool table = false;         // -l
    bool logging = false;       // a log file is open
};

}  // namespace zetpa
