// The driver on a small world built here: what each target form reaches,
// and what a failing expectation says it found.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "app/scenario.h"
#include "engine/ui/text.h"
#include "tests/support/engine_test.h"

namespace {

class Strip : public engine::Behaviour {
public:
    void Play() { ++plays; }
    void Place(int slot, float speed, bool on, const std::string& label) {
        placed = std::to_string(slot) + " " + std::to_string(speed) + (on ? " on " : " off ") + label;
    }
    void Rename(std::string text) { placed = text; }
    static void resetAll(int to, std::string_view why) { resets += std::to_string(to) + " " + std::string(why) + ";"; }
    std::span<const engine::Operation> operations() const override {
        static const engine::Operation ops[] = {
            engine::op<&Strip::Play>("Play"),
            engine::op<&Strip::Place>("Place"),
            engine::op<&Strip::Rename>("Rename"),
        };
        return ops;
    }
    int plays = 0;
    std::string placed;
    static inline std::string resets;
};

class Mover : public engine::Behaviour {};

class ScenarioTargets : public testing_support::EngineTest {
protected:
    ScenarioTargets() {
        Strip::resets.clear();
        engine::GameObject& canvas = engine::GameObject::create("Canvas");
        engine::GameObject& list = engine::GameObject::create("List", &canvas.transform());
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& o = engine::GameObject::create("Strip" + std::to_string(i), &list.transform());
            strips[i] = &o.addComponent<Strip>();
        }
        strips[2]->gameObject().setActive(false);  // inactive, still live
        strips[3]->setEnabled(false);                // disabled, still live
        // Marked for removal this frame: no longer live, though not yet removed.
        engine::GameObject::create("StripGone", &list.transform()).addComponent<Strip>().gameObject().destroy();

        engine::GameObject& ground = engine::GameObject::create("World");
        ground.transform().setLocalPosition({10, 0, 0});
        engine::GameObject& hero = engine::GameObject::create("Hero", &ground.transform());
        hero.transform().setLocalPosition({1, 2, 3});
        hero.addComponent<Mover>();

        label(canvas, "Title", "Level Completed");
        label(canvas, "Kill Count", "2");
        label(canvas, "Score", "5000").gameObject().setActive(false);
        for (int i = 0; i < 3; ++i) engine::GameObject::create("Enemy").setTag("Enemy");
        engine::GameObject::create("Enemy").setTag("Enemy");
        engine::GameObject::create("Main Camera");
        engine::StaticOperations::add<&Strip::resetAll>("Strip", "resetAll");
    }

    engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text) {
        auto& t = engine::GameObject::create(name, &parent.transform()).addComponent<engine::Text>();
        t.text = text;
        return t;
    }

    app::ScenarioResult run(const std::string& source) {
        app::ParsedScript parsed = app::parseScript(source);
        EXPECT_EQ(parsed.error, "") << source;
        std::ostringstream out;
        app::ScenarioDriver driver(world(), store(), kFrame, out);
        app::ScenarioResult result = driver.run(parsed.commands);
        printed = out.str();
        return result;
    }

    Strip* strips[4] = {};
    std::string printed;
};

using Status = app::ScenarioResult::Status;

TEST_F(ScenarioTargets, CallReachesTheBehaviourItsTargetNames) {
    struct Case {
        const char* line;
        int strip;  // whose plays go up, -1: none
    };
    const Case cases[] = {
        {"call Strip Play", 0},  // a class name alone is its first live behaviour
        {"call Strip:0 Play", 0},
        {"call Strip:1 Play", 1},
        {"call Strip:2 Play", 2},  // its object is inactive
        {"call Strip:3 Play", 3},  // disabled
        {"call Strip1 Play", 1},   // an object name, as before
        {"call Canvas/List/Strip3 Play", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int before[4];
        for (int i = 0; i < 4; ++i) before[i] = strips[i]->plays;
        app::ScenarioResult r = run(std::string(c.line) + "\n");
        ASSERT_EQ(r.status, Status::Completed) << r.failure;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(strips[i]->plays - before[i], i == c.strip ? 1 : 0) << "strip " << i;
    }
    EXPECT_EQ(log.lines().size(), 0u) << log.lines().front().text;
}

TEST_F(ScenarioTargets, CallSplitsItsArgumentsOverTheParameters) {
    app::ScenarioResult r = run(
        "call Strip:1 Place 4 0.5 true left side\n"  // the last parameter takes the rest
        "call Strip:2 Rename two  words\n"           // one text parameter: the whole rest, as before
        "call Strip resetAll 3 on reload\n");        // a static operation of the class
    ASSERT_EQ(r.status, Status::Completed) << r.failure;
    EXPECT_EQ(strips[1]->placed, "4 0.500000 on left side");
    EXPECT_EQ(strips[2]->placed, "two  words");
    EXPECT_EQ(Strip::resets, "3 on reload;");
    EXPECT_EQ(log.lines().size(), 0u);
}

// An operation that is missing or refuses its arguments is an error line and
// the run goes on, as for object targets; a class reference past the live
// behaviours stops the run.
TEST_F(ScenarioTargets, CallErrorsSayWhatWasFound) {
    struct Case {
        const char* line;
        const char* failure;  // "" when the run completes
        const char* logged;   // an error line it leaves, "" for none
    };
    const Case cases[] = {
        {"call Strip:4 Play", "line 1: call Strip:4: only 4 live Strip behaviours", ""},
        {"call Mover:1 Play", "line 1: call Mover:1: only 1 live Mover behaviour", ""},
        {"call Ghost:0 Play", "line 1: call Ghost:0: no live Ghost behaviour", ""},
        {"call Ghost Play", "line 1: call Ghost: no object or class of that name", ""},
        {"call Strip:1 Nope", "", "call Strip:1 Nope: Strip has no such operation"},
        {"call Mover Nope", "", "call Mover Nope: Mover has no such operation"},
        {"call Strip:1 Place 4", "", "Strip.Place needs 4 arguments, got 1"},
        {"call Strip:1 Place 4 fast true x", "", "Strip.Place argument 2 expects a number, got 'fast'"},
        {"call Strip:1 Play now", "", "Strip.Play takes no argument"},
        {"call Strip resetAll 3", "", "call Strip resetAll: needs 2 arguments, got 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.clear();
        app::ScenarioResult r = run(std::string(c.line) + "\n");
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.status, *c.failure ? Status::Failed : Status::Completed);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "no line" : log.lines().back().text);
        } else {
            EXPECT_EQ(log.lines().size(), 0u);
        }
    }
    for (Strip* s : strips) EXPECT_EQ(s->placed, "") << "a refused call must not run";
}

