// The driver on a small world built here: what each target form reaches,
// and what a failing expectation says it found.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "app/scenario.h"
#include "engine/core/property_registry.h"
#include "engine/ui/text.h"
#include "tests/support/engine_test.h"

namespace {

// Builds a small world of named, tagged and nested objects and runs one-line or longer scenario
// scripts against it. The three behaviour types supply operations, instance fields and static
// fields for the scripts to name, and a static initialiser registers them before the tests start.
// The fixture rebuilds the world for each test; its run() parses a script, drives it over that
// world and keeps the printed output. The tests then compare status, failure text, logged lines
// and the behaviours' own fields with exact values, so changing the world in the constructor
// changes many expected counts and messages.
class TestStrip : public engine::Behaviour {
public:
    void Play() { ++plays; }
    void Place(int slot, float speed, bool on, const std::string& label) {
        // std::to_string writes a float with six decimals, so Place(4, 0.5, true, "left side")
        // leaves "4 0.500000 on left side".
        placed = std::to_string(slot) + " " + std::to_string(speed) + (on ? " on " : " off ") + label;
    }
    void Rename(std::string text) { placed = text; }
    // Appends rather than assigns, so a second unwanted call would show in the text; Place and
    // Rename overwrite instead.
    static void resetAll(int to, std::string_view why) { resets += std::to_string(to) + " " + std::string(why) + ";"; }
    std::span<const engine::Operation> operations() const override {
        // The returned span only refers to this array, so it is static to outlive the call.
        // resetAll is not listed here because it belongs to the class and is registered through
        // StaticOperations in the fixture.
        static const engine::Operation ops[] = {
            engine::op<&TestStrip::Play>("Play"),
            engine::op<&TestStrip::Place>("Place"),
            engine::op<&TestStrip::Rename>("Rename"),
        };
        return ops;
    }
    int plays = 0;
    // Written by both Place and Rename, and left empty until one of them runs. The tests rely on
    // that to tell whether a call got through.
    std::string placed;
    float speed = 0;
    engine::Vector3 spot;
    // Shared by all strips and kept between tests in one process, which is why the fixture
    // constructor clears it.
    static inline std::string resets;
    static inline engine::Static<int> total{0};
};

// Has no operations and no registered fields of its own, so it serves the messages about a class
// that exists but lacks the named member. One instance sits on Hero.
class TestMover : public engine::Behaviour {};

// Registered, but no object ever carries it. That separates a known class with no live instance
// from an unknown name: created can still be read, idleness cannot.
class TestIdle : public engine::Behaviour {
public:
    int idleness = 0;
    static inline engine::Static<int> created{4};
};

// The lambda runs during static initialisation, and the bool exists only to give that call a place
// to happen.
const bool kRegistered = [] {
    auto& r = engine::PropertyRegistry::global();
    // The order of the fields here is the order in which dump object prints them, after the
    // enabled field from the Behaviour base and with static fields last.
    r.add<TestStrip>("TestStrip", "Behaviour")
        .field("plays", &TestStrip::plays)
        .field("placed", &TestStrip::placed)
        .field("speed", &TestStrip::speed)
        .field("spot", &TestStrip::spot)
        .staticField("total", TestStrip::total);
    r.add<TestMover>("TestMover", "Behaviour");
    r.add<TestIdle>("TestIdle", "Behaviour").field("idleness", &TestIdle::idleness).staticField("created", TestIdle::created);
    return true;
}();

class ScenarioTargets : public testing_support::EngineTest {
protected:
    // Googletest constructs a new fixture for each test, so changes to objects do not carry over.
    // Static members do, so resets and total are set again here.
    ScenarioTargets() {
        TestStrip::resets.clear();
        engine::GameObject& canvas = engine::GameObject::create("Canvas");
        engine::GameObject& list = engine::GameObject::create("List", &canvas.transform());
        // Creation order fixes the class index: strips[i] sits on the object named Strip followed
        // by i and is reached as TestStrip:i while all four are live.
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& o = engine::GameObject::create("Strip" + std::to_string(i), &list.transform());
            strips[i] = &o.addComponent<TestStrip>();
        }
        strips[2]->gameObject().setActive(false);  // inactive, still live
        strips[3]->setEnabled(false);                // disabled, still live
        // Marked for removal this frame: no longer live, though not yet removed.
        engine::GameObject::create("StripGone", &list.transform()).addComponent<TestStrip>().gameObject().destroy();

