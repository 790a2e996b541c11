#pragma once
// What the window and the page share about frames timed by a real clock.

#include <algorithm>
#include <vector>

namespace app {

/// A real frame's length as game time: a stall (a dragged window, a page in
/// the background) counts a tenth of a second at most, and no frame is empty.
inline double realFrameSeconds(double elapsed) { return std::clamp(elapsed, 1e-4, 0.1); }

/// The middle of `samples` (the upper one of an even count); 0 for none.
inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

}  // namespace app
