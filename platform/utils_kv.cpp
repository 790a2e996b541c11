/*
 * Gathers the game's small helpers: float comparison and number text, angle and follow arithmetic,
 * string escaping and case mapping, timestamped logging, renderer switching and outlined labels.
 * The kvnum functions lie underneath: the follow helpers lean on Approximately, Sign and
 * DeltaAngle, and Log prints its clock through generalText. Functions with Step in their name
 * return an amount to add to the current value, while SmoothFollow and SmoothVector return the new
 * value itself. A few results are built on first use and kept, namely the smallest float, the
 * table of number texts and the two case tables.
 */
#include "platform/utils_kv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/ui/gui.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/missing_component.h"
#include "engine/render/renderer.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

// ---------------------------------------------------------------------------
// kvnum
// ---------------------------------------------------------------------------

namespace kvnum {

// Finds out whether the processor keeps subnormal floats. Where they are flushed to zero,
// denorm_min would act as 0 and make a useless tolerance, so the smallest normal float is returned
// instead.
float detectSmallestPositiveFloat() {
    // volatile keeps the compiler from folding the test away at build time.
    volatile float smallestNormal = std::numeric_limits<float>::min();
    volatile float half = smallestNormal / 2.0f;                        // zero when results are flushed
    volatile float subnormal = std::numeric_limits<float>::denorm_min();  // reads as zero when inputs are
    bool kept = half != 0.0f && subnormal > 0.0f;
    return kept ? std::numeric_limits<float>::denorm_min() : std::numeric_limits<float>::min();
}

float smallestPositiveFloat() {
    // Measured once, so the answer reflects the floating-point mode of the thread that calls
    // first.
    static const float value = detectSmallestPositiveFloat();
    return value;
}

// Zero counts as positive, -0 included; SmoothFollow relies on this.
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

namespace {
float maxOf(float a, float b) { return a > b ? a : b; }
float minOf(float a, float b) { return a < b ? a : b; }
}  // namespace

bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, so 1000 and 1000.0005 match (limit
    // 0.001) but 0 and 0.000001 do not. The smallest-float term keeps the limit above zero,
    // without which 0 would not match 0 under the strict comparison.
    return std::fabs(b - a) < maxOf(0.000001f * maxOf(std::fabs(a), std::fabs(b)), smallestPositiveFloat() * 8.0f);
}

float Repeat(float t, float length) {
    // Flooring wraps negatives upwards: -30 with length 360 gives -30 + 360 = 330. The two tests
    // below only catch rounding at the edges.
    float r = t - std::floor(t / length) * length;
    if (r < 0.0f) return 0.0f;
    if (r > length) return length;
    return r;
}

// Shortest signed turn, above -180 and up to 180: from 350 to 10 the difference -340 wraps to 20,
// and from 10 to 350 the 340 becomes -20. An exact half turn comes out as +180.
float DeltaAngle(float current, float target) {
    float r = Repeat(target - current, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    return r;
}

float Clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    return minOf(v, 1.0f);
}

namespace {
// Shortest round-trip digits laid out the way the game's logs have always shown
// numbers: plain while the decimal point sits within `precision` digits (or the
// digit count, if longer) and the value is at least 1e-4; scientific otherwise.
template <class T>
std::string general(T value, int precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Zero has no leading digit to place a decimal point by, so it is answered here with its sign
    // kept.
    if (value == 0) return std::signbit(value) ? "-0" : "0";

    char buffer[64];
    // Without a precision argument to_chars writes the fewest digits that read back to the same
    // value, whatever the locale. Such text is far shorter than 64 characters, so the error code
    // is not looked at.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));  // "-1.2345e+02"
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    auto e = sci.find('e');
    std::string digits;
    // Splits the text into bare digits and an exponent: "1.2345e+02" becomes "12345" and 2, hence
    // a scale of 3.
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(e + 1);
    // from_chars does not accept a leading plus sign.
    if (expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    const int count = static_cast<int>(digits.size());
    const int scale = exponent + 1;  // digits before the decimal point
    std::string out = negative ? "-" : "";
    // For a float (precision 7), 1234567 has scale 7 and stays plain, while 1e7 has scale 8 and
    // becomes "1E+07". At the small end 0.0001 has scale -3 and stays plain; 0.00001 has -4 and
    // becomes "1E-05".
    if (scale > std::max(count, precision) || scale < -3) {
        out += digits[0];
        if (count > 1) out += '.' + digits.substr(1);
        int shown = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "E-" : "E+";
        if (shown < 10) out += '0';
        out += std::to_string(shown);
    } else if (scale <= 0) {
        // 0.05 has digits "5" and scale -1, so one zero goes between the point and the digits.
        out += "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    } else {
        // 1200 is digits "12" with scale 4 and gets two zeros appended; 123.45 has scale 3 and is
        // split after "123".
        out += digits.substr(0, std::min(count, scale));
        if (scale > count) out += std::string(static_cast<std::size_t>(scale - count), '0');
        if (count > scale) out += '.' + digits.substr(static_cast<std::size_t>(scale));
    }
    return out;
}
}  // namespace

std::string generalText(double value) { return general(value, 15); }
// Formats the float's own shortest digits, so 0.1f reads "0.1"; widened to double first it would
// read "0.10000000149011612".
std::string generalText(float value) { return general(value, 7); }

}  // namespace kvnum

// ---------------------------------------------------------------------------
// Numeric helpers
// ---------------------------------------------------------------------------

using kvnum::Approximately;
using kvnum::DeltaAngle;
using kvnum::Sign;

int Utils_kv::nbRandom(int max) { return engine::Random::range(0, max); }

bool Utils_kv::nbRandomIf() { return engine::Random::range(0, 2) != 0; }

int Utils_kv::nbRandomSens() { return engine::Random::range(0, 2) != 0 ? 1 : -1; }

namespace {
float normalizeComponent(float from, float to, bool shortAngle) {
    float d = to - from;
    if (shortAngle) {
        // Shifts the target by one turn so that plain interpolation takes the short way: from 350
        // to 10 it returns 370, from 10 to 350 it returns -10. Only a single turn is applied, so
        // both angles should lie within the same 360 degrees.
        if (std::fabs(d) > 180.0f) return static_cast<double>(d) < 0.0 ? to + 360.0f : to - 360.0f;
    } else if (std::fabs(d) < 180.0f && to != from) {
        return to + 360.0f;
    }
    return to;
}

// The step that never carries `current` past `target`; the sums are compared in double.
float boundedStep(float current, float target, float fwd, float back) {
    if (current < target) {
        if (static_cast<double>(current) + static_cast<double>(fwd) > static_cast<double>(target))
            return target - current;
        return fwd;
    }
    if (current > target) {
        if (static_cast<double>(current) - static_cast<double>(back) < static_cast<double>(target))
            return target - current;
        return -back;
    }
    return 0.0f;
}

using kvnum::minOf;
}  // namespace

// Returns a replacement for pos2, axis by axis; pos serves only as the reference.
engine::Vector3 Utils_kv::normalizeAngle(engine::Vector3 pos, engine::Vector3 pos2, bool shortAngle) {
    return {normalizeComponent(pos.x, pos2.x, shortAngle), normalizeComponent(pos.y, pos2.y, shortAngle),
            normalizeComponent(pos.z, pos2.z, shortAngle)};
}

// Corrects by one turn at most, so the result lies within -180 to 180 only for inputs from -540 to
// 540.
float Utils_kv::Angle180(float angle) {
    if (angle > 180.0f) return angle - 360.0f;
    if (angle < -180.0f) return angle + 360.0f;
    return angle;
}

// Here start is the centre and end the half-width, both edges included: start 4 and end 2 accept 2
// to 6. A negative end accepts nothing.
bool Utils_kv::IsInRange(float x, float start, float end) {
    double low = static_cast<double>(start) - static_cast<double>(end);
    double high = static_cast<double>(start) + static_cast<double>(end);
    return low <= x && x <= high;
}

float Utils_kv::SmoothFollow(float current, float target, float smoothIncrease) {
    // A change of sign skips straight to the far side of zero, whatever the increment: 5 towards
    // -3 gives -0.0001, and later calls walk on from there. Plain 0 would not do when going down,
    // since Sign counts it as positive and the value would never get past it.
    if (Sign(current) != Sign(target)) return current >= 0.0f ? -0.0001f : 0.0f;
    if (current < target) {
        float next = current + smoothIncrease;
        return next > target ? target : next;
    }
    if (current > target) {
        float next = current - smoothIncrease;
        return next < target ? target : next;
    }
    return current;
}

float Utils_kv::LerpFollowStep(float current, float target, float InverseSpeed, float maxSpeedFwd,
                               float maxSpeedBack) {
    if (Approximately(current, target)) return 0.0f;
    // A larger InverseSpeed means a slower approach: from 2 to 10 with 4 the step is 8 / 4 = 2,
    // before the cap for its direction applies.
    float step = std::fabs(std::fabs(current) - std::fabs(target)) / InverseSpeed;
    return boundedStep(current, target, minOf(step, maxSpeedFwd), minOf(step, maxSpeedBack));
}

float Utils_kv::LerpFollowStepChangeSign(float current, float target, float InverseSpeed, float maxSpeed,
                                         float maxSpeedChange) {
    // A target of about zero is not a crossing, so the approach to it stays proportional.
    bool changesSign = !Approximately(target, 0.0f) && Sign(current) != Sign(target);
    if (Approximately(current, target)) return 0.0f;
    float step = std::fabs(std::fabs(current) - std::fabs(target)) / InverseSpeed;
    // Between 4 and -4 the magnitudes do not differ and step is 0, so a crossing uses the fixed
    // maxSpeedChange to keep moving.
    float s = changesSign ? maxSpeedChange : minOf(step, maxSpeed);
    return boundedStep(current, target, s, s);
}

float Utils_kv::DividedFollowAngleStep(float current, float target, float InverseSpeed) {
    // Works on the wrapped difference, so from 350 to 10 with InverseSpeed 4 the step is +5, not
    // -85.
    float d = DeltaAngle(current, target);
    if (std::fabs(static_cast<double>(d)) < 0.001) return 0.0f;
    return d / InverseSpeed;
}

float Utils_kv::DividedFollowStep(float current, float target, float InverseSpeed) {
    float d = target - current;
    // Each step covers a fixed share of the gap, so the gap shrinks without quite closing: from 0
    // to 10 with 5 the steps are 2, then 1.6. Below 0.001 the motion stops, short of the exact
    // target.
    if (std::fabs(static_cast<double>(d)) < 0.001) return 0.0f;
    return d / InverseSpeed;
}

float Utils_kv::AngleTarget01(float current, float target, float offset) {
    // Gives 1 when aligned, falling evenly to 0 at offset degrees either way: 30 degrees off with
    // an offset of 90 gives about 0.67.
    return 1.0f - kvnum::Clamp01(std::fabs(DeltaAngle(current, target)) / offset);
}

engine::Vector3 Utils_kv::SmoothVector(engine::Vector3 current, engine::Vector3 target, float InverseSpeed) {
    return {current.x + DividedFollowStep(current.x, target.x, InverseSpeed),
            current.y + DividedFollowStep(current.y, target.y, InverseSpeed),
            current.z + DividedFollowStep(current.z, target.z, InverseSpeed)};
}

std::string Utils_kv::NbToPos(int nb) {
    switch (nb) {
        case 0: return "0";
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: return std::to_string(nb) + "th";
    }
}

float Utils_kv::DistanceFast(engine::Vector3 v1, engine::Vector3 v2) {
    // Sums the distances along x and z and ignores height, saving the square root. Offsets of 3
    // and 4 give 7 where the straight line is 5, so thresholds must be chosen for this measure.
    return std::fabs(v2.x - v1.x) + std::fabs(v2.z - v1.z);
}

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

namespace {
constexpr int kSharedTexts = 300;

const std::array<std::string, kSharedTexts>& sharedTexts() {
    // At most three digits each: every one fits the string's own buffer, so the
    // table costs no heap at all, not even when it is built.
    static const std::array<std::string, kSharedTexts> texts = [] {
        std::array<std::string, kSharedTexts> t;
        // Slot i holds the text of i + 1, which is why toStringFast looks up valuee - 1.
        for (int i = 0; i < kSharedTexts; ++i) t[static_cast<std::size_t>(i)] = std::to_string(i + 1);
        return t;
    }();
    return texts;
}

std::string_view escapeOf(char c) {
    switch (c) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        case '&': return "&amp;";
        // An empty view tells the caller to keep the character as it is.
        default: return {};
    }
}

bool isAsciiLetter(int c) { return (c >= 65 && c <= 90) || (c >= 97 && c <= 122); }

// The first UTF-16 code unit of the UTF-8 sequence at `i`; U+FFFD for a broken one.
std::uint32_t utf16UnitAt(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return 0xFFFD;
    // Strips the length bits from the lead byte. For C3 A9 the mask is 0x1F, leaving 3, and adding
    // the low six bits of A9 gives 0xE9.
    std::uint32_t cp = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char c = byte(i + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp > 0xFFFF) return 0xD800 + ((cp - 0x10000) >> 10);  // the high surrogate comes first
    return cp;
}

[[noreturn]] void throwOutsideTable(std::string_view text, std::size_t index) {
    // Everything before `index` was ASCII, so the byte index is the character index.
    throw std::out_of_range("ToLowerStringFast: character " + std::to_string(index) + " has code " +
                            std::to_string(utf16UnitAt(text, index)) + ", outside the 128-entry lookup text");
}
}  // namespace