        engine::GameObject& ground = engine::GameObject::create("World");
        // Offsets the parent so that Hero's local and world positions differ: (10, 0, 0) plus (1,
        // 2, 3) gives (11, 2, 3), the point the near expectations measure from.
        ground.transform().setLocalPosition({10, 0, 0});
        engine::GameObject& hero = engine::GameObject::create("Hero", &ground.transform());
        hero.transform().setLocalPosition({1, 2, 3});
        hero.addComponent<TestMover>();

        label(canvas, "Title", "Level Completed");
        label(canvas, "Kill Count", "2");
        label(canvas, "Score", "5000").gameObject().setActive(false);
        // Together with the next line this makes four objects sharing both name and tag. The count
        // failure lists the name once for each of them.
        for (int i = 0; i < 3; ++i) engine::GameObject::create("Enemy").setTag("Enemy");
        engine::GameObject::create("Enemy").setTag("Enemy");
        engine::GameObject::create("Main Camera");
        engine::StaticOperations::add<&TestStrip::resetAll>("TestStrip", "resetAll");
        strips[0]->speed = 0.1f;
        strips[0]->spot = {1, 2.5f, -3};
        // Set through the class, not an instance. The field expectations read the same 3 through
        // TestStrip:0 and through TestStrip alone.
        TestStrip::total = 3;
    }

    // Adds a child of parent carrying a Text and returns that component, so the caller can go on
    // to change its object, as is done to make Score inactive.
    engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text) {
        auto& t = engine::GameObject::create(name, &parent.transform()).addComponent<engine::Text>();
        t.text = text;
        return t;
    }

    // Each call makes a new driver over the same world: line numbers start again at 1, while
    // changes made by an earlier script remain. A parse error is reported but does not stop the
    // function, since ASSERT macros cannot be used where a value is returned.
    app::ScenarioResult run(const std::string& source) {
        app::ParsedScript parsed = app::parseScript(source);
        EXPECT_EQ(parsed.error, "") << source;
        std::ostringstream out;
        app::ScenarioDriver driver(world(), store(), kFrame, out);
        app::ScenarioResult result = driver.run(parsed.commands);
        // Replaces the text of the previous run, so printed must be checked before run is called
        // again.
        printed = out.str();
        return result;
    }

    TestStrip* strips[4] = {};
    std::string printed;
};

using Status = app::ScenarioResult::Status;

