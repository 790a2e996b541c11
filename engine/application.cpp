/*
 * Keeps process-wide platform, identifier, device and screen values behind static accessors, with
 * starting values from the deployment settings or fixed defaults. Setters overwrite the stored
 * value, and a real change of screen size is also passed on to the current world.
 */
#include "engine/application.h"

#include "deployment_settings.h"

#include "engine/statics.h"
#include "engine/world.h"

namespace engine {

namespace {
Static<RuntimePlatform> s_platform{RuntimePlatform::Other};
Static<std::string> s_identifier{deployment::kApplicationIdentifier};
Static<std::string> s_deviceId{deployment::kDesktopDeviceIdentifier};
Static<std::string> s_deviceModel{deployment::kDesktopDeviceModel};
Static<int> s_screenWidth{1280};
Static<int> s_screenHeight{720};
}  // namespace

RuntimePlatform Application::platform() { return s_platform; }
void Application::setPlatform(RuntimePlatform platform) { s_platform = platform; }
const std::string& Application::identifier() { return s_identifier; }
void Application::setIdentifier(std::string id) { s_identifier = std::move(id); }

// Matches the exact lower-case words. On failure out is left untouched, so a caller's default
// survives.
bool Application::parsePlatform(const std::string& text, RuntimePlatform& out) {
    if (text == "android") out = RuntimePlatform::Android;
    else if (text == "ios") out = RuntimePlatform::IPhonePlayer;
    else if (text == "other") out = RuntimePlatform::Other;
    else return false;
    return true;
}

const std::string& SystemInfo::deviceUniqueIdentifier() { return s_deviceId; }
void SystemInfo::setDeviceUniqueIdentifier(std::string id) { s_deviceId = std::move(id); }
const std::string& SystemInfo::deviceModel() { return s_deviceModel; }
void SystemInfo::setDeviceModel(std::string model) { s_deviceModel = std::move(model); }

int Screen::width() { return s_screenWidth; }
int Screen::height() { return s_screenHeight; }
void Screen::setSize(int width, int height) {
    // Setting the same size again returns here, so behaviours are not notified without a change.
    if (width == s_screenWidth.get() && height == s_screenHeight.get()) return;
    s_screenWidth = width;
    s_screenHeight = height;
    // Comes after both values are stored, so handlers that read Screen see the new size. Without a
    // current world the size is just kept.
    if (World* w = World::currentOrNull()) w->notifyScreenResized();
}

}  // namespace engine
