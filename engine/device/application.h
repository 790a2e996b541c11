#pragma once
// The application: the running platform, its identifier, URL opening.
// The host sets the platform (`--platform`, tests) and the identifier (from
// the game's deployment settings) at start-up; the engine compiles in neither.

#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, Other };

class Application {
public:
    static RuntimePlatform platform();
    static void setPlatform(RuntimePlatform platform);
    static bool isAndroid() { return platform() == RuntimePlatform::Android; }
    /// "com.studio.game"-style identifier of the application; empty until the host sets it.
    static const std::string& identifier();
    static void setIdentifier(std::string id);
    /// Opens a URL with the system's handler (desktop: `xdg-open`, spawned with
    /// an argument vector, never through a shell). Returns whether it was handed over.
    static bool openURL(const std::string& url);
    /// Replaces the system handler (tests, tools); nullptr restores it.
    static void setUrlOpener(std::function<bool(const std::string&)> opener);
    /// Parses "android", "ios" or "other"; false for anything else.
    static bool parsePlatform(const std::string& text, RuntimePlatform& out);
};

}  // namespace engine
