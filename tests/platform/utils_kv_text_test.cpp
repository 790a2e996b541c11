// Text helpers: the shared integer texts, XML escaping and the lookup-based
// lower-casing, with the UTF-16 view of characters the helpers are defined by.

#include <climits>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/utils_kv.h"
#include "tests/support/engine_test.h"

namespace {

// Checks identity as well as content: two calls must hand out the same address, not just equal
// texts.
TEST(UtilsKvText, ToStringFastSharesOneConstantPerValueFrom1To300) {
    for (int v = 1; v <= 300; ++v) {
        const auto first = Utils_kv::toStringFast(v);
        const auto again = Utils_kv::toStringFast(v);
        // Has to come first and end the test on failure, because two null pointers would pass the
        // comparison that follows.
        ASSERT_NE(first.shared(), nullptr) << v;
        EXPECT_EQ(first.shared(), again.shared()) << "the same object on every call: " << v;
        // str() refers to the shared constant itself, so reading it makes no copy.
        EXPECT_EQ(&first.str(), first.shared());
        EXPECT_EQ(first.str(), std::to_string(v));
    }
    EXPECT_EQ(Utils_kv::toStringFast(1).str(), "1");
    EXPECT_EQ(Utils_kv::toStringFast(300).str(), "300");
}

// Outside 1 to 300 the result holds its own text and shared() is null. The list takes the
// neighbours 0 and 301 to pin the limits, and INT_MIN because its magnitude has no int of its own.
TEST(UtilsKvText, ToStringFastFormatsEveryOtherValueAnew) {
    for (int v : {0, 301, -5, -1, 1000, INT_MIN, INT_MAX}) {
        const auto text = Utils_kv::toStringFast(v);
        EXPECT_EQ(text.shared(), nullptr) << v;
        EXPECT_EQ(text.str(), std::to_string(v));
    }
    // Out of a temporary the text moves (or, shared, is copied) into a plain string.
    std::string owned = Utils_kv::toStringFast(-42).str();
    // 42 is in the shared range, so the text must be copied out even though the wrapper is a
    // temporary. Moving it would empty the constant for every later caller.
    std::string copied = Utils_kv::toStringFast(42).str();
    EXPECT_EQ(owned, "-42");
    EXPECT_EQ(copied, "42");
    EXPECT_TRUE(Utils_kv::toStringFast(7) == "7");
}

using Escape = std::optional<std::string> (*)(std::optional<std::string>);
// Both functions must meet the same contract, so the tests below run each case through the two of
// them.
const Escape kEscapes[] = {&Utils_kv::goodEscapeString, &Utils_kv::getEscapedString};

// Each input character is replaced once and the output is not scanned again: "<" gives "&lt;", but
// an input of "&lt;" gives "&amp;lt;". Escaping a text twice therefore changes it.
TEST(UtilsKvText, EscapingReplacesTheFivePredefinedEntities) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b", "a&lt;b"},
        {"a>b", "a&gt;b"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&apos;s"},
        {"&lt;", "&amp;lt;"},  // no entity is recognised on input
        {"<&>'\"", "&lt;&amp;&gt;&apos;&quot;"},
        {"héllo & co", "héllo &amp; co"},
        {"plain", "plain"},
        {"", ""},
    };
    for (Escape escape : kEscapes) {
        for (const auto& c : cases) EXPECT_EQ(escape(std::string(c.in)), std::string(c.out)) << c.in;
        // Null and empty stay distinct: null comes back as null, while the empty string in the
        // table comes back empty.
        EXPECT_EQ(escape(std::nullopt), std::nullopt) << "null gives null";
    }
}

TEST(UtilsKvText, EscapingHandsBackTheArgumentItselfWhenNothingNeedsEscaping) {
    for (Escape escape : kEscapes) {
        // The length matters: a short string lives inside the object, so its address would change
        // even on a move. At 200 characters the buffer is on the heap and keeps its address when
        // ownership passes on.
        std::optional<std::string> text = std::string(200, 'x');  // well beyond the small-string buffer
        const char* buffer = text->data();
        std::optional<std::string> result = escape(std::move(text));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->data(), buffer) << "moved through, not copied";
    }
}

