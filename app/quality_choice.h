#pragma once
// Which quality level the game draws at, and where that choice comes from:
// `--quality` (used and stored), else the stored "Set_Quality" (the settings
// page and the developer overlay write it), else, in the window, a pick from
// how long the first frames took to draw (then stored, so it sticks and the
// settings page shows it). Headless runs without either draw at the stored
// default and store nothing. A stored value that is not a level is reported
// once and left as it is; the level in force stays.

#include <optional>
#include <string>
#include <vector>

#include "engine/render/render_quality.h"

namespace engine {
class World;
}

namespace app {

class QualityChoice {
public:
    /// Frames measured before the pick, after the first ones (loading) are skipped.
    static constexpr int kSkippedFrames = 20;
    static constexpr int kMeasuredFrames = 40;

    /// `forced`: the command line's level; `measure`: the window measures frames.
    QualityChoice(std::optional<engine::Quality> forced, bool measure);

    /// Puts the level in force at start (stores a forced one).
    void start(engine::World& world);
    /// Once a frame: follows a changed stored setting.
    void update(engine::World& world);
    /// The window tells how long a frame took to draw (seconds).
    void reportFrame(engine::World& world, double drawSeconds);
    /// The page tells the same and how long the whole frame lasted, from one
    /// shown picture to the next. In a browser the GL works behind the drawing
    /// call's back, so a picture it cannot keep up with shows only in that
    /// length: a frame over the budget counts at its whole length.
    void reportPageFrame(engine::World& world, double drawSeconds, double frameSeconds);

    engine::Quality level() const { return m_level; }
    /// "forced", "stored", "picked", "measuring" or "default".
    const char* source() const { return m_source; }

private:
    void apply(engine::World& world, engine::Quality q, const char* source);

    std::optional<engine::Quality> m_forced;
    bool m_measuring = false;
    engine::Quality m_level = engine::Quality::High;
    const char* m_source = "default";
    std::string m_lastStored;
    bool m_reportedBad = false;
    int m_seen = 0;
    std::vector<double> m_samples;
};

}  // namespace app
