#pragma once
// Device and application services: the running platform, identifiers from the
// deployment settings, the screen. Tests and `--platform` set the platform.

#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, Other };

class Application {
public:
    static RuntimePlatform platform();
    static void setPlatform(RuntimePlatform platform);
    static bool isAndroid() { return platform() == RuntimePlatform::Android; }
    /// "com.studio.game"-style identifier of the application.
    static const std::string& identifier();
    static void setIdentifier(std::string id);
    /// Parses "android", "ios" or "other"; false for anything else.
    static bool parsePlatform(const std::string& text, RuntimePlatform& out);
};

class SystemInfo {
public:
    static const std::string& deviceUniqueIdentifier();
    static void setDeviceUniqueIdentifier(std::string id);
    static const std::string& deviceModel();
    static void setDeviceModel(std::string model);
};

class Screen {
public:
    static int width();
    static int height();
    /// Changing the size calls OnRectTransformDimensionsChange on every active behaviour.
    static void setSize(int width, int height);
};

}  // namespace engine
