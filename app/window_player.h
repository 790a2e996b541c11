#pragma once
// The windowed player: the same game and frame as the headless runner, with
// the real frame time (clamped to 0.1 s) and a picture drawn after every frame.

#include <iosfwd>

#include "app/options.h"

namespace app {

/// Opens the window and plays until it is closed (or `--frames` / `--seconds`
/// of frame time have run, or a script quits). Without a display it says so
/// and how to run headless, and returns kExitUsage. With `--script` the script
/// runs first, frame by frame in the window, at the fixed `--fps` step so its
/// waits mean what they mean headless.
int runWindow(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
