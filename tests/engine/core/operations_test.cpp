// Operations by name: argument conversion and errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

// Each instance operation that takes part in the conversion cases writes what it received into
// got, so a test sees both which method ran and the value after conversion. The static operations
// have no instance to write to and record in static members instead.
class Target : public engine::Behaviour {
public:
    void stars(int n) { got = "int " + std::to_string(n); }
    void speed(float f) { got = "float " + std::to_string(f); }
    void flag(bool b) { got = b ? "bool true" : "bool false"; }
    void text(std::string s) { got = "text " + s; }
    void plain() { got = "plain"; }
    void place(int slot, float speed, bool on, const std::string& label) {
        got = "place " + std::to_string(slot) + " " + std::to_string(speed) + (on ? " on " : " off ") + label;
    }
    int peek(int a, int b) const { return a + b; }
    static void global() { ++globals; }
    // Left out of operations(), so it can't be called through an instance. The static registry
    // test adds it by hand.
    static void pair(int a, std::string_view b) { pairs += std::to_string(a) + ":" + std::string(b) + ";"; }
    std::span<const engine::Operation> operations() const override {
        // The table is a function-local static because the returned span only points at it. A
        // plain local array would be gone by the time the caller reads it.
        static const engine::Operation ops[] = {
            engine::op<&Target::stars>("stars"), engine::op<&Target::speed>("speed"),
            engine::op<&Target::flag>("flag"),   engine::op<&Target::text>("text"),
            engine::op<&Target::plain>("plain"), engine::op<&Target::global>("global"),
            engine::op<&Target::place>("place"), engine::op<&Target::peek>("peek"),
        };
        return ops;
    }
    std::string got;
    static inline int globals = 0;
    static inline std::string pairs;
};

using OperationsTest = EngineTest;

TEST_F(OperationsTest, ArgumentsConvertToTheParameterType) {
    auto& t = engine::GameObject::create("t").addComponent<Target>();
    struct Case {
        const char* op;
        // nullopt means no argument was given, which is different from an empty text.
        std::optional<std::string_view> arg;
        bool ok;
        const char* got;  // what the call left, or the error fragment
    } cases[] = {
        {"stars", "4", true, "int 4"},
        {"stars", "-2", true, "int -2"},
        {"stars", "4.5", false, "expects a number"},
        {"stars", "four", false, "expects a number"},
        {"stars", "99999999999", false, "expects a number"},
        {"stars", std::nullopt, false, "needs an argument"},
        {"speed", "0.5", true, "float 0.500000"},
        {"flag", "true", true, "bool true"},
        {"flag", "0", true, "bool false"},
        {"flag", "yes", false, "expects true or false"},
        {"text", "hello", true, "text hello"},
        {"plain", std::nullopt, true, "plain"},
        {"plain", "extra", false, "takes no argument"},
        {"nothing", std::nullopt, false, "has no operation nothing"},
    };
    // Both got and the log are cleared for each case, so a result or message left by the case
    // before can't satisfy this one. A refused call returns false and puts its reason in the log.
    // "99999999999" is made of digits only, but it exceeds what an int holds and is refused rather
    // than wrapped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        t.got.clear();
        log.clear();
        EXPECT_EQ(t.callOperation(c.op, c.arg), c.ok);
        if (c.ok)
            EXPECT_EQ(t.got, c.got);
        else
            EXPECT_TRUE(log.contains(c.got)) << (log.lines().empty() ? "no line" : log.lines().back().text);
    }
    t.callOperation("global");
    EXPECT_EQ(Target::globals, 1) << "static operations run without touching the instance";
}

