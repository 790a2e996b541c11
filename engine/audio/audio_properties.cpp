// The audio components' fields in the property registry.

#include "engine/audio/audio_source.h"
#include "engine/core/property_registry.h"

namespace engine::detail {

void registerAudioClasses(PropertyRegistry& r) {
    r.add<AudioSource>("AudioSource", "Enableable")
        .field("clip", &AudioSource::clip)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace engine::detail
