/*
 * Settles the level the world draws at and remembers which source it came from. start() sets the
 * first level, update() then compares the stored text with the last text seen, and the report
 * functions gather frame times until a single pick is made. apply() is the one place that changes
 * level, source and world together. Writes to the setting made here are also copied into
 * m_lastStored, so update() reacts to outside changes only.
 */
#include "app/quality_choice.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "progression/user_settings.h"

namespace app {

// A forced level switches measuring off from the outset, so no pick can replace it.
QualityChoice::QualityChoice(std::optional<engine::Quality> forced, bool measure)
    : m_forced(forced), m_measuring(measure && !forced) {}

void QualityChoice::apply(engine::World& world, engine::Quality q, const char* source) {
    m_level = q;
    // Keeps the pointer and not a copy, so `source` has to be a string literal or outlive this
    // object.
    m_source = source;
    engine::applyQuality(world, q);
}

void QualityChoice::start(engine::World& world) {
    const std::string stored = engine::Settings::getString(user_settings::kQuality, "");
    m_lastStored = stored;
    if (m_forced) {
        apply(world, *m_forced, "forced");
        const std::string name(engine::qualityName(*m_forced));
        engine::Settings::setString(user_settings::kQuality, name);
        m_lastStored = name;
    } else if (auto q = engine::parseQuality(stored)) {
        m_measuring = false;
        apply(world, *q, "stored");
    } else {
        if (!stored.empty()) {
            engine::Log::error("Quality: the stored " + std::string(user_settings::kQuality) + " '" + stored +
                               "' is not low, medium or high; using " + user_settings::kQualityDefault);
            m_reportedBad = true;
        }
        // Measured from the middle level: one step either way reaches the others.
        auto fallback = engine::parseQuality(user_settings::kQualityDefault).value_or(engine::Quality::High);
        apply(world, m_measuring ? engine::Quality::Medium : fallback, m_measuring ? "measuring" : "default");
    }
    engine::Log::info("Quality: " + std::string(engine::qualityName(m_level)) + " (" + m_source + ")");
}

void QualityChoice::update(engine::World& world) {
    const std::string stored = engine::Settings::getString(user_settings::kQuality, "");
    if (stored == m_lastStored) return;
    // Remembered before parsing, so a bad value is reported once per change and not every frame.
    m_lastStored = stored;
    if (auto q = engine::parseQuality(stored)) {
        m_measuring = false;
        // The same level is still applied when its source was another, which turns source() to
        // "stored". Going from low to junk and back to low applies nothing.
        if (*q != m_level || std::string(m_source) != "stored") {
            apply(world, *q, "stored");
            engine::Log::info("Quality: " + stored + " (stored)");
        }
    } else if (!stored.empty()) {
        engine::Log::error("Quality: '" + stored + "' is not low, medium or high; staying at " +
                           std::string(engine::qualityName(m_level)));
    }
}

void QualityChoice::reportPageFrame(engine::World& world, double drawSeconds, double frameSeconds) {
    // A frame inside the budget says nothing beyond the drawing's own time: the
    // browser holds every frame to the display's rate.
    constexpr double kOverBudget = 1.05 / 60;
    // The limit is 17.5 ms: 3 ms of drawing counts as 3 ms in a 16.7 ms frame, but as 25 ms in a
    // 25 ms frame.
    reportFrame(world, frameSeconds > kOverBudget ? std::max(drawSeconds, frameSeconds) : drawSeconds);
}

void QualityChoice::reportFrame(engine::World& world, double drawSeconds) {
    if (!m_measuring) return;
    // Reports 1 to 20 are dropped and 21 to 60 sampled, so the pick falls on the 60th.
    if (++m_seen <= kSkippedFrames) return;
    m_samples.push_back(drawSeconds);
    if (static_cast<int>(m_samples.size()) < kMeasuredFrames) return;
    // Puts the 21st smallest of 40 samples at index 20; a few very slow frames hardly move it.
    std::nth_element(m_samples.begin(), m_samples.begin() + m_samples.size() / 2, m_samples.end());
    const double median = m_samples[m_samples.size() / 2];
    m_measuring = false;
    const engine::Quality picked = engine::pickQuality(median, m_level);
    apply(world, picked, "picked");
    const std::string name(engine::qualityName(picked));
    engine::Settings::setString(user_settings::kQuality, name);
    m_lastStored = name;
    char line[160];
    std::snprintf(line, sizeof line, "Quality: %s (picked from the first frames: %.1f ms a frame)", name.c_str(),
                  median * 1000);
    engine::Log::info(line);
}

}  // namespace app