Utils_kv::IntText Utils_kv::toStringFast(int valuee) {
    // Hands out a pointer into the static table, which is never changed after it is built. Zero,
    // negatives and values above 300 carry a string of their own.
    if (valuee >= 1 && valuee <= kSharedTexts) return IntText(&sharedTexts()[static_cast<std::size_t>(valuee - 1)]);
    return IntText(std::to_string(valuee));
}

std::optional<std::string> Utils_kv::goodEscapeString(std::optional<std::string> mystr) {
    // An absent string stays absent rather than becoming an empty one.
    if (!mystr) return mystr;
    const std::string& in = *mystr;
    std::size_t first = in.find_first_of("<>\"'&");
    if (first == std::string::npos) return mystr;
    std::string out;
    out.reserve(in.size() + 16);
    out.append(in, 0, first);
    // One pass over the input, so the ampersands of inserted entities are not escaped again. Text
    // that is already escaped is, though: "&lt;" becomes "&amp;lt;".
    for (std::size_t i = first; i < in.size(); ++i) {
        std::string_view entity = escapeOf(in[i]);
        if (entity.empty()) out += in[i];
        else out += entity;
    }
    return out;
}

std::optional<std::string> Utils_kv::getEscapedString(std::optional<std::string> ToEscape) {
    return goodEscapeString(std::move(ToEscape));
}

