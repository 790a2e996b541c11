#pragma once
// The crowd's murmur: one loop for the whole city, heard from where the
// people near the listener stand (the middle of those within `radius`) and
// as loud as there are many of them; quiet on an empty street. Each
// pedestrian's own voice is its ragdoll's scream when knocked down.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace kits::traffic {

class CitySpawner;

class CrowdMurmur : public engine::Behaviour {
public:
    std::string murmurSound = "crowd_murmur";
    float radius = 25;
    /// People within the radius that make the murmur full.
    int fullCrowd = 10;
    float volume = 0.35f;

    void Awake() override;
    void Update() override;
    std::string typeName() const override { return "CrowdMurmur"; }

private:
    engine::Ref<engine::AudioSource> m_source;
    engine::Ref<CitySpawner> m_city;
    double m_nextCount = 0;
};

}  // namespace kits::traffic