TEST_F(ScenarioTargets, CallReachesTheBehaviourItsTargetNames) {
    struct Case {
        const char* line;
        int strip;  // whose plays go up, -1: none
    };
    const Case cases[] = {
        {"call TestStrip Play", 0},  // a class name alone is its first live behaviour
        {"call TestStrip:0 Play", 0},
        {"call TestStrip:1 Play", 1},
        {"call TestStrip:2 Play", 2},  // its object is inactive
        {"call TestStrip:3 Play", 3},  // disabled
        {"call Strip1 Play", 1},   // an object name, as before
        {"call Canvas/List/Strip3 Play", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share one world and the counts keep rising, so only the difference is checked.
        // Strip1 is played by two rows: the second takes it from 1 to 2, still a difference of 1.
        int before[4];
        for (int i = 0; i < 4; ++i) before[i] = strips[i]->plays;
        app::ScenarioResult r = run(std::string(c.line) + "\n");
        ASSERT_EQ(r.status, Status::Completed) << r.failure;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(strips[i]->plays - before[i], i == c.strip ? 1 : 0) << "strip " << i;
    }
    // The streamed message is evaluated only when the check fails, and then there is at least one
    // line, so front() is not called on an empty log.
    EXPECT_EQ(log.lines().size(), 0u) << log.lines().front().text;
}

TEST_F(ScenarioTargets, CallSplitsItsArgumentsOverTheParameters) {
    app::ScenarioResult r = run(
        "call TestStrip:1 Place 4 0.5 true left side\n"  // the last parameter takes the rest
        "call TestStrip:2 Rename two  words\n"           // one text parameter: the whole rest, as before
        "call TestStrip resetAll 3 on reload\n");        // a static operation of the class
    ASSERT_EQ(r.status, Status::Completed) << r.failure;
    // The words are dealt out from the left: 4 to the slot, 0.5 to the speed, true to the flag,
    // and "left side" with its space to the label.
    EXPECT_EQ(strips[1]->placed, "4 0.500000 on left side");
    EXPECT_EQ(strips[2]->placed, "two  words");
    EXPECT_EQ(TestStrip::resets, "3 on reload;");
    EXPECT_EQ(log.lines().size(), 0u);
}

// An operation that is missing is an error line and the run goes on, as for
// object targets; a class reference past the live behaviours stops the run;
// arguments the operation cannot take make the line malformed (exit 2).
TEST_F(ScenarioTargets, CallErrorsSayWhatWasFound) {
    struct Case {
        const char* line;
        const char* failure;  // "" when the run completes
        const char* logged;   // an error line it leaves, "" for none
        bool malformed = false;
    };
    // Messages about arguments name the operation by its class, TestStrip.Place, even when the
    // target was given as an object such as Strip1. Arguments are counted from 1, so 'fast' is
    // argument 2.
    const Case cases[] = {
        {"call TestStrip:4 Play", "line 1: call TestStrip:4: only 4 live TestStrip behaviours", ""},
        {"call TestMover:1 Play", "line 1: call TestMover:1: only 1 live TestMover behaviour", ""},
        {"call TestIdle:0 Play", "line 1: call TestIdle:0: no live TestIdle behaviour", ""},
        {"call Ghost Play", "line 1: call Ghost: no object or class of that name", ""},
        {"call TestStrip:1 Nope", "", "call TestStrip:1 Nope: TestStrip has no such operation"},
        {"call TestMover Nope", "", "call TestMover Nope: TestMover has no such operation"},
        {"call TestStrip:1 Place 4", "line 1: call TestStrip:1 Place: TestStrip.Place needs 4 arguments, got 1", "",
         true},
        {"call TestStrip:1 Place 4 fast true x",
         "line 1: call TestStrip:1 Place: TestStrip.Place argument 2 expects a number, got 'fast'", "", true},
        {"call Strip1 Place 4 fast true x",
         "line 1: call Strip1 Place: TestStrip.Place argument 2 expects a number, got 'fast'", "", true},
        {"call TestStrip:1 Play now", "line 1: call TestStrip:1 Play: TestStrip.Play takes no argument", "", true},
        {"call TestStrip resetAll 3", "line 1: call TestStrip resetAll: TestStrip.resetAll needs 2 arguments, got 1", "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The rows for a missing operation leave an error line, which would otherwise make the
        // next row's empty-log check fail.
        log.clear();
        app::ScenarioResult r = run(std::string(c.line) + "\n");
        EXPECT_EQ(r.failure, c.failure);
        // Tests the first character of the expected text: an empty string starts with the
        // terminator, so it means the run should complete.
        EXPECT_EQ(r.status, *c.failure ? Status::Failed : Status::Completed);
        EXPECT_EQ(r.malformed, c.malformed);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "no line" : log.lines().back().text);
        } else {
            EXPECT_EQ(log.lines().size(), 0u);
        }
    }
    // Nothing in this test may fill placed, so text here would mean that a Place call ran in spite
    // of its bad arguments.
    for (TestStrip* s : strips) EXPECT_EQ(s->placed, "") << "a refused call must not run";
}