// Several parameters: one text each, in order; the count is checked before
// any text is converted, and a bad text names its position.
TEST_F(OperationsTest, SeveralArgumentsConvertInOrder) {
    auto& t = engine::GameObject::create("t").addComponent<Target>();
    struct Case {
        std::vector<std::string_view> args;
        bool ok;
        const char* got;  // what the call left, or the error
    } cases[] = {
        {{"3", "0.5", "true", "left"}, true, "place 3 0.500000 on left"},
        {{"-1", "2", "0", ""}, true, "place -1 2.000000 off "},
        {{"3", "0.5", "true"}, false, "needs 4 arguments, got 3"},
        {{}, false, "needs 4 arguments, got 0"},
        {{"3", "0.5", "true", "left", "right"}, false, "takes 4 arguments, got 5"},
        {{"x", "0.5", "true", "left"}, false, "argument 1 expects a number, got 'x'"},
        {{"3", "fast", "true", "left"}, false, "argument 2 expects a number, got 'fast'"},
        {{"3", "0.5", "maybe", "left"}, false, "argument 3 expects true or false, got 'maybe'"},
    };
    // The operation is looked up once and invoked directly, which allows a list of arguments.
    // callOperation carries at most one.
    const engine::Operation* place = t.findOperation("place");
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->arity, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.got);
        t.got.clear();
        std::string error;
        // invoke hands its reason back through error instead of logging it, and the text has no
        // "Target.place" in front. The logged form further down does have it.
        EXPECT_EQ(place->invoke(t, c.args, error), c.ok);
        EXPECT_EQ(c.ok ? t.got : error, c.got);
        if (!c.ok) {
            // In the "maybe" case the first two texts convert well and the third fails. An empty
            // got shows that the method runs only once all its arguments have converted.
            EXPECT_EQ(t.got, "") << "a refused call must not run";
        }
    }

    // Through the one-argument path that timers and buttons use.
    log.clear();
    // The single text counts as a list of one, so a four-parameter operation refuses it by count
    // before looking at "3".
    EXPECT_FALSE(t.callOperation("place", "3"));
    EXPECT_TRUE(log.contains("Target.place needs 4 arguments, got 1"));
    EXPECT_FALSE(t.callOperation("stars", std::nullopt));
    EXPECT_TRUE(log.contains("Target.stars needs an argument"));

    std::string error;
    // The same two texts are accepted by peek, which takes two parameters, and refused by stars,
    // which takes one.
    const std::string_view twoTexts[] = {"1", "2"};
    std::span<const std::string_view> two(twoTexts);
    EXPECT_EQ(t.findOperation("peek")->arity, 2);
    EXPECT_TRUE(t.findOperation("peek")->invoke(t, two, error)) << "const members are operations too";
    EXPECT_FALSE(t.findOperation("stars")->invoke(t, two, error));
    EXPECT_EQ(error, "takes one argument, got 2");
    EXPECT_EQ(t.findOperation("plain")->arity, 0);
}

TEST_F(OperationsTest, StaticOperationsRegistry) {
    // The owner is just a text key. It is "TargetClass" here although the C++ class is Target, and
    // lookups must use the registered text.
    engine::StaticOperations::add<&Target::global>("TargetClass", "global");
    // The result of find acts as a pointer and a function at once: it compares with nullptr, can
    // be called, and knows its arity.
    auto fn = engine::StaticOperations::find("TargetClass", "global");
    ASSERT_NE(fn, nullptr);
    std::string error;
    // The counter is static and keeps counts from earlier tests in the same process, so the check
    // is on the difference.
    int before = Target::globals;
    EXPECT_TRUE(fn(std::nullopt, error));
    EXPECT_EQ(Target::globals, before + 1);
    // global takes no parameters, so even one text is refused.
    EXPECT_FALSE(fn(std::string_view("x"), error));
    EXPECT_EQ(engine::StaticOperations::find("TargetClass", "missing"), nullptr);
    EXPECT_TRUE(engine::StaticOperations::hasOwner("TargetClass"));
    EXPECT_FALSE(engine::StaticOperations::hasOwner("Nobody"));
    EXPECT_EQ(fn.arity(), 0);

    engine::StaticOperations::add<&Target::pair>("TargetClass", "pair");
    auto pair = engine::StaticOperations::find("TargetClass", "pair");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair.arity(), 2);
    const std::string_view args[] = {"7", "seven"};
    // pairs is static and pair appends to it, so it starts empty for the exact comparison below.
    Target::pairs.clear();
    // "7" converts to an int and "seven" passes through as text, which pair joins into "7:seven;".
    EXPECT_TRUE(pair(std::span<const std::string_view>(args), error));
    EXPECT_EQ(Target::pairs, "7:seven;");
    // A single text is counted as a list of one, hence "got 1".
    EXPECT_FALSE(pair(std::string_view("7"), error));
    EXPECT_EQ(error, "needs 2 arguments, got 1");

    // A plain function of at most one argument registers as before.
    engine::StaticOperations::addFn("Legacy", "echo", +[](std::optional<std::string_view> arg, std::string& e) {
        // The function reports failure itself, by filling e and returning false. The caller gets
        // that text unchanged.
        if (arg && *arg == "bad") {
            e = "refused";
            return false;
        }
        return true;
    });
    auto echo = engine::StaticOperations::find("Legacy", "echo");
    ASSERT_TRUE(echo);
    // The arity is 1 although the argument may be left out, as the nullopt call shows.
    EXPECT_EQ(echo.arity(), 1);
    EXPECT_TRUE(echo(std::nullopt, error));
    // The count is checked before the function is called. Its own code knows only the text "bad"
    // and would have accepted this.
    EXPECT_FALSE(echo(std::span<const std::string_view>(args), error));
    EXPECT_EQ(error, "takes one argument, got 2");
    const std::string_view bad[] = {"bad"};
    // A list holding one text reaches the function as its optional argument.
    EXPECT_FALSE(echo(std::span<const std::string_view>(bad), error));
    EXPECT_EQ(error, "refused");
}

}  // namespace
