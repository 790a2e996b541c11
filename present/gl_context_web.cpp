#include "present/gl_context.h"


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

}  // namespace present
