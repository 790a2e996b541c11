#pragma once
// Utils_kv: the game's static utility library — numeric helpers, text helpers,
// time-stamped log shortcuts, renderer switches and outlined labels.
//
// Results are bit-exact: every step is single precision (float) unless a
// comment says double, and float expressions are never contracted into fused
// multiply-adds (the project builds with -std=c++20, where GCC keeps
// -ffp-contract=off).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/missing_component.h"
#include "engine/core/statics.h"

/// The engine's float math that the helpers are defined by, and the engine's
/// general number format. Candidates for engine/ once it grows a math module.
namespace kvnum {

/// The smallest positive float this processor keeps: the smallest subnormal,
/// or the smallest normal float when subnormals are flushed to zero. Checked
/// at run time, once.
float smallestPositiveFloat();
/// The check itself, made anew on every call, under the current float mode.
float detectSmallestPositiveFloat();
/// 1 when v >= 0 (zero and minus zero included), else -1.
float Sign(float v);
/// |b - a| < max(1e-6 * max(|a|, |b|), 8 * smallestPositiveFloat()).
bool Approximately(float a, float b);
/// t - floor(t / length) * length, clamped to [0, length].
float Repeat(float t, float length);
/// The shortest signed turn from `current` to `target`, in (-180, 180].
float DeltaAngle(float current, float target);
/// 0 below 0, 1 above 1.
float Clamp01(float v);

/// A double in the game's general numeric format: the shortest digits that
/// read back to the same double, written plainly ("2.5", "0.0001",
/// "123456789012345") for 1e-4 <= |v| < 1e15 — or beyond, as long as no zero
/// has to be padded — and otherwise as "1.5E+300", "1E-05". NaN is "NaN",
/// infinities "Infinity" and "-Infinity", minus zero "-0".
std::string generalText(double value);
/// The same for a float, with the shortest digits of a float and plain
/// writing up to 1e7 ("0.1", "1234567", "16777216", but "1E+07").
std::string generalText(float value);

}  // namespace kvnum

class Utils_kv {
public:
    // --- Numeric helpers ------------------------------------------------------

    /// Uniform in [0, max) from the engine's generator. Callers pass max >= 1.
    static int nbRandom(int max);
    /// Even odds.
    static bool nbRandomIf();
    /// 1 or -1 at even odds.
    static int nbRandomSens();

    /// `pos2` with each component moved by one turn of 360 against `pos`'s.
    /// shortAngle: when they are more than 180 apart, towards `pos` (one
    /// correction only). Otherwise: when they are less than 180 apart and
    /// differ, +360.
    static engine::Vector3 normalizeAngle(engine::Vector3 pos, engine::Vector3 pos2, bool shortAngle);
    /// One correction by 360 into [-180, 180]: 540 gives 180.
    static float Angle180(float angle);
    /// start - end <= x <= start + end, bounds computed and compared in double.
    static bool IsInRange(float x, float start, float end);
    /// One step of `smoothIncrease` towards `target`, clamped at it. When the
    /// signs differ the value is first carried just across zero: -0.0001 from
    /// the positive side (zero counts as positive), 0 from the negative one.
    static float SmoothFollow(float current, float target, float smoothIncrease);
    /// The amount to add to `current`: the difference of the magnitudes over
    /// InverseSpeed, capped by maxSpeedFwd (upwards) or maxSpeedBack
    /// (downwards), never past `target`; 0 when they are approximately equal.
    static float LerpFollowStep(float current, float target, float InverseSpeed, float maxSpeedFwd,
                                float maxSpeedBack);
    /// As LerpFollowStep with one cap, except that a move towards a target of
    /// the other sign (and not approximately 0) steps by maxSpeedChange.
    static float LerpFollowStepChangeSign(float current, float target, float InverseSpeed, float maxSpeed,
                                          float maxSpeedChange);
    /// DeltaAngle(current, target) / InverseSpeed; 0 when the turn is below 0.001.
    static float DividedFollowAngleStep(float current, float target, float InverseSpeed);
    /// (target - current) / InverseSpeed; 0 when the distance is below 0.001.
    static float DividedFollowStep(float current, float target, float InverseSpeed);
    /// 1 when the angles agree, falling linearly to 0 at `offset` degrees apart.
    static float AngleTarget01(float current, float target, float offset);
    /// Each component moved by DividedFollowStep, x then y then z.
    static engine::Vector3 SmoothVector(engine::Vector3 current, engine::Vector3 target, float InverseSpeed);
    /// "0", "1st", "2nd", "3rd", else the digits and "th" (11th, 22th, -1th).
    static std::string NbToPos(int nb);
    static bool IntToBool(int i) { return i != 0; }
    static int BoolToInt(bool i) { return i ? 1 : 0; }
    /// (x, z): the height is dropped.
    static engine::Vector2 V3ToV2(engine::Vector3 tmp) { return {tmp.x, tmp.z}; }
    /// |dx| + |dz| on the ground plane; heights ignored, no square root.
    static float DistanceFast(engine::Vector3 v1, engine::Vector3 v2);

