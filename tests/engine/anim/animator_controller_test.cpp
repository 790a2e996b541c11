// Controllers: names resolved once, faulty parts reported and left out.

#include "engine/anim/animator_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/anim/anim_test_clips.h"
#include "tests/support/engine_test.h"

namespace {

using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::AnimatorControllerDefinition;
using engine::AnimatorParameter;
using testing_support::EngineTest;

using AnimatorControllerTest = EngineTest;

// Base definition that the tests below edit before handing it to create(). It is valid as it
// stands and has no transitions, so whatever a test sees reported or dropped comes from its own
// edit.
AnimatorControllerDefinition twoStates() {
    // With the second state as default the expected index is 1, which a silent fall-back to the
    // first state, index 0, would not give.
    AnimatorControllerDefinition d{"Pair", {}, {}, {}, "B"};
    // Parameter indices follow this order: go 0, down 1, speed 2, count 3. Reordering the list
    // breaks the index checks in the first test.
    d.parameters = {AnimatorParameter::trigger("go"), AnimatorParameter::boolean("down"),
                    AnimatorParameter::floating("speed", 1.5f), AnimatorParameter::integer("count", 3)};
    d.states = {{"A", anim_test::hold("a", 0)}, {"B", anim_test::hold("b", 90)}};
    return d;
}

TEST_F(AnimatorControllerTest, NamesResolveToIndicesAndAnyStateTransitionsAreKeptApart) {
    auto d = twoStates();
    // Positions in this list become the transition indices: 0 for A -> B, 1 for the any-state one,
    // 2 for A -> A.
    d.transitions = {{"A", "B", {AnimatorCondition::trigger("go")}},
                     {std::string(AnimatorController::kAnyState), "A", {AnimatorCondition::isTrue("down")}},
                     {"A", "A", {AnimatorCondition::greater("speed", 2)}}};
    auto c = AnimatorController::create(std::move(d));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_EQ(c->defaultState(), 1);
    EXPECT_EQ(c->stateIndex("B"), 1);
    EXPECT_EQ(c->parameterIndex("count"), 3);
    EXPECT_EQ(c->parameterIndex("nothing"), -1);
    EXPECT_EQ(c->anyStateTransitions(), std::vector<int>{1});
    // Index 1 is absent because it belongs to no single state; A lists only what leaves A by name.
    EXPECT_EQ(c->states()[0].transitions, (std::vector<int>{0, 2}));
    EXPECT_EQ(c->transitions()[1].conditions[0].parameter, 1);
}

TEST_F(AnimatorControllerTest, FaultyPartsAreReportedAndLeftOut) {
    using Edit = std::function<void(AnimatorControllerDefinition&)>;
    const std::string any(AnimatorController::kAnyState);
    struct Case {
        const char* what;
        Edit edit;
        const char* error;
        // Transitions expected to survive create(). It is 1 only for the negative duration: that
        // transition is reported but kept.
        std::size_t transitions;
    } cases[] = {
        {"unknown target", [](auto& d) { d.transitions.push_back({"A", "C", {AnimatorCondition::trigger("go")}}); },
         "transition 'A' -> 'C' goes to an unknown state", 0},
        {"unknown source", [](auto& d) { d.transitions.push_back({"Z", "A", {AnimatorCondition::trigger("go")}}); },
         "transition 'Z' -> 'A' leaves an unknown state", 0},
        {"unknown parameter",
         [](auto& d) { d.transitions.push_back({"A", "B", {AnimatorCondition::trigger("jump")}}); },
         "tests unknown parameter 'jump'", 0},
        {"greater on a bool",
         [](auto& d) { d.transitions.push_back({"A", "B", {AnimatorCondition::greater("down", 1)}}); },
         "does not fit bool 'down'", 0},
        {"false on a trigger",
         [](auto& d) { d.transitions.push_back({"A", "B", {AnimatorCondition::isFalse("go")}}); },
         "does not fit trigger 'go'", 0},
        {"nothing decides", [](auto& d) { d.transitions.push_back({"A", "B", {}}); },
         "has neither conditions nor an exit time", 0},
        {"negative duration",
         [](auto& d) { d.transitions.push_back({"A", "B", {AnimatorCondition::trigger("go")}, std::nullopt, -2}); },
         "has duration -2", 1},
        {"second state of a name", [](auto& d) { d.states.push_back({"A", nullptr}); },
         "state 'A' is declared twice", 0},
        {"second parameter of a name", [](auto& d) { d.parameters.push_back(AnimatorParameter::floating("go")); },
         "parameter 'go' is declared twice", 0},
        {"unknown default", [](auto& d) { d.defaultState = "Q"; }, "default state 'Q' is unknown; using 'A'", 0},
        {"negative speed", [](auto& d) { d.states[0].speed = -1; }, "state 'A' has speed -1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // A fresh definition for each case, since create() consumes it and an edit must not carry
        // over into the next case.
        auto d = twoStates();
        c.edit(d);
        auto controller = AnimatorController::create(std::move(d));
        EXPECT_TRUE(log.contains("Animator controller 'Pair': ")) << "the controller is named";
        EXPECT_TRUE(log.contains(c.error)) << (log.lines().empty() ? "no line" : log.lines().back().text);
        EXPECT_EQ(controller->transitions().size(), c.transitions);
        // Holds for the repeated state too: three states go in and the second 'A' is dropped. The
        // state with speed -1 is reported but stays.
        EXPECT_EQ(controller->states().size(), 2u);
    }
}

// Having no states at all gives the index -1 and no log line.
TEST_F(AnimatorControllerTest, AControllerWithoutStatesIsValid) {
    auto c = AnimatorController::create({"Empty", {}, {}, {}, ""});
    EXPECT_EQ(c->defaultState(), -1);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
