/*
 * Builds an OpenGL ES 3 context with no window and gives it a framebuffer object to draw into.
 * Creation runs in a fixed order: display, API, configuration, context, make current, and only
 * then the target, because GL calls need a current context. Each failing step writes its reason to
 * `error` and gives back what was acquired. Later frames start with bind(), which makes the
 * context current again and rebuilds the target when the size changes; readPixels() relies on that
 * context still being current.
 */
#include "present/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "present/gl.h"

namespace present {

namespace {

// Matches whole words in a space-separated list: a search for "EGL_foo" passes over "EGL_foo_bar",
// because the character after the match is '_' and not a space or the end. A null list, which
// eglQueryString returns on failure, counts as not having the extension.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string& error) {
    // Client extensions belong to EGL itself, so they can be asked for before there is a display.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); install Mesa's EGL (libegl-mesa0)";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "EGL lacks eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = "EGL could not initialise the surfaceless display";
        return nullptr;
    }
    // The bound API decides what kind of context eglCreateContext makes, so this must come before
    // it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL cannot bind OpenGL ES";
        eglTerminate(display);
        return nullptr;
    }
    // EGL_SURFACE_TYPE defaults to window support, which a surfaceless display need not offer, so
    // pbuffer support is asked for instead.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may offer no configs at all; a context without one is fine for FBOs.
        if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
            error = "EGL offers no OpenGL ES 3 configuration";
            eglTerminate(display);
            return nullptr;
        }
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL could not create an OpenGL ES 3.0 context";
        eglTerminate(display);
        return nullptr;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "EGL could not make the surfaceless context current";
        eglDestroyContext(display, context);
        eglTerminate(display);
        return nullptr;
    }
    // From here the object owns the context: if the framebuffer check fails, returning nullptr
    // runs the destructor, which frees the target and the context.
    std::unique_ptr<OffscreenContext> made(new OffscreenContext);
    made->m_display = display;
    made->m_context = context;
    made->makeTarget(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer is incomplete";
        return nullptr;
    }
    return made;
}

// GL deletes act on the current context, so this one is made current before its target is dropped.
// It is then released, because EGL puts off destroying a context that is still current.
OffscreenContext::~OffscreenContext() {
    auto display = static_cast<EGLDisplay>(m_display);
    if (!display) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(m_context));
    dropTarget();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    // The display is left initialised: Mesa shares it process-wide, and a later
    // context (the next test, the next screenshot) would initialise it again anyway.
}

void OffscreenContext::bind(int width, int height) {
    eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(m_context));
    if (width != m_width || height != m_height) {
        dropTarget();
        makeTarget(width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

// Leaves the new framebuffer bound, which create() needs for its completeness check. Any earlier
// target must be dropped first, as the names are overwritten here.
void OffscreenContext::makeTarget(int width, int height) {
    m_width = width;
    m_height = height;
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_color);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
}

// Zeroing the names makes a second call harmless and lets makeTarget() start afresh.
void OffscreenContext::dropTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    m_framebuffer = m_color = m_depth = 0;
}

std::vector<std::uint8_t> OffscreenContext::readPixels() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return readFramebuffer(m_width, m_height);
}

// glFinish blocks until the commands are complete, whereas glFlush would only submit them.
void finishFrame() { glFinish(); }

}  // namespace present
