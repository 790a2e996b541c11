// `expect sound`: what a script can hear of the run.

#include <algorithm>

#include "app/scenario_commands.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/asset_table.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace app::scenario {

// Leaves one argument for "was it ever played" and two for "is it playing or stopped now";
// runExpectSound picks its check by that count. Quotes around a lone `"playing"` make it a name,
// because the comparison sees the quote marks.
std::optional<std::string> parseExpectSound(const CommandRow& row, const std::string& rest, Command& c) {
    std::string name, last;
    nameAndLastWord(rest, name, last);
    if (last == "playing" || last == "stopped") {
        if (name.empty()) return usage(row);
        c.args = {name, last};
    } else {
        // The last word was no state, so it belongs to the name: `Big Door` came back as "Big" and
        // "Door" and is read again whole.
        name = trimmed(rest);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        if (name.empty()) return usage(row);
        c.args = {name};
    }
    return std::nullopt;
}

// Returns nothing when the expectation holds, otherwise the failure message. It relies on
// parseExpectSound having stored at least the name.
std::optional<std::string> runExpectSound(RunContext& x, const Command& c) {
    const std::string& name = c.args[0];
    auto& audio = x.world.subsystem<engine::AudioSystem>();
    std::string line = "expect sound " + name + (c.args.size() > 1 ? " " + c.args[1] : "");
    if (c.args.size() == 1) {
        // Without a state the list of plays is searched, so a sound that has since ended still
        // counts. The name may be the clip's or the object's.
        const auto& plays = audio.plays();
        bool heard = std::any_of(plays.begin(), plays.end(), [&](const engine::AudioPlay& p) {
            return p.clipName == name || p.objectName == name;
        });
        if (heard) return std::nullopt;
        return line + ": nothing of that name was played (" + std::to_string(audio.totalPlays()) + " plays so far)";
    }
    bool wantPlaying = c.args[1] == "playing";
    bool playing = false;
    // Objects are tried before clips. An object found without an AudioSource fails at once, even
    // for `stopped` and even if a clip shares its name.
    if (engine::GameObject* o = findObject(x.world, name, true)) {
        auto sources = o->getComponents<engine::AudioSource>();
        if (sources.empty()) return line + ": " + name + " has no AudioSource";
        // One playing source makes the object "playing"; "stopped" therefore needs all its sources
        // silent.
        playing = std::any_of(sources.begin(), sources.end(), [](const engine::AudioSource* s) { return s->isPlaying(); });
    } else if (engine::AssetTable::global().find<engine::AudioClip>(name)) {
        playing = audio.clipPlaying(name);
    } else {
        return line + ": no object and no sound of that name";
    }
    if (playing != wantPlaying) return line + ": found " + (playing ? "playing" : "stopped");
    return std::nullopt;
}

}  // namespace app::scenario
