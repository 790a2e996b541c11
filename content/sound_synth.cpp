/*
 * Turns a text recipe into 16-bit mono samples. parse reads it line by line: settings before the
 * first "layer" line apply to the whole sound, later ones to the latest layer. synthesise then
 * adds each layer into one buffer of doubles, pass by pass and note by note, through renderOnce,
 * runs the reverb over the sum, folds or fades the ends and scales the result to the wanted peak.
 * One noise generator, seeded by the recipe, serves all layers in turn, so moving a noise layer
 * changes what later ones draw.
 */
#include "content/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace content {

namespace {

enum class Kind { Sine, Square, Saw, Triangle, Noise };

struct Sweep {
    double from = 0, to = 0;
    // Tells renderOnce whether a filter was asked for at all; an unset lowpass or highpass is
    // skipped.
    bool set = false;
    // Exponential between two positive values, else straight.
    double at(double t) const {
        // Equal steps in time give equal ratios: from 200 to 800 Hz the halfway point is 200 *
        // 4^0.5 = 400, not 500, so a pitch sweep sounds even.
        if (from > 0 && to > 0) return from * std::pow(to / from, t);
        return from + (to - from) * t;
    }
};

struct Layer {
    Kind kind = Kind::Sine;
    // Both in seconds. A length that is not above 0 means the layer lasts until the end of the
    // recipe.
    double at = 0, length = -1;
    Sweep freq{440, 440, true};
    double gain = 1;
    // Attack, decay and release are seconds, sustain is a level from 0 to 1.
    double attack = 0.002, decay = 0, sustain = 1, release = 0.01;
    Sweep lowpass, highpass;
    double bandFreq = 0, bandQ = 1;
    // Vibrato depth is in semitones; tremolo depth is the share of loudness taken away, 0 to 1.
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    double duty = 0.5, drive = 1;
    double repeat = 0;
    double noteStep = 0;
    std::vector<double> notes;  // Hz; 0 for a rest
};

struct Recipe {
    // Stays negative until a "length" line is read, which lets parse refuse a recipe without one.
    double length = -1;
    int rate = 22050;
    double peak = 0.9;
    bool loop = false;
    double reverbMix = 0, reverbSize = 0.5;
    std::uint32_t seed = 1;
    std::vector<Layer> layers;
};

// Note names: C4 is middle C, A4 440 Hz.
std::optional<double> noteFrequency(std::string_view n) {
    // A rest is a valid result of 0 Hz, distinct from nullopt for text that is no note.
    if (n == "-") return 0.0;
    if (n.size() < 2) return std::nullopt;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = char(std::toupper(static_cast<unsigned char>(n[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = base[letter - 'A'];
    std::size_t i = 1;
    if (n[i] == '#') ++semitone, ++i;
    else if (n[i] == 'b') --semitone, ++i;
    // Exactly one octave digit must remain, so "C#" and "A10" are refused. The length is tested
    // first, which keeps n[i] within the text.
    if (i + 1 != n.size() || n[i] < '0' || n[i] > '8') return std::nullopt;
    // A4 gives (4 + 1) * 12 + 9 = 69, hence 440 Hz. Bb2 gives 3 * 12 + 11 - 1 = 46, which is 23
    // semitones lower, about 116.5 Hz.
    int midi = (n[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool parse(std::string_view text, Recipe& r, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    // Points into r.layers and is taken afresh after each emplace_back, because growing the vector
    // can move its elements. Null means the global settings are still being read.
    Layer* layer = nullptr;
    while (std::getline(in, line)) {
        ++number;
        // A comment starts at a '#' that begins a word (F#3 is a note).
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                line.erase(i);
                break;
            }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::vector<std::string> rest;
        for (std::string w; words >> w;) rest.push_back(w);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::vector<double> nums;
        // These two keys take words; the arguments of every other key must be numbers and are
        // converted here, before the key itself is looked at.
        bool numeric = key != "layer" && key != "notes";
        if (numeric)
            for (const std::string& w : rest) {
                char* end = nullptr;
                double v = std::strtod(w.c_str(), &end);
                // strtod stops quietly at the first bad character and accepts "inf" and "nan", so
                // both the end pointer and finiteness are checked: "12x" is refused.
                if (end == w.c_str() || *end || !std::isfinite(v)) return fail(key + ": '" + w + "' is not a number");
                nums.push_back(v);
            }
        auto want = [&](std::size_t lo, std::size_t hi) {
            if (nums.size() < lo || nums.size() > hi) {
                error = "line " + std::to_string(number) + ": " + key + " needs " +
                        (lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi)) +
                        (hi == 1 ? " number" : " numbers");
                return false;
            }
            return true;
        };
        // One number makes a constant, since front and back are then the same element. Requiring
        // values above 0 keeps Sweep::at on its exponential branch.
        auto sweep = [&](Sweep& s) {
            if (!want(1, 2)) return false;
            if (nums[0] <= 0 || nums.back() <= 0) return fail(key + " needs frequencies above 0");
            s = {nums[0], nums.back(), true};
            return true;
        };
        if (key == "layer") {
            static const std::pair<const char*, Kind> kinds[] = {
                {"sine", Kind::Sine}, {"square", Kind::Square}, {"saw", Kind::Saw},
                {"triangle", Kind::Triangle}, {"noise", Kind::Noise}};
            if (rest.size() != 1) return fail("layer needs one kind: sine, square, saw, triangle or noise");
            auto it = std::find_if(std::begin(kinds), std::end(kinds), [&](auto& k) { return rest[0] == k.first; });
            if (it == std::end(kinds)) return fail("unknown layer kind '" + rest[0] + "'");
            r.layers.emplace_back();
            layer = &r.layers.back();
            layer->kind = it->second;
            continue;
        }
        if (!layer) {
            if (key == "length") {
                if (!want(1, 1)) return false;
                if (nums[0] <= 0 || nums[0] > 60) return fail("length must be above 0 and at most 60 s");
                r.length = nums[0];
            } else if (key == "rate") {
                if (!want(1, 1)) return false;
                if (nums[0] < 8000 || nums[0] > 48000) return fail("rate must be 8000 to 48000");
                r.rate = int(nums[0]);
            } else if (key == "peak") {
                if (!want(1, 1)) return false;
                if (nums[0] <= 0 || nums[0] > 1) return fail("peak must be above 0 and at most 1");
                r.peak = nums[0];
            } else if (key == "loop") {
                if (!want(0, 0)) return false;
                r.loop = true;
            } else if (key == "reverb") {
                if (!want(2, 2)) return false;
                r.reverbMix = std::clamp(nums[0], 0.0, 1.0);
                r.reverbSize = std::clamp(nums[1], 0.0, 1.0);
            } else if (key == "seed") {
                if (!want(1, 1)) return false;
                // The seed is kept at 1 or more, because the noise generator can never leave a
                // state of 0.
                r.seed = std::uint32_t(std::max(1.0, std::fabs(nums[0])));
            } else {
                return fail("unknown setting '" + key + "' (before the first layer)");
            }
            continue;
        }
        Layer& l = *layer;
        if (key == "at") {
            if (!want(1, 1)) return false;
            l.at = std::max(0.0, nums[0]);
        } else if (key == "for") {
            if (!want(1, 1)) return false;
            if (nums[0] <= 0) return fail("for must be above 0");
            l.length = nums[0];
        } else if (key == "freq") {
            if (!sweep(l.freq)) return false;
        } else if (key == "gain") {
            if (!want(1, 1)) return false;
            l.gain = nums[0];
        } else if (key == "adsr") {
            if (!want(4, 4)) return false;
            l.attack = std::max(0.0, nums[0]);
            l.decay = std::max(0.0, nums[1]);
            l.sustain = std::clamp(nums[2], 0.0, 1.0);
            l.release = std::max(0.0, nums[3]);
        } else if (key == "lowpass") {
            if (!sweep(l.lowpass)) return false;
        } else if (key == "highpass") {
            if (!sweep(l.highpass)) return false;
        } else if (key == "bandpass") {
            if (!want(2, 2)) return false;
            if (nums[0] <= 0 || nums[1] <= 0) return fail("bandpass needs a frequency and a Q above 0");
            l.bandFreq = nums[0];
            l.bandQ = nums[1];
        } else if (key == "vibrato") {
            if (!want(2, 2)) return false;
            l.vibRate = nums[0];
            l.vibDepth = nums[1];
        } else if (key == "tremolo") {
            if (!want(2, 2)) return false;
            l.tremRate = nums[0];
            l.tremDepth = std::clamp(nums[1], 0.0, 1.0);
        } else if (key == "duty") {
            if (!want(1, 1)) return false;
            // Staying off 0 and 1 keeps both halves of the square wave, which would otherwise be a
            // constant level.
            l.duty = std::clamp(nums[0], 0.05, 0.95);
        } else if (key == "drive") {
            if (!want(1, 1)) return false;
            l.drive = std::max(1.0, nums[0]);
        } else if (key == "repeat") {
            if (!want(1, 1)) return false;
            // The lower bound limits the work: even a 60 s recipe starts no more than about 6,000
            // passes of a layer.
            if (nums[0] < 0.01) return fail("repeat must be at least 0.01 s");
            l.repeat = nums[0];
        } else if (key == "notes") {
            if (rest.size() < 2) return fail("notes needs a step and at least one note");
            char* end = nullptr;
            l.noteStep = std::strtod(rest[0].c_str(), &end);
            // Written as a negated comparison so that NaN, for which every comparison is false, is
            // refused too.
            if (end == rest[0].c_str() || *end || !(l.noteStep >= 0.01)) return fail("notes: the step must be at least 0.01 s");
            for (std::size_t i = 1; i < rest.size(); ++i) {
                auto f = noteFrequency(rest[i]);
                if (!f) return fail("notes: '" + rest[i] + "' is not a note (C4, F#3, Bb2) or a rest (-)");
                // Notes are appended, so a second "notes" line in a layer extends the melody,
                // while its step replaces the earlier one for all the notes.
                l.notes.push_back(*f);
            }
        } else {
            return fail("unknown layer setting '" + key + "'");
        }
    }
    // Checked after the last line because the settings may come in any order.
    if (r.length <= 0) {
        error = "the recipe needs a length";
        return false;
    }
    if (r.layers.empty()) {
        error = "the recipe has no layer";
        return false;
    }
    return true;
}

// Zavalishin's state-variable filter: stays stable while its cutoff sweeps.
struct Svf {
    // The filter's memory from one sample to the next. Each filter in a chain needs its own Svf,
    // or the signals would mix.
    double ic1 = 0, ic2 = 0;
    // mode 0 low, 1 high, 2 band
    double run(double x, double cutoff, double q, int mode, double rate) {
        // tan() grows without bound as the cutoff nears half the sample rate, so it is held below
        // that: at 22050 Hz the limit is 9922.5 Hz.
        cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
        double g = std::tan(std::numbers::pi * cutoff / rate), k = 1 / q;
        double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        // The high output is what remains of the input after the other two. The band output is not
        // scaled by k, so its gain at the centre frequency is q.
        return mode == 0 ? v2 : mode == 1 ? x - k * v1 - v2 : v1;
    }
};

// A xorshift generator. From a nonzero state it never reaches 0, and the result is spread over -1
// to 1.
struct Noise {
    std::uint32_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2 - 1;
    }
};

// The release is measured back from the end and multiplies whatever stage is running, so a short
// note still fades out. With a length of 0.1 and a release of 0.05, the level at 0.075 is half of
// what it would be.
double envelope(const Layer& l, double t, double length) {
    double e;
    // With an attack or decay of 0 its condition cannot hold, so the division by zero is never
    // reached.
    if (t < l.attack) e = t / l.attack;
    else if (t < l.attack + l.decay) e = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
    else e = l.sustain;
    double untilEnd = length - t;
    if (l.release > 0 && untilEnd < l.release) e *= std::max(0.0, untilEnd / l.release);
    return e;
}

// One pass of a layer (or of one note), `length` seconds, added into `out` from `start`.
void renderOnce(const Layer& l, double length, const Sweep& freq, std::size_t start, int rate, Noise& noise,
                std::vector<double>& out) {
    std::size_t n = std::size_t(length * rate);
    // Phase and filters start fresh on each pass, so notes do not inherit the ringing of the one
    // before. Only the noise generator carries on.
    Svf low, high, band;
    double phase = 0;
    // The second condition drops whatever would run past the buffer, so callers may start a pass
    // near its end.
    for (std::size_t i = 0; i < n && start + i < out.size(); ++i) {
        // `t` is seconds into this pass and `u` the fraction of it done, which drives the sweeps.
        double t = double(i) / rate, u = length > 0 ? t / length : 0;
        double f = freq.at(u);
        // Twelve semitones double the frequency, so a depth of 12 swings one octave either way.
        if (l.vibRate > 0) f *= std::pow(2.0, l.vibDepth * std::sin(2 * std::numbers::pi * l.vibRate * t) / 12);
        // Phase is accumulated instead of computed as f * t, so a changing frequency bends the
        // wave without jumps. Dropping the whole part keeps it from 0 up to 1, as the shapes below
        // expect.
        phase += f / rate;
        phase -= std::floor(phase);
        double x;
        switch (l.kind) {
            case Kind::Sine: x = std::sin(2 * std::numbers::pi * phase); break;
            case Kind::Square: x = phase < l.duty ? 1 : -1; break;
            case Kind::Saw: x = 2 * phase - 1; break;
            // Rises from -1 at phase 0 to 1 at phase 0.5 and falls back.
            case Kind::Triangle: x = 1 - 4 * std::fabs(phase - 0.5); break;
            default: x = noise.next(); break;
        }
        if (l.lowpass.set) x = low.run(x, l.lowpass.at(u), 0.707, 0, rate);
        if (l.highpass.set) x = high.run(x, l.highpass.at(u), 0.707, 1, rate);
        if (l.bandFreq > 0) x = band.run(x, l.bandFreq, l.bandQ, 2, rate);
        // Dividing by tanh(drive) maps an input of 1 back to 1, so more drive adds distortion
        // without raising that level. It follows the filters, so the harmonics it adds are not
        // filtered.
        if (l.drive > 1) x = std::tanh(x * l.drive) / std::tanh(l.drive);
        double g = l.gain * envelope(l, t, length);
        // The factor moves between 1 and 1 - depth, so tremolo only ever lowers the level.
        if (l.tremRate > 0) g *= 1 - l.tremDepth * 0.5 * (1 + std::sin(2 * std::numbers::pi * l.tremRate * t));
        out[start + i] += x * g;
    }
}

// Four combs and two all-passes in the manner of Schroeder: enough of a room for effects.
void reverb(std::vector<double>& s, int rate, double mix, double size) {
    static const double combMs[] = {29.7, 37.1, 41.1, 43.7};
    static const double allMs[] = {5.0, 1.7};
    std::vector<double> wet(s.size(), 0.0);
    // Ranges from 0.55 to 0.95 for sizes 0 to 1. Staying under 1 is what makes the echoes die
    // away.
    double feedback = 0.55 + 0.4 * size;
    for (double ms : combMs) {
        // Size also stretches the delays: at size 0.5 and 22050 Hz the first comb is 29.7 * 1.1 *
        // 22.05, or 720 samples.
        std::size_t d = std::size_t(ms * (0.6 + size) * rate / 1000);
        std::vector<double> line(std::max<std::size_t>(d, 1), 0.0);
        double damp = 0;
        // The combs run side by side on the dry input, each adding a quarter of its output to
        // `wet`.
        for (std::size_t i = 0, p = 0; i < s.size(); ++i, p = (p + 1) % line.size()) {
            double y = line[p];
            // A smoothing step inside the feedback loop, so each echo comes back duller than the
            // last.
            damp = y * 0.7 + damp * 0.3;
            line[p] = s[i] + damp * feedback;
            wet[i] += y * 0.25;
        }
    }
    for (double ms : allMs) {
        std::size_t d = std::max<std::size_t>(std::size_t(ms * rate / 1000), 1);
        std::vector<double> line(d, 0.0);
        // Unlike the combs, the all-passes run one after the other, each reworking `wet` in place.
        for (std::size_t i = 0, p = 0; i < wet.size(); ++i, p = (p + 1) % d) {
            double b = line[p], x = wet[i];
            line[p] = x + b * 0.5;
            wet[i] = b - x * 0.5;
        }
    }
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = s[i] * (1 - mix * 0.5) + wet[i] * mix;
}

}  // namespace

std::optional<SynthSound> synthesise(std::string_view text, std::string& error) {
    Recipe r;
    if (!parse(text, r, error)) return std::nullopt;
    const int rate = r.rate;
    std::size_t n = std::size_t(std::llround(r.length * rate));
    // Room for what rings past the end: folded back for a loop, cut otherwise.
    std::size_t tail = r.loop ? n : 0;
    // One more second for the reverb to ring on after the last pass of a loop.
    if (r.loop && r.reverbMix > 0) tail += std::size_t(rate);
    std::vector<double> mix(n + tail, 0.0);
    Noise noise{r.seed};
    for (const Layer& l : r.layers) {
        double layerEnd = l.length > 0 ? l.at + l.length : r.length;
        double length = std::max(0.0, layerEnd - l.at);
        // Without a repeat the step exceeds the recipe length, so there is one pass.
        double every = l.repeat > 0 ? l.repeat : r.length + 1;
        // The small margin absorbs rounding in the repeated additions, which could otherwise start
        // an extra pass a hair before the end.
        for (double start = l.at; start < r.length - 1e-9; start += every) {
            std::size_t from = std::size_t(std::llround(start * rate));
            if (l.notes.empty()) {
                renderOnce(l, length, l.freq, from, rate, noise, mix);
            } else {
                for (std::size_t k = 0; k < l.notes.size(); ++k) {
                    double when = k * l.noteStep;
                    if (when >= length - 1e-9) break;
                    // A rest makes no sound but still uses up its step.
                    if (l.notes[k] <= 0) continue;
                    // Each note is a pass with its own envelope, at a fixed pitch that replaces
                    // the layer's sweep. The last is cut to fit: a step of 0.2 in a length of 0.5
                    // gives notes at 0, 0.2 and 0.4, the third 0.1 long.
                    renderOnce(l, std::min(l.noteStep, length - when), {l.notes[k], l.notes[k], true},
                               from + std::size_t(std::llround(when * rate)), rate, noise, mix);
                }
            }
            if (l.repeat <= 0) break;
        }
    }
    // Runs before the folding below, so that a loop's reverb tail also carries over into its
    // start.
    if (r.reverbMix > 0) reverb(mix, rate, r.reverbMix, r.reverbSize);
    if (r.loop) {
        // Adds the overhang onto the beginning: with n = 100, sample 130 lands on 30. Reads start
        // at n and writes stay below it, so nothing is folded twice.
        for (std::size_t i = n; i < mix.size(); ++i) mix[i % n] += mix[i];
    } else {
        // A few milliseconds of fade at both ends: no click where the sound is cut.
        std::size_t fade = std::min<std::size_t>(n / 4, std::size_t(rate * 0.003));
        // The gain starts at 0, so the first and last samples become exactly silent. At 22050 Hz
        // the fade is 66 samples.
        for (std::size_t i = 0; i < fade; ++i) {
            double g = double(i) / fade;
            mix[i] *= g;
            mix[n - 1 - i] *= g;
        }
    }
    mix.resize(n);
    double loudest = 0;
    for (double v : mix) loudest = std::max(loudest, std::fabs(v));
    // Scaling sets the loudest sample to the peak, raising quiet mixes as well, so layer gains
    // matter only relative to one another. A silent mix gets 0 and avoids the division.
    double scale = loudest > 0 ? r.peak / loudest : 0;
    SynthSound out;
    out.sampleRate = rate;
    out.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out.samples[i] = std::int16_t(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767));
    return out;
}

}  // namespace content