void Utils_kv::InitlookUp() {
    // Every ASCII character that is not a letter keeps the dash, digits and spaces included, so
    // "Hi 5" maps to "hi--".
    std::string lower(128, '-'), upper(128, '-');
    for (int i = 0; i < 128; ++i) {
        if (!isAsciiLetter(i)) continue;
        lower[static_cast<std::size_t>(i)] = static_cast<char>(i >= 65 && i <= 90 ? i + 32 : i);
        upper[static_cast<std::size_t>(i)] = static_cast<char>(i >= 97 && i <= 122 ? i - 32 : i);
    }
    _lookupStringL = std::move(lower);
    _lookupStringU = std::move(upper);
}

std::string Utils_kv::ToLowerStringFast(std::string_view ActualString) {
    // The tables are filled on the first call, so callers need not run InitlookUp themselves.
    if (!_lookupStringL->has_value() || !_lookupStringU->has_value()) InitlookUp();
    const std::string& table = **_lookupStringL;
    std::string out(ActualString.size(), '\0');
    for (std::size_t i = 0; i < ActualString.size(); ++i) {
        auto code = static_cast<unsigned char>(ActualString[i]);
        // Any byte of 128 or more starts (or continues) a character of code 128 or more.
        if (code >= table.size()) throwOutsideTable(ActualString, i);
        out[i] = table[code];
    }
    return out;
}

