/*
 * Checks, encodes and writes PNG pictures, and draws a world offscreen to get their pixels. The
 * path and size checks return a reason or nullopt and are shared with the window player, which
 * reads its own framebuffer and calls only writePng. OffscreenScreenshots keeps one GL context and
 * one presenter across pictures; a setup failure is stored as text and returned by take(). Each
 * take() checks first, then binds the context at the current screen size, draws, reads back and
 * writes.
 */
#include "app/screenshot.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/text.h"
#include "engine/core/world.h"
#include "engine/device/screen.h"
#include "engine/render/texture2d.h"
#include "present/gl_context.h"
#include "present/presenter.h"

namespace app {

bool isPngFileName(const std::string& path) {
    const std::filesystem::path p(path);
    return engine::lowered(p.extension().string()) == ".png" && !p.stem().empty();
}

std::optional<std::string> screenshotPathProblem(const std::string& path) {
    if (engine::hasAsciiControl(path)) return "a file name may not hold control characters";
    if (!isPngFileName(path)) return "'" + path + "' is not a .png file name";
    const std::filesystem::path p(path);
    std::error_code ec;
    std::filesystem::path folder = p.parent_path();
    // An empty parent means the current directory and is accepted. The error_code overload makes a
    // failed lookup count as "not a folder" instead of throwing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return "no folder " + folder.string() + " for " + path;
    if (std::filesystem::is_directory(p, ec)) return path + " is a folder";
    return std::nullopt;
}

std::optional<std::string> screenshotSizeProblem(int width, int height) {
    using engine::Texture2D;
    // Negative sides are clamped to 0 before the cast, which would otherwise turn them into huge
    // unsigned values. In 64 bits even two maximal ints times 4 bytes fit; 4096 x 4096 x 4 is
    // 67,108,864 bytes, exactly 64 MB.
    const auto bytes = static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0)) * 4;
    if (width < 1 || height < 1 || width > Texture2D::kMaxSide || height > Texture2D::kMaxSide ||
        bytes > Texture2D::kMaxPixelBytes)
        return "a " + std::to_string(width) + "x" + std::to_string(height) + " picture is too large: a screenshot is at most " +
               std::to_string(Texture2D::kMaxSide) + " pixels a side and " +
               std::to_string(Texture2D::kMaxPixelBytes >> 20) + " MB of pixels";
    return std::nullopt;
}

std::optional<std::string> writePng(const std::string& path, int width, int height,
                                    const std::vector<std::uint8_t>& rgba) {
    if (auto problem = screenshotPathProblem(path)) return problem;
    std::vector<std::uint8_t> png;
    // Encoding finishes in memory before any file is opened, so an exception here leaves the disk
    // untouched and comes back as a reason.
    try {
        engine::Texture2D picture(width, height);
        picture.setPixels(rgba);
        png = picture.encodeToPNG();
    } catch (const std::exception& e) {
        return std::string("cannot encode the picture: ") + e.what();
    }
    // Written beside the target and renamed, so a reader never sees half a picture.
    std::string partial = path + ".partial";
    {
        // The inner block destroys the stream, which flushes and closes the file, before the
        // rename below.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            return "cannot write " + path;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return "cannot write " + path + ": " + ec.message();
    }
    return std::nullopt;
}

OffscreenScreenshots::OffscreenScreenshots() {
    // Made small when the screen is over the caps: each take() sizes it, after its check.
    const bool fits = !screenshotSizeProblem(engine::Screen::width(), engine::Screen::height());
    m_context = present::OffscreenContext::create(fits ? engine::Screen::width() : 16,
                                                  fits ? engine::Screen::height() : 16, m_error);
    // On either failure m_presenter stays null, which is what take() and showOverlay() test.
    if (!m_context) {
        m_error = "no offscreen GL for screenshots: " + m_error;
        return;
    }
    m_presenter = present::Presenter::create(m_error);
    if (!m_presenter) m_error = "cannot draw offscreen: " + m_error;
}

// The presenter goes first, while the GL context it was made on still exists.
OffscreenScreenshots::~OffscreenScreenshots() {
    m_presenter.reset();
    m_context.reset();
}

void OffscreenScreenshots::showOverlay(bool shown) {
    if (m_presenter) m_presenter->devOverlay().setVisible(shown);
}

std::optional<std::string> OffscreenScreenshots::take(engine::World& world, const std::string& path) {
    if (auto problem = screenshotPathProblem(path)) return problem;
    // Every take on a failed setup returns the stored reason, though a bad path is reported ahead
    // of it.
    if (!m_presenter) return m_error;
    int width = engine::Screen::width(), height = engine::Screen::height();
    if (auto problem = screenshotSizeProblem(width, height)) return problem;
    m_context->bind(width, height);
    // The overlay's windows lay themselves out in the frame before they are drawn in full.
    if (m_presenter->devOverlay().visible() && !m_overlayLaidOut) {
        // This first picture is drawn over and never read. The flag is not cleared when the
        // overlay is hidden, so the extra draw happens at most once per object.
        m_presenter->draw(world, width, height);
        m_overlayLaidOut = true;
    }
    m_presenter->draw(world, width, height);
    return writePng(path, width, height, m_context->readPixels());
}

}  // namespace app