// ASCII letters are lowered and the rest, digits included, become a dash, one for each character:
// ", " gives two. The zero character is built with an explicit count, since a plain literal would
// end before it.
TEST(UtilsKvText, ToLowerStringFastLowersLettersAndDashesTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"A1b", "a-b"},
        {"", ""},
        {"Hello, World!", "hello--world-"},
        {"AZaz@[`{", "azaz----"},
        {"\t\n\x7f", "---"},
        {std::string(1, '\0'), "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils_kv::ToLowerStringFast(c.in), c.out) << c.in;
}

TEST(UtilsKvText, ToLowerStringFastTableCoversEveryAsciiCode) {
    testing_support::resetProcessState();  // the lookup texts are built by the first call
    // Each character sits at the index equal to its code, so position i of the result is the
    // lookup entry for code i.
    std::string all(128, '\0');
    for (int i = 0; i < 128; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
    std::string lowered = Utils_kv::ToLowerStringFast(all);
    Utils_kv::InitlookUp();  // a rebuild gives the same content
    // Stops here if the rebuilt lookup differs, since the per-code checks below read only the
    // result from before the rebuild.
    ASSERT_EQ(Utils_kv::ToLowerStringFast(all), lowered);
    for (int i = 0; i < 128; ++i) {
        bool upper = i >= 'A' && i <= 'Z', lower = i >= 'a' && i <= 'z';
        char expected = upper ? static_cast<char>(i + 32) : lower ? static_cast<char>(i) : '-';
        EXPECT_EQ(lowered[static_cast<std::size_t>(i)], expected) << "code " << i;
    }
}

// Positions and codes count UTF-16 units, not bytes: the two bytes of é are one character with
// code 233. A character beyond 16 bits is reported by the first half of its surrogate pair, 55357,
// and malformed bytes read as the replacement character 65533. The first such character ends the
// call with an exception.
TEST(UtilsKvText, ToLowerStringFastFailsOnCodesOf128AndMore) {
    const struct {
        std::string in;
        const char* message;
    } cases[] = {
        {"\xc3\xa9", "ToLowerStringFast: character 0 has code 233, outside the 128-entry lookup text"},  // é
        {"abc\xc3\xa9", "ToLowerStringFast: character 3 has code 233, outside the 128-entry lookup text"},
        {"\xe2\x82\xac", "ToLowerStringFast: character 0 has code 8364, outside the 128-entry lookup text"},  // €
        {"\xf0\x9f\x98\x80", "ToLowerStringFast: character 0 has code 55357, outside the 128-entry lookup text"},
        {"\xff", "ToLowerStringFast: character 0 has code 65533, outside the 128-entry lookup text"},  // broken
        {"\xc3", "ToLowerStringFast: character 0 has code 65533, outside the 128-entry lookup text"},
    };
    for (const auto& c : cases) {
        try {
            Utils_kv::ToLowerStringFast(c.in);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The codes right beside the letter ranges, 64, 91, 96 and 123, catch a bound that is off by one.
// 'A' + 0x100 has the low byte of 'A' and catches a cut to eight bits. Unlike the string version,
// these return other characters unchanged and accept codes of 128 and more.
TEST(UtilsKvText, FastCaseOfOneCharacterTouchesLettersOnly) {
    const struct {
        char16_t c, lower, upper;
    } cases[] = {
        {64, 64, 64},   // @
        {'A', 'a', 'A'}, {'Z', 'z', 'Z'},
        {91, 91, 91},   // [
        {96, 96, 96},   // `
        {'a', 'a', 'A'}, {'z', 'z', 'Z'},
        {123, 123, 123},  // {
        {0, 0, 0},      {0xC0, 0xC0, 0xC0}, {0xFFFF, 0xFFFF, 0xFFFF}, {'A' + 0x100, 'A' + 0x100, 'A' + 0x100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils_kv::ToLowerFastIf(c.c), c.lower) << static_cast<int>(c.c);
        EXPECT_EQ(Utils_kv::ToUpperFastIf(c.c), c.upper) << static_cast<int>(c.c);
    }
}

}  // namespace