char16_t Utils_kv::ToLowerFastIf(char16_t c) {
    // The cast wraps characters below 'A' round to large numbers, so one comparison checks both
    // ends of the range. Other characters come back unchanged, unlike with the lookup table.
    return static_cast<std::uint16_t>(c - u'A') < 26u ? static_cast<char16_t>(c + 32) : c;
}

char16_t Utils_kv::ToUpperFastIf(char16_t c) {
    return static_cast<std::uint16_t>(c - u'a') < 26u ? static_cast<char16_t>(c - 32) : c;
}

// ---------------------------------------------------------------------------
// Diagnostics and drawing
// ---------------------------------------------------------------------------

void Utils_kv::Log(std::string_view msg) {
    // The clock is a float in the game's eyes; widening shows all of its digits.
    // Before any world runs (static set-up, tools) the clock reads 0.
    double clock = engine::World::currentOrNull() ? engine::Time::time() : 0.0;
    // Narrowed and widened again on purpose: a clock of 0.1 prints as 0.10000000149011612.
    double time = static_cast<double>(static_cast<float>(clock));
    std::string line = kvnum::generalText(time);
    line += " : ";
    line += msg;
    engine::Log::info(line);
}

// Without this overload a string literal would pick Log(bool), because pointer to bool is a
// built-in conversion and ranks above building a string_view. Null logs an empty message.
void Utils_kv::Log(const char* msg) { Log(std::string_view(msg ? msg : "")); }

