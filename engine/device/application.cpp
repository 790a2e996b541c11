#include "engine/device/application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

#include "engine/core/statics.h"

extern char** environ;

namespace engine {

namespace {
Static<RuntimePlatform> s_platform{RuntimePlatform::Other};
Static<std::string> s_identifier{};  // given by the host at start-up
Static<std::function<bool(const std::string&)>> s_urlOpener{};
}  // namespace

RuntimePlatform Application::platform() { return s_platform; }
void Application::setPlatform(RuntimePlatform platform) { s_platform = platform; }
const std::string& Application::identifier() { return s_identifier; }
void Application::setIdentifier(std::string id) { s_identifier = std::move(id); }

bool Application::openURL(const std::string& url) {
    if (s_urlOpener.get()) return s_urlOpener.get()(url);
    if (url.empty() || url.front() == '-') {
        Log::error("openURL: refusing '" + url + "'");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In a page: a new tab, which gets no handle back on the game's page
    // (so the browser tells us nothing about whether it opened).
    // The page may turn it into a link its phone opens (a store page); else a plain new tab.
    EM_ASM({
        var url = UTF8ToString($0);
        if (Module["vantoroOpenUrl"]) Module["vantoroOpenUrl"](url);
        else window.open(url, "_blank", "noopener");
    }, url.c_str());
    return true;
#else
    // The URL is one argument of xdg-open; no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::error("openURL: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // Reap it off the main thread so the frame never waits and no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

void Application::setUrlOpener(std::function<bool(const std::string&)> opener) { s_urlOpener = std::move(opener); }

bool Application::parsePlatform(const std::string& text, RuntimePlatform& out) {
    if (text == "android") out = RuntimePlatform::Android;
    else if (text == "ios") out = RuntimePlatform::IPhonePlayer;
    else if (text == "other") out = RuntimePlatform::Other;
    else return false;
    return true;
}

}  // namespace engine
