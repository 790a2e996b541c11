#pragma once

#include <iosfwd>

#include "app/options.h"

namespace app {

/// Exit codes of the executable.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

/// Runs the game without a window: the script if any, then (or instead) the
/// requested seconds or frames. Log lines and dumps go to `out`, errors to `err`.
int runHeadless(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