void Utils_kv::Log(float msg) { Log(std::string_view(kvnum::generalText(msg))); }

void Utils_kv::Log(bool msg) { Log(std::string_view(msg ? "True" : "False")); }

namespace {
void setRenderer(engine::GameObject& object, bool enable) {
    auto* renderer = object.getComponent<engine::Renderer>();
    // A child without a renderer is an error, and children handled before it keep their new state.
    if (!renderer) throw engine::MissingComponentException("Renderer", object);
    renderer->setEnabled(enable);
}
}  // namespace

// Reaches the direct children only; neither the object's own renderer nor deeper levels are
// touched.
void Utils_kv::rendererEnable(engine::GameObject& obj, bool enable) {
    for (engine::Transform* child : obj.transform().children()) setRenderer(child->gameObject(), enable);
}

// Switches exactly the second level down; the children in between need no renderer and are left as
// they are.
void Utils_kv::rendererLevel2Enable(engine::GameObject& obj, bool enable) {
    for (engine::Transform* child : obj.transform().children())
        for (engine::Transform* grandchild : child->children()) setRenderer(grandchild->gameObject(), enable);
}

void Utils_kv::drawOutline(std::string_view style, std::string_view msg, engine::Rect position,
                           engine::Color colorIn, engine::Color colorOut, int outlineSize, bool lowFps) {
    const float x = position.x, y = position.y, w = position.width, h = position.height;
    if (!lowFps) {
        // Writes to the skin's own style, so the colour outlasts this call; once the function
        // returns, the style is left with colorIn.
        engine::GUI::skin().getStyle(style).normal.textColor = colorOut;
        const float s = static_cast<float>(outlineSize);
        // Written out rather than as offsets: an added 0 would turn -0 into +0.
        const engine::Rect copies[] = {
            {x - 1, y - 1, w, h}, {x + 1, y - 1, w, h}, {x + 1, y + 1, w, h}, {x - 1, y + 1, w, h},
            {x - s, y, w, h},     {x + s, y, w, h},     {x, y - s, w, h},     {x, y + s, w, h},
        };
        // The copies must be drawn before the main label, which then covers their middle and
        // leaves only the rim in colorOut. Diagonal copies sit 1 unit away, straight ones
        // outlineSize units.
        for (const engine::Rect& at : copies) engine::GUI::Label(at, msg, style);
    }
    engine::GUI::skin().getStyle(style).normal.textColor = colorIn;
    engine::GUI::Label(position, msg, style);
}
