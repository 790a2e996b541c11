#pragma once
// GL contexts that present/ draws into.
//
// OffscreenContext needs no display server: Mesa's surfaceless EGL platform
// (EGL_MESA_platform_surfaceless) gives an OpenGL ES 3 context with no
// window, and the frame is drawn into a framebuffer object of the asked size.
// It is what screenshots and the picture tests draw with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace present {

class OffscreenContext {
public:
    /// A current context with a width × height RGBA8 + depth target bound,
    /// or nullptr with `error` saying why (no EGL, no surfaceless platform, no GLES 3).
    static std::unique_ptr<OffscreenContext> create(int width, int height, std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    /// Makes the context current and binds its target, resizing it first when the size differs.
    void bind(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The target's pixels, RGBA, top row first (as engine::Texture2D holds them).
    std::vector<std::uint8_t> readPixels() const;

private:
    OffscreenContext() = default;
    void makeTarget(int width, int height);
    void dropTarget();

    void* m_display = nullptr;
    void* m_context = nullptr;
    unsigned m_framebuffer = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
};

/// Waits until the GL has drawn everything asked of it (benchmarks: llvmpipe draws on its own threads).
void finishFrame();

/// Reads the bound framebuffer's lower-left width × height pixels, RGBA, top row first.
std::vector<std::uint8_t> readFramebuffer(int width, int height);

}  // namespace present
