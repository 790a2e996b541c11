#include "present/gl_context.h"

#include <cstring>

#include "present/gl.h"

// A page draws only into its canvas: there is no EGL display to make a second,
// windowless context on.
namespace present {

std::unique_ptr<OffscreenContext> OffscreenContext::create(int, int, std::string& error) {
    error = "a page has no offscreen context; it draws into its canvas";
    return nullptr;
}

OffscreenContext::~OffscreenContext() = default;
void OffscreenContext::bind(int, int) {}
void OffscreenContext::makeTarget(int, int) {}
void OffscreenContext::dropTarget() {}
std::vector<std::uint8_t> OffscreenContext::readPixels() const { return {}; }

std::vector<std::uint8_t> readFramebuffer(int width, int height) {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[y * row], &bottomUp[(height - 1 - y) * row], row);
    return topDown;
}

}  // namespace present
