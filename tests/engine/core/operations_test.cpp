// Operations by name: argument conversion and errors.

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "tests/support/engine_test.h"

namespace {

using testing_support::EngineTest;

class Target : public engine::Behaviour {
public:
    void stars(int n) { got = "int " + std::to_string(n); }
    void speed(float f) { got = "float " + std::to_string(f); }
    void flag(bool b) { got = b ? "bool true" : "bool false"; }
    void text(std::string s) { got = "text " + s; }
    void plain() { got = "plain"; }
    static void global() { ++globals; }
    std::span<const engine::Operation> operations() const override {
        static const engine::Operation ops[] = {
            engine::op<&Target::stars>("stars"), engine::op<&Target::speed>("speed"),
            engine::op<&Target::flag>("flag"),   engine::op<&Target::text>("text"),
            engine::op<&Target::plain>("plain"), engine::op<&Target::global>("global"),
        };
        return ops;
    }
    std::string got;
    static inline int globals = 0;
};

using OperationsTest = EngineTest;

TEST_F(OperationsTest, ArgumentsConvertToTheParameterType) {
    auto& t = engine::GameObject::create("t").addComponent<Target>();
    struct Case {
        const char* op;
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

TEST_F(OperationsTest, StaticOperationsRegistry) {
    engine::StaticOperations::add<&Target::global>("TargetClass", "global");
    auto fn = engine::StaticOperations::find("TargetClass", "global");
    ASSERT_NE(fn, nullptr);
    std::string error;
    int before = Target::globals;
    EXPECT_TRUE(fn(std::nullopt, error));
    EXPECT_EQ(Target::globals, before + 1);
    EXPECT_FALSE(fn(std::string_view("x"), error));
    EXPECT_EQ(engine::StaticOperations::find("TargetClass", "missing"), nullptr);
    EXPECT_TRUE(engine::StaticOperations::hasOwner("TargetClass"));
}

}  // namespace
