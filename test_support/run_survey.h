#pragma once

// zetpa-survey run as a separate process, for the tests of the program.

#include <string>
#include <vector>

#include "test_support/figures.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {

inline process_result run_survey(const std::vector<std::string>& args, const scratch_dir& dir,
                                 const spawn_setup& setup = {}, const inherited_state& state = {}) {
    return finish_zetpa(spawn_program(ZETPA_SURVEY_BINARY, args, dir, setup, state), dir);
}

}  // namespace zetpa::testing
