/*
 * Turns command-line options and content files into a GameSetup, and a GameSetup into process-wide
 * state. setupFromOptions only builds the value, reading the remote defaults and the ad simulation
 * from a content folder or the embedded files; applyGameSetup later pushes it into the engine and
 * kit statics. A missing content file falls back silently, while a bad one writes an error line
 * and falls back too, so neither stops a run.
 */
#include "app/game_setup.h"

#include "app/options.h"
#include <fstream>
#include <sstream>

#include "content/embedded_files.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "kits/backend/remote_config.h"
#include "deployment_settings.h"
#include "engine/core/random.h"
#include "engine/device/system_info.h"
#include "kits/android/bridge.h"
#include "kits/android/recording_bridge.h"
#include "kits/shooter/autoplay_bot.h"

namespace app {

Identifiers deploymentIdentifiers() {
    return {deployment::kApplicationIdentifier, deployment::kDesktopDeviceIdentifier,
            deployment::kDesktopDeviceModel};
}

void applyGameSetup(const GameSetup& setup) {
    engine::Application::setPlatform(setup.platform);
    engine::Application::setIdentifier(setup.identifiers.application);
    engine::SystemInfo::setDeviceUniqueIdentifier(setup.identifiers.device);
    engine::SystemInfo::setDeviceModel(setup.identifiers.deviceModel);
    // A given local time wins over wallClock as the start, even when wallClock then drives the
    // clock onward.
    if (setup.localTime) engine::LocalClock::setStart(*setup.localTime);
    else engine::LocalClock::setStart(setup.wallClock ? setup.wallClock() : engine::LocalClock::systemNow());
    if (setup.wallClock) engine::LocalClock::followWallClock(setup.wallClock);
    if (setup.seed) engine::Random::seed(*setup.seed);

    // Desktop on Android gets no phone, SimulatedPhone on a desktop does, and ForPlatform follows
    // the platform.
    bool phone = setup.bridge == GameSetup::Bridge::SimulatedPhone ||
                 (setup.bridge == GameSetup::Bridge::ForPlatform && setup.platform == engine::RuntimePlatform::Android);
    // Android runs talk to a simulated phone: every bridge call is journalled.
    if (phone) kits::android::installSimulatedPhone();
    else kits::android::resetBridge();

    if (setup.contentDir) content::setDataDir(*setup.contentDir);
    kits::ads::Simulation::configure(setup.adSimulation);
    kits::shooter::AutoplayBot::autoplay = setup.autoplay;
    if (setup.openUrls)
        engine::Application::setUrlOpener(nullptr);
    else
        engine::Application::setUrlOpener([](const std::string& url) {
            engine::Log::info("Opened URL " + engine::printable(url));
            return true;
        });
}

kits::ads::SimulationSettings contentAdSimulation(const std::optional<std::filesystem::path>& contentDir) {
    constexpr const char* kFile = "deployment.json";
    std::string text;
    if (contentDir) {
        std::ifstream in(*contentDir / kFile, std::ios::binary);
        if (!in) return {};  // a content folder may leave the deployment to the build
        std::stringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    } else {
        // The string_view makes == compare characters; two plain char pointers would compare
        // addresses.
        for (const content::EmbeddedFile& f : content::embeddedFiles())
            if (std::string_view(f.path) == kFile) text.assign(f.text());
        // Embedded text that is empty counts as absent, whereas an empty file in a content folder
        // goes on to the parser.
        if (text.empty()) return {};
    }
    kits::ads::SimulationSettings settings;
    std::string error;
    if (!kits::ads::Simulation::parseDeployment(text, settings, error)) {
        engine::Log::error(std::string(kFile) + ": " + error + "; the ad networks fill every request");
        // A fresh value, not settings, which the parser may have filled in part before it failed.
        return {};
    }
    return settings;
}

std::map<std::string, std::string> contentRemoteDefaults(const std::optional<std::filesystem::path>& contentDir) {
    std::string text;
    // Tells an absent file from an empty one: the first returns no values silently, the second
    // still goes to the parser.
    bool found = false;
    if (contentDir) {
        std::ifstream in(*contentDir / kRemoteDefaultsFile, std::ios::binary);
        if (in) {
            std::stringstream bytes;
            bytes << in.rdbuf();
            text = bytes.str();
            found = true;
        }
    } else {
        for (const content::EmbeddedFile& f : content::embeddedFiles())
            if (std::string_view(f.path) == kRemoteDefaultsFile) {
                text.assign(f.text());
                found = true;
            }
    }
    std::map<std::string, std::string> values;
    if (!found) return values;
    std::string reason;
    if (!kits::backend::RemoteConfig::parse(text, values, reason)) {
        engine::Log::error(std::string(kRemoteDefaultsFile) + " holds " + reason + "; no default remote values");
        // Drops entries parsed before the error, so a bad file yields no values instead of some of
        // them.
        values.clear();
    }
    return values;
}

std::optional<kits::backend::DependencyStatus> deploymentDependencyStatus() {
    return kits::backend::parseStatus(deployment::kForcedDependencyStatus);
}

GameSetup setupFromOptions(const Options& options) {
    GameSetup setup;
    setup.platform = options.platform;
    setup.localTime = options.now;
    if (options.seeded) setup.seed = options.seed;
    // An option given as an empty string is kept, not replaced by the default, and Game then holds
    // the settings in memory.
    setup.dataDir = options.dataDir ? *options.dataDir : defaultDataDir();
    if (options.contentDir) setup.contentDir = *options.contentDir;
    // Needs a nonzero fps; 50 gives steps of 0.02 s.
    setup.frameSeconds = 1.0 / options.fps;
    setup.quality = options.quality;
    // contentDir has to be set by now, since both readers choose between the folder and the
    // embedded files by it.
    setup.backend.defaults = contentRemoteDefaults(setup.contentDir);
    setup.adSimulation = contentAdSimulation(setup.contentDir);
    if (options.remoteConfig) setup.backend.remoteSource = *options.remoteConfig;
    setup.backend.forcedStatus = options.backendStatus ? options.backendStatus : deploymentDependencyStatus();
    // "available" on the command line overrides a deployment's forced failure.
    if (setup.backend.forcedStatus == kits::backend::DependencyStatus::Available) setup.backend.forcedStatus.reset();
    setup.backend.deepLink = options.deepLink;
    setup.backend.analyticsUrl = options.analyticsUrl ? *options.analyticsUrl : deployment::kAnalyticsUploadUrl;
    setup.autoplay = options.autoplay;
    if (options.traceWrites) setup.traceWritesFile = *options.traceWrites;
    return setup;
}

GameSetup playerSetupFromOptions(const Options& options) {
    GameSetup setup = setupFromOptions(options);
    // Changes only how the clock moves: a time from options.now is still where it starts.
    setup.wallClock = engine::LocalClock::systemNow;
    setup.waitForBackend = false;  // a slow fetch must not freeze the picture
    setup.measureQuality = true;
    return setup;
}

}  // namespace app
