// The audio components' fields in the property registry.

#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_properties.h"

#include "engine/core/property_registry.h"

namespace engine::detail {

void registerAudioClasses(PropertyRegistry& r) {
    // The names are listed in the order of the AudioGroup enumerators, which must stay so for
    // names and values to agree.
    std::vector<std::string> groups(kAudioGroupNames.begin(), kAudioGroupNames.end());
    // Volume and pitch go through their setters, so a volume of 1.5 is stored as 1. The entries
    // added with field point straight at the members and get no such clamping.
    r.add<AudioSource>("AudioSource", "Enableable")
        .field("clip", &AudioSource::clip)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("group", &AudioSource::group, enumType(groups))
        .field("spatial", &AudioSource::spatial)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("priority", &AudioSource::priority)
        .property("pitch", &AudioSource::pitch, &AudioSource::setPitch);
    r.add<AudioListener>("AudioListener", "Enableable");
}

}  // namespace engine::detail