    // --- Text helpers ---------------------------------------------------------

    /// The decimal text of an int as toStringFast gives it: for 1..300 the shared
    /// constant text, which lives for the whole run and is the same object on
    /// every call; for any other value a text of its own.
    class IntText {
    public:
        /// The text; for a shared one the reference stays valid for the run.
        const std::string& str() const& { return m_shared ? *m_shared : m_own; }
        /// From a temporary: the own text moves out, a shared one is copied
        /// (three characters at most, so no allocation). No implicit conversion
        /// exists, so no reference into a dying temporary can be taken by accident.
        std::string str() && { return m_shared ? *m_shared : std::move(m_own); }
        /// The run-long constant, or nullptr when this text is its own.
        const std::string* shared() const { return m_shared; }
        friend bool operator==(const IntText& a, std::string_view b) { return a.str() == b; }

    private:
        friend class Utils_kv;
        explicit IntText(const std::string* shared) : m_shared(shared) {}
        explicit IntText(std::string own) : m_own(std::move(own)) {}
        const std::string* m_shared = nullptr;
        std::string m_own;
    };

    /// 1..300 index the 300 constant texts (no formatting, no allocation);
    /// other values are formatted as by std::to_string.
    static IntText toStringFast(int valuee);

    /// XML escaping of the five predefined entities (< > " ' &), in one pass.
    /// Null gives null; a text with none of them comes back as the argument
    /// itself, moved through without a copy.
    static std::optional<std::string> goodEscapeString(std::optional<std::string> mystr);
    /// The same as goodEscapeString.
    static std::optional<std::string> getEscapedString(std::optional<std::string> ToEscape);

    /// One lookup per character: ASCII letters lower-cased, every other code
    /// below 128 becomes "-"; same length. A character of code 128 or more
    /// (any non-ASCII UTF-8 sequence) throws std::out_of_range naming its
    /// UTF-16 code and yields nothing. Builds the lookup texts on first use.
    static std::string ToLowerStringFast(std::string_view ActualString);
    /// (Re)builds the two 128-character lookup texts.
    static void InitlookUp();
    /// A..Z to a..z; every other code unchanged. No lookup text.
    static char16_t ToLowerFastIf(char16_t c);
    /// a..z to A..Z; every other code unchanged. No lookup text.
    static char16_t ToUpperFastIf(char16_t c);

    // --- Diagnostics and drawing ----------------------------------------------

    /// Info line "<time> : <msg>": the game clock as a float, widened to double
    /// and written in the general format of a double (kvnum::generalText).
    static void Log(std::string_view msg);
    /// A null pointer writes an empty message.
    static void Log(const char* msg);
    /// The message in the general format of a float.
    static void Log(float msg);
    /// "True" or "False".
    static void Log(bool msg);

    /// Sets the renderer of each child of `obj`, in order. A child without a
    /// renderer throws engine::MissingComponentException; the children before it
    /// keep their new state. `obj` itself and deeper levels are untouched.
    static void rendererEnable(engine::GameObject& obj, bool enable);
    /// The same for each grandchild, child by child, in order.
    static void rendererLevel2Enable(engine::GameObject& obj, bool enable);

    /// Draws `msg` with the current skin's style `style` during the label pass:
    /// unless lowFps, eight copies in `colorOut` at (-1,-1) (+1,-1) (+1,+1)
    /// (-1,+1) (-s,0) (+s,0) (0,-s) (0,+s), s = outlineSize; then one in
    /// `colorIn` at `position`. The style keeps `colorIn` as its normal text colour.
    static void drawOutline(std::string_view style, std::string_view msg, engine::Rect position,
                            engine::Color colorIn, engine::Color colorOut, int outlineSize, bool lowFps);

private:
    // None until built; reset between tests like every static.
    static inline engine::Static<std::optional<std::string>> _lookupStringL;
    static inline engine::Static<std::optional<std::string>> _lookupStringU;
};