TEST_F(ScenarioTargets, ExpectationsPassOnWhatTheWorldHolds) {
    // The tolerance is inclusive: (11, 2.5, 3) is exactly 0.5 from Hero and passes at 0.5, and a
    // tolerance of 0 accepts an exact match. The 12 untagged objects are Canvas, List, four
    // strips, World, Hero, three labels and Main Camera. A target containing a space needs quotes
    // before the expected text, while a count name does not.
    app::ScenarioResult r = run(
        "expect near Hero 11 2 3 0\n"  // the world position, not the local one
        "expect near World/Hero 11.001 2 3 0.01\n"
        "expect near TestMover 11 2.5 3 0.5\n"
        "expect near TestMover:0 11 2 3 0.001\n"
        "expect near TestStrip:2 0 0 0 0\n"
        "expect count TestStrip 4\n"  // inactive and disabled count; the destroyed one does not
        "expect count TestMover 1\n"
        "expect count TestIdle 0\n"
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
    // This extra label raises the untagged count from 12 to 13, the number one of the rows below
    // expects.
    label(*engine::GameObject::find("Canvas"), "Killed", "7");
    struct Case {
        const char* line;
        const char* failure;  // after "line 1: "
    };
    // Hero at (11, 2, 3) is 10 from (1, 2, 3), and 1 from (11, 2, 4), just outside 0.999. Lists of
    // found objects stop after five names and end in "...". Leaving out the expected text compares
    // with empty text, so Killed fails with '7'.
    const Case cases[] = {
        {"expect near Hero 1 2 3 0.5", "expect near Hero 1 2 3 0.5: found Hero at (11, 2, 3), 10 away"},
        {"expect near Hero 11 2 4 0.999", "expect near Hero 11 2 4 0.999: found Hero at (11, 2, 3), 1 away"},
        {"expect near Nobody 0 0 0 1", "expect near Nobody: no object or class of that name"},
        {"expect near TestMover:1 0 0 0 1", "expect near TestMover:1: only 1 live TestMover behaviour"},
        {"expect count tag:Enemy 3", "expect count tag:Enemy 3: found 4 (Enemy, Enemy, Enemy, Enemy)"},
        {"expect count TestStrip 5", "expect count TestStrip 5: found 4 (Strip0, Strip1, Strip2, Strip3)"},
        {"expect count name:Nobody 1", "expect count name:Nobody 1: found 0"},
        {"expect count tag:Untagged 0",
         "expect count tag:Untagged 0: found 13 (Canvas, List, Strip0, Strip1, Strip2, ...)"},
        {"expect text Canvas/Killed 8", "expect text Canvas/Killed 8: found '7'"},
        {"expect text Canvas/Title Level Completed", "expect text Canvas/Title Level Completed: found ''"},
        {"expect text Canvas/Killed", "expect text Canvas/Killed: found '7'"},
        {"expect text Canvas/Nothing x", "expect text Canvas/Nothing: no object of that name"},
        {"expect text Hero x", "expect text Hero: Hero has no text"},
        {"expect text TestStrip:7 x", "expect text TestStrip:7: only 4 live TestStrip behaviours"},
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
    const std::string script = "call TestStrip:3 Play\nexpect count TestStrip 4\n";
    // Only marks the object, yet it stops counting at once: strips 1 to 3 remain, so index 3 is
    // already past the end. The failure stops the script before its second line.
    strips[0]->gameObject().destroy();
    app::ScenarioResult r = run(script);
    EXPECT_EQ(r.failure, "line 1: call TestStrip:3: only 3 live TestStrip behaviours");
    step();  // removed at the end of the frame
    // strips[0] must not be used from here on, because its object has been removed.
    r = run("call TestStrip:0 Play\nexpect count TestStrip 3\n");
    EXPECT_EQ(r.status, Status::Completed) << r.failure;
    EXPECT_EQ(strips[1]->plays, 1) << "Strip:0 is now the next one in creation order";
}

TEST_F(ScenarioTargets, ExpectFieldReadsRegisteredFields) {
    strips[1]->plays = 2;
    // Text:1 is Kill Count, the second label created. Strip2 reads enabled true although its
    // object is inactive, because the field is the component's own flag. The value -3.0000001
    // rounds to the float -3, so that spot matches.
    app::ScenarioResult r = run(
        "expect field TestStrip:1 plays 2\n"
        "expect field Canvas/List/Strip1 plays 2\n"       // an object: the first component with the field
        "expect field Strip1 TestStrip.plays 2\n"         // or the component named by its class
        "expect field TestStrip speed 0.1\n"              // a float matches its shortest text
        "expect field TestStrip:0 speed 0.1000001\n"      // and any text of the same float
        "expect field TestStrip:0 spot (1, 2.5, -3)\n"
        "expect field TestStrip:0 spot (1,2.5,-3.0000001)\n"
        "expect field TestStrip:0 total 3\n"              // a static field through an instance
        "expect field TestStrip total 3\n"
        "expect field TestIdle created 4\n"               // through the class alone, with no live one
        "expect field TestStrip:3 enabled false\n"        // a base class's field
        "expect field Strip2 enabled true\n"
        "expect field Canvas/Title text Level Completed\n"
        "expect field Text:1 text 2\n"                    // engine classes are registered too
        "call TestStrip:2 Rename two  words\n"
        "expect field TestStrip:2 placed two  words\n"
        "expect field TestStrip:1 placed \"\"\n");                 // "" is the empty text
    EXPECT_EQ(r.status, Status::Completed) << r.failure;
    // The world outlives the previous run, so placed still holds the renamed text, reported with
    // both its spaces.
    EXPECT_EQ(run("expect field TestStrip:2 placed \"\"\n").failure,
              "line 1: expect field TestStrip:2 placed \"\": found two  words");
}

TEST_F(ScenarioTargets, ExpectFieldFailuresSayWhatWasFound) {
    struct Case {
        const char* line;
        const char* failure;  // after "line 1: "
    };
    // A wrong value repeats the whole line before "found", while a failed lookup quotes it only as
    // far as the part that could not be resolved: the target for Nobody, the field for nope.
    const Case cases[] = {
        {"expect field TestStrip:1 plays 5", "expect field TestStrip:1 plays 5: found 0"},
        {"expect field TestStrip speed 0.2", "expect field TestStrip speed 0.2: found 0.1"},
        {"expect field TestStrip:0 spot (1, 2, 3)", "expect field TestStrip:0 spot (1, 2, 3): found (1, 2.5, -3)"},
        {"expect field Strip0 plays zero", "expect field Strip0 plays zero: found 0"},  // typed only at run time
        {"expect field Strip1 nope 1", "expect field Strip1 nope: no component of Strip1 has a field nope"},
        {"expect field Strip1 Text.text x", "expect field Strip1 Text.text: no component of Strip1 has a field Text.text"},
        {"expect field Hero plays 1", "expect field Hero plays: no component of Hero has a field plays"},
        {"expect field TestMover plays 1", "expect field TestMover plays: TestMover has no field plays"},
        {"expect field TestIdle plays 1", "expect field TestIdle plays: TestIdle has no field plays"},
        {"expect field TestIdle idleness 1", "expect field TestIdle idleness: no live TestIdle to read it from"},
        {"expect field Nobody x 1", "expect field Nobody: no object or class of that name"},
        {"expect field TestStrip:9 plays 1", "expect field TestStrip:9: only 4 live TestStrip behaviours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::ScenarioResult r = run(std::string(c.line) + "\n");
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.failure, std::string("line 1: ") + c.failure);
    }
}

TEST_F(ScenarioTargets, DumpObjectPrintsEveryRegisteredField) {
    strips[1]->plays = 2;
    strips[1]->transform().setLocalPosition({0, 1, 0});
    // Moves List, so both dumped strips shift in world space while their local positions stay:
    // Strip1 shows (5, 1, 0) from (0, 1, 0), and Strip2 shows (5, 0, 0) from the origin.
    strips[1]->gameObject().transform().parent()->setLocalPosition({5, 0, 0});
    app::ScenarioResult r = run("dump object TestStrip:1\ndump object TestIdle\ndump object Canvas/List/Strip2\n");
    ASSERT_EQ(r.status, Status::Completed) << r.failure;
    // The [on] or [off] in the heading is the object's state, separate from the behaviour's
    // enabled field: Strip2 prints [off] with enabled = true. Empty text leaves nothing after the
    // equals sign and its space.
    EXPECT_EQ(printed,
              "object Canvas/List/Strip1 [on] at (5, 1, 0) : Transform TestStrip\n"
              "  Transform.localPosition = (0, 1, 0)\n"
              "  Transform.localRotation = (0, 0, 0, 1)\n"
              "  Transform.localScale = (1, 1, 1)\n"
              "  TestStrip.enabled = true\n"
              "  TestStrip.plays = 2\n"
              "  TestStrip.placed = \n"
              "  TestStrip.speed = 0\n"
              "  TestStrip.spot = (0, 0, 0)\n"
              "  static TestStrip.total = 3\n"
              "class TestIdle\n"  // no live one: its static fields
              "  static TestIdle.created = 4\n"
              "object Canvas/List/Strip2 [off] at (5, 0, 0) : Transform TestStrip\n"
              "  Transform.localPosition = (0, 0, 0)\n"
              "  Transform.localRotation = (0, 0, 0, 1)\n"
              "  Transform.localScale = (1, 1, 1)\n"
              "  TestStrip.enabled = true\n"
              "  TestStrip.plays = 0\n"
              "  TestStrip.placed = \n"
              "  TestStrip.speed = 0\n"
              "  TestStrip.spot = (0, 0, 0)\n"
              "  static TestStrip.total = 3\n");

    // A target that cannot be resolved must print no partial dump. The check works because run
    // replaces the long output kept from the dump above.
    for (const char* line : {"dump object Nobody\n", "dump object TestStrip:4\n"}) {
        SCOPED_TRACE(line);
        r = run(line);
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(printed, "");
    }
    EXPECT_EQ(run("dump object Nobody\n").failure, "line 1: dump object Nobody: no object or class of that name");
    EXPECT_EQ(run("dump object TestStrip:4\n").failure, "line 1: dump object TestStrip:4: only 4 live TestStrip behaviours");
}

}  // namespace