TEST_F(ScenarioTargets, ExpectationsPassOnWhatTheWorldHolds) {
    app::ScenarioResult r = run(
        "expect near Hero 11 2 3 0\n"  // the world position, not the local one
        "expect near World/Hero 11.001 2 3 0.01\n"
        "expect near Mover 11 2.5 3 0.5\n"
        "expect near Mover:0 11 2 3 0.001\n"
        "expect near Strip:2 0 0 0 0\n"
        "expect count Strip 4\n"  // inactive and disabled count; the destroyed one does not
        "expect count Mover 1\n"
        "expect count Ghost 0\n"
        "expect count tag:Enemy 4\n"
        "expect count tag:Untagged 12\n"
        "expect count name:Strip 4\n"
        "expect count name:Main Camera 1\n"
        "expect count name:Kill Count 1\n"
        "expect text Canvas/Title Level Completed\n"
        "expect text Title Level Completed\n"
        "expect text Canvas/Score 5000\n"  // an inactive label still has its text
        "expect text \"Canvas/Kill Count\" 2\n"
        "expect text \"Kill Count\" 2\n");
    EXPECT_EQ(r.status, Status::Completed) << r.failure;
}

TEST_F(ScenarioTargets, FailedExpectationsSayWhatWasFound) {
    engine::GameObject::find("Canvas/Title")->getComponent<engine::Text>()->text = "";
    label(*engine::GameObject::find("Canvas"), "Killed", "7");
    struct Case {
        const char* line;
        const char* failure;  // after "line 1: "
    };
    const Case cases[] = {
        {"expect near Hero 1 2 3 0.5", "expect near Hero 1 2 3 0.5: found Hero at (11, 2, 3), 10 away"},
        {"expect near Hero 11 2 4 0.999", "expect near Hero 11 2 4 0.999: found Hero at (11, 2, 3), 1 away"},
        {"expect near Nobody 0 0 0 1", "expect near Nobody: no object or class of that name"},
        {"expect near Mover:1 0 0 0 1", "expect near Mover:1: only 1 live Mover behaviour"},
        {"expect count tag:Enemy 3", "expect count tag:Enemy 3: found 4 (Enemy, Enemy, Enemy, Enemy)"},
        {"expect count Strip 5", "expect count Strip 5: found 4 (Strip0, Strip1, Strip2, Strip3)"},
        {"expect count name:Nobody 1", "expect count name:Nobody 1: found 0"},
        {"expect count tag:Untagged 0",
         "expect count tag:Untagged 0: found 13 (Canvas, List, Strip0, Strip1, Strip2, ...)"},
        {"expect text Canvas/Killed 8", "expect text Canvas/Killed 8: found '7'"},
        {"expect text Canvas/Title Level Completed", "expect text Canvas/Title Level Completed: found ''"},
        {"expect text Canvas/Killed", "expect text Canvas/Killed: found '7'"},
        {"expect text Canvas/Nothing x", "expect text Canvas/Nothing: no object of that name"},
        {"expect text Hero x", "expect text Hero: Hero has no text"},
        {"expect text Strip:7 x", "expect text Strip:7: only 4 live Strip behaviours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::ScenarioResult r = run(std::string(c.line) + "\n");
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.failure, std::string("line 1: ") + c.failure);
    }
}

// Class references count what is live when the line runs, not when it parsed.
TEST_F(ScenarioTargets, ClassReferencesFollowTheWorldAsItChanges) {
    const std::string script = "call Strip:3 Play\nexpect count Strip 4\n";
    strips[0]->gameObject().destroy();
    app::ScenarioResult r = run(script);
    EXPECT_EQ(r.failure, "line 1: call Strip:3: only 3 live Strip behaviours");
    step();  // removed at the end of the frame
    r = run("call Strip:0 Play\nexpect count Strip 3\n");
    EXPECT_EQ(r.status, Status::Completed) << r.failure;
    EXPECT_EQ(strips[1]->plays, 1) << "Strip:0 is now the next one in creation order";
}

}  // namespace
