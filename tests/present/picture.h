#pragma once
// Pictures drawn offscreen (EGL surfaceless) and read back, for tests that
// judge them by pixel statistics rather than against stored images.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/screen.h"
#include "engine/render/texture2d.h"
#include "present/gl_context.h"
#include "present/presenter.h"
#include "tests/support/engine_test.h"

namespace picture_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first

    /// (0, 0) is the top-left pixel.
    engine::Color32 at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    /// Pixels in [x0, x1) × [y0, y1) that satisfy `test`.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(engine::Color32)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    int count(const std::function<bool(engine::Color32)>& test) const { return count(0, 0, width, height, test); }
};

/// Within `tolerance` per channel of the colour.
inline std::function<bool(engine::Color32)> near(engine::Color32 c, int tolerance = 6) {
    return [c, tolerance](engine::Color32 p) {
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    };
}

inline engine::Color32 to32(engine::Color c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

/// A fresh world and an offscreen presenter on a small screen. Skips the test,
/// saying why, only when EGL cannot give a context at all.
class PictureTest : public testing_support::EngineTest {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override {
        engine::Screen::setSize(kWidth, kHeight);
        std::string error;
        m_context = present::OffscreenContext::create(kWidth, kHeight, error);
        if (!m_context) GTEST_SKIP() << "no offscreen GL here, pictures are not checked: " << error;
        m_presenter = present::Presenter::create(error);
        ASSERT_TRUE(m_presenter) << error;
    }
    void TearDown() override {
        m_presenter.reset();
        m_context.reset();
    }

    Picture render(const present::PointerState& pointer = {}) {
        m_context->bind(engine::Screen::width(), engine::Screen::height());
        lastStats = m_presenter->draw(world(), m_context->width(), m_context->height(), pointer);
        return {m_context->width(), m_context->height(), m_context->readPixels()};
    }
    present::Presenter& presenter() { return *m_presenter; }

    present::SceneStats lastStats;

private:
    std::unique_ptr<present::OffscreenContext> m_context;
    std::unique_ptr<present::Presenter> m_presenter;
};

}  // namespace picture_support
