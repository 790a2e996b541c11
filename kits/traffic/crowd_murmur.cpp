/*
 * Drives a single looping source from a head count. Awake finds the spawner on the same object and
 * creates the source silent; Update then counts the spawner's active pedestrians around the
 * listener and sets the source's place and volume from them. If the clip or the spawner is
 * missing, Update does nothing.
 */
#include "kits/traffic/crowd_murmur.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/property_registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "kits/traffic/city_spawner.h"

namespace kits::traffic {

void CrowdMurmur::Awake() {
    m_city = gameObject().getComponent<CitySpawner>();
    auto clip = engine::AssetTable::global().find<engine::AudioClip>(murmurSound);
    if (!clip) return;
    // On an object of its own: the source moves with the crowd, the city stays put.
    engine::GameObject& voice = gameObject().world()->createObject("Crowd Murmur", &transform());
    m_source = &engine::addLoopingSource(voice, clip, {.volume = 0, .priority = 200, .minDistance = 6, .maxDistance = 60});
}

void CrowdMurmur::Update() {
    engine::AudioSource* source = m_source.get();
    CitySpawner* city = m_city.get();
    if (!source || !city) return;
    // Four times a second is plenty for a murmur.
    double now = engine::Time::unscaledTime();
    // Unscaled time keeps the count going at the same pace when game time is slowed or stopped.
    if (now < m_nextCount) return;
    m_nextCount = now + 0.25;
    engine::World* world = gameObject().world();
    engine::Vector3 ear = world->subsystem<engine::AudioSystem>().listenerPosition();
    engine::Vector3 sum;
    int near = 0;
    for (const auto& ref : city->pedestrians()) {
        engine::GameObject* p = ref.get();
        if (!p || !p->activeInHierarchy()) continue;
        engine::Vector3 at = p->transform().position();
        if (engine::Vector3::distance(at, ear) > radius) continue;
        sum += at;
        ++near;
    }
    if (near == 0) {
        // The loop is only muted here, not stopped, so it need not start over when people come
        // near again.
        source->setVolume(0);
        return;
    }
    // From the middle of the crowd, but never so far that the fade takes it.
    engine::Vector3 middle = sum / float(near);
    engine::Vector3 toMiddle = middle - ear;
    // A crowd centred 20 m away with minDistance 6 is heard from 6 m in the same direction. A
    // middle right at the ear fails this test, so a zero vector is not normalized.
    if (toMiddle.magnitude() > source->minDistance) middle = ear + toMiddle.normalized() * source->minDistance;
    source->transform().setPosition(middle);
    // With the defaults, 4 people give 0.35 * 0.4 = 0.14, and 10 or more give the full 0.35. The
    // inner max keeps a fullCrowd of 0 from dividing by zero.
    source->setVolume(volume * std::min(1.0f, float(near) / float(std::max(fullCrowd, 1))));
    if (!source->isPlaying()) source->Play();
}

namespace {
const bool kRegistered = [] {
    engine::PropertyRegistry::global()
        .add<CrowdMurmur>("CrowdMurmur", "Behaviour")
        .field("murmurSound", &CrowdMurmur::murmurSound)
        .field("radius", &CrowdMurmur::radius)
        .field("fullCrowd", &CrowdMurmur::fullCrowd)
        .field("volume", &CrowdMurmur::volume);
    return true;
}();
}  // namespace

}  // namespace kits::traffic
