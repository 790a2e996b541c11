#pragma once
// The game's synthesiser: a sound recipe (a short text file under
// content/sounds/) in, mono 16-bit samples out. tools/content/make_sounds.sh
// writes each recipe's WAV under content/data/sounds/, where the game loads
// it; a designer tunes a recipe, or deletes it and drops a real WAV or Ogg
// Vorbis file in its place.
//
// A recipe is one setting a line (a word starting with `#` starts a comment).
// First the sound's own:
//
//   length S          seconds (required, up to 60)
//   rate HZ           8000..48000, default 22050
//   peak P            the loudest sample after mixing, 0..1 (default 0.9)
//   loop              a seamless loop: what rings past the end comes back at the start
//   reverb MIX SIZE   a little room: MIX 0..1 of it, SIZE 0..1 (small to large)
//   seed N            the noise's seed (default 1)
//
// then layers, each from `layer KIND` (sine, square, saw, triangle, noise)
// to the next, mixed together:
//
//   at S              when it starts (default 0)
//   for S             how long it lasts (default: to the end)
//   freq A [B]        Hz, swept exponentially from A to B over the layer
//   gain G            its level (default 1)
//   adsr A D S R      attack and decay seconds, sustain level, release seconds
//   lowpass A [B]     cutoff Hz, swept; highpass A [B] likewise; bandpass F Q
//   vibrato RATE SEMITONES   and   tremolo RATE DEPTH
//   duty D            a square's high part, 0.05..0.95
//   drive K           soft clipping, 1 (none) up
//   repeat EVERY      the layer again every EVERY seconds to the end
//   notes STEP N…     a tune, one note (C4, F#3, Bb2) or rest (-) a STEP
//                     seconds; each note sounds for the step with the
//                     layer's envelope, and the layer's freq is ignored
//
// The same recipe makes the same samples, bit for bit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct SynthSound {
    std::vector<std::int16_t> samples;
    int sampleRate = 0;
};

/// nullopt with `error` naming the line ("line 4: freq needs 1 or 2 numbers").
std::optional<SynthSound> synthesise(std::string_view recipe, std::string& error);

}  // namespace content
