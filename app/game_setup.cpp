#include "app/game_setup.h"

#include "app/options.h"
#include "content/scenes.h"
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
    engine::LocalClock::setStart(setup.localTime ? *setup.localTime : engine::LocalClock::systemNow());
    if (setup.seed) engine::Random::seed(*setup.seed);

    bool phone = setup.bridge == GameSetup::Bridge::SimulatedPhone ||
                 (setup.bridge == GameSetup::Bridge::ForPlatform && setup.platform == engine::RuntimePlatform::Android);
    // Android runs talk to a simulated phone: every bridge call is journalled.
    if (phone) kits::android::installSimulatedPhone();
    else kits::android::resetBridge();

    if (setup.contentDir) content::setDataDir(*setup.contentDir);
    kits::shooter::AutoplayBot::autoplay = setup.autoplay;
}

GameSetup setupFromOptions(const Options& options) {
    GameSetup setup;
    setup.platform = options.platform;
    setup.localTime = options.now;
    if (options.seeded) setup.seed = options.seed;
    setup.dataDir = options.dataDir ? *options.dataDir : defaultDataDir();
    if (options.contentDir) setup.contentDir = *options.contentDir;
    setup.frameSeconds = 1.0 / options.fps;
    setup.autoplay = options.autoplay;
    return setup;
}

}  // namespace app
