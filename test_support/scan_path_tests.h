#pragma once

// Tests with one instance per scan path, named by the path and skipped where this build or
// processor cannot run it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sim/spin_scan.h"

namespace zetpa {

// Names a parameter in test listings.
inline void PrintTo(const scan_path* path, std::ostream* out) { *out << path->name; }

namespace testing {

class ScanPathTest : public ::testing::TestWithParam<const scan_path*> {
protected:
    void SetUp() override {
        if (!path().available())
            GTEST_SKIP() << "this build or processor cannot run the " << path().name << " path";
    }
    const scan_path& path() const { return *GetParam(); }
};

/// Every path of the table; with `lanes_only`, the vector paths alone.
inline std::vector<const scan_path*> table_paths(bool lanes_only = false) {
    std::vector<const scan_path*> paths;
    for (const scan_path& path : scan_paths())
        if (!lanes_only || path.has_lanes()) paths.push_back(&path);
    return paths;
}

/// The path's name as a test name, which takes letters, digits and underscores only
/// ("wasm-simd128" is "wasm_simd128").
inline std::string path_name(const ::testing::TestParamInfo<const scan_path*>& info) {
    std::string name = info.param->name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

}  // namespace testing
}  // namespace zetpa
