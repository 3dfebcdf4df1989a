#pragma once

namespace zetpa {

/// How the survey makes its rows: every run made whole, or one walk of the path that the
/// runs share and each run's own start (survey/shared_path.h). Either gives the same rows.
enum class survey_method {
    by_limits,  // the survey's choice (survey/survey_run.h)
    direct,
    shared_path,
};

}  // namespace zetpa
