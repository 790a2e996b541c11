/*
 * Feeds script text to the scenario parser and checks what comes back; no game is built and no
 * command runs. A good script gives commands and an empty error, a bad one gives an error with its
 * line number and no commands, and the tables of faulty lines check both. Accepted lines are
 * checked for their kind, their words and the numbers converted for the driver. Class and field
 * names are resolved during parsing, so the cases rely on registered classes such as Text and
 * Button, and on Ghost not being one. The last test compares the help lines with the grammar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/scenario.h"

namespace {

using Kind = app::Command::Kind;

// The bad line sits after a comment, a blank line and a good command, so the
// reported number must count every physical line.
constexpr int kBadLine = 4;
std::string withPreamble(const std::string& bad) { return "# preamble\n\nwait 0.5\n" + bad + "\nquit\n"; }

// The whole message is compared, not just a part of it, so a changed wording in the parser has to
// be changed here as well.
TEST(ScenarioParse, MalformedLineNamesItsNumberAndTheFault) {
    struct Case {
        std::string line;
        std::string reason;  // expected after "line 4: "
    };
    // Many rows fix which fault is named when several could be. The number of words comes before
    // their values: 'expect near Hero 1 2 3' gets the grammar, and only with the right count is
    // 'a' named as a bad number. In the same way 'call Strip:3' is told that the operation is
    // missing. The integer rows sit one past each end of the 32-bit range, 2147483647 and
    // -2147483648. Class names are case-sensitive: Text is registered, text is not.
    const Case cases[] = {
        {"bogus", "unknown command 'bogus'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"wait", "expected 'wait SECONDS'"},
        {"wait 1 2", "'1 2' is not a number of seconds"},  // one-word commands take the rest of the line
        {"wait soon", "'soon' is not a number of seconds"},
        {"wait -1", "'-1' is not a number of seconds"},
        {"wait nan", "'nan' is not a number of seconds"},
        {"wait inf", "'inf' is not a number of seconds"},
        {"frames", "expected 'frames COUNT'"},
        {"frames 1.5", "'1.5' is not a number of frames"},
        {"frames -2", "'-2' is not a number of frames"},
        {"tap", "expected 'tap NAME'"},
        {"scroll", "expected 'scroll NAME DY'"},
        {"scroll 90", "expected 'scroll NAME DY'"},
        {"scroll Canvas/List down", "'down' is not a distance (reference units, up positive)"},
        {"scroll Canvas/List nan", "'nan' is not a distance (reference units, up positive)"},
        {"scroll Canvas/List 1e9", "'1e9' is not a distance (reference units, up positive)"},
        {"call Spinner", "expected 'call NAME OPERATION [ARG]'"},
        {"key", "expected 'key NAME'"},
        {"key hyperspace", "unknown key 'hyperspace'"},
        {"key escape now", "unknown key 'escape now'"},
        {"hold escape", "expected 'hold NAME SECONDS'"},
        {"hold hyperspace 1", "unknown key 'hyperspace'"},
        {"hold escape long", "'long' is not a number of seconds"},
        {"hold escape -1", "'-1' is not a number of seconds"},
        {"clock", "expected 'clock +HOURS'"},
        {"clock later", "'later' is not a number of hours"},
        {"clock +2.6e11", "'+2.6e11' hours moves the clock past the calendar"},
        {"quit now", "expected 'quit'"},
        {"store", "expected 'store set KEY int|float|string VALUE'"},
        {"store get LU1", "expected 'store set KEY int|float|string VALUE'"},
        {"store set LU1", "expected 'store set KEY int|float|string VALUE'"},
        {"store set LU1 int", "'' is not a 32-bit integer"},
        {"store set LU1 int 1.5", "'1.5' is not a 32-bit integer"},
        {"store set LU1 int 2147483648", "'2147483648' is not a 32-bit integer"},
        {"store set LU1 int -2147483649", "'-2147483649' is not a 32-bit integer"},
        {"store set LU1 int 12abc", "'12abc' is not a 32-bit integer"},
        {"store set Vol float loud", "'loud' is not a number"},
        {"store set Vol float nan", "'nan' is not a number"},
        {"store set Flag bool 1", "store type must be int, float or string, not 'bool'"},
        {"dump", "expected 'dump store' or 'dump scene'"},
        {"dump objects", "expected 'dump store' or 'dump scene'"},
        {"dump scene now", "expected 'dump store' or 'dump scene'"},
        {"expect", "unknown expectation ''"},
        {"expect colour Spinner red", "unknown expectation 'colour'"},
        {"expect log", "expect log needs a TEXT"},
        {"expect nolog", "expect nolog needs a TEXT"},
        {"expect store LU1", "expected 'expect store KEY VALUE'"},
        {"expect nostore", "expected 'expect nostore KEY'"},
        {"expect nostore LU1 LU2", "expected 'expect nostore KEY'"},
        {"expect active Spinner", "expected 'expect active NAME true|false'"},
        {"expect active Spinner yes", "expected 'expect active NAME true|false'"},
        {"expect active Spinner true twice", "expected 'expect active NAME true|false'"},
        {"expect scene", "expected 'expect scene NAME'"},
        {"expect scene Vantoro_scene extra", "expected 'expect scene NAME'"},
        {"expect timescale", "expected 'expect timescale NUMBER'"},
        {"expect timescale fast", "expected 'expect timescale NUMBER'"},
        {"call", "expected 'call NAME OPERATION [ARG]'"},
        {"call Strip:x Play", "'Strip:x' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call Strip: Play", "'Strip:' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call :3 Play", "':3' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call Strip:-1 Play", "'Strip:-1' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call Strip:+1 Play", "'Strip:+1' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call Strip:1.5 Play", "'Strip:1.5' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call A:B:1 Play", "'A:B:1' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call Strip:99999999999999999999 Play",
         "'Strip:99999999999999999999' is not CLASS:INDEX (a class name and a count from 0)"},
        {"call Strip:3", "expected 'call NAME OPERATION [ARG]'"},
        {"call \"Main Camera Play", "unclosed quote in \"Main Camera Play"},
        {"call \"Main\"Camera Play", "expected a space after the quoted name \"Main\""},
        {"call \"\" Play", "an empty target"},
        {"expect near", "expected 'expect near TARGET X Y Z TOL'"},
        {"expect near Hero 1 2 3", "expected 'expect near TARGET X Y Z TOL'"},
        {"expect near Hero 1 2 3 0.1 9", "expected 'expect near TARGET X Y Z TOL'"},
        {"expect near Hero a 2 3 0.1", "'a' is not a number"},
        {"expect near Hero 1 2 inf 0.1", "'inf' is not a number"},
        {"expect near Hero 1 2 3 -1", "'-1' is not a tolerance (a number from 0)"},
        {"expect near Hero 1 2 3 nan", "'nan' is not a tolerance (a number from 0)"},
        {"expect near Strip:q 1 2 3 1", "'Strip:q' is not CLASS:INDEX (a class name and a count from 0)"},
        {"expect count", "expected 'expect count CLASS|tag:TAG|name:TEXT N'"},
        {"expect count Strip", "expected 'expect count CLASS|tag:TAG|name:TEXT N'"},
        {"expect count Strip many", "'many' is not a count"},
        {"expect count Strip -1", "'-1' is not a count"},
        {"expect count Strip +1", "'+1' is not a count"},
        {"expect count tag: 3", "expected 'expect count CLASS|tag:TAG|name:TEXT N'"},
        {"expect count name: 3", "expected 'expect count CLASS|tag:TAG|name:TEXT N'"},
        {"expect count Strip:1 3", "'Strip:1' is not CLASS, tag:TAG or name:TEXT"},
        {"expect count Two Words 3", "'Two Words' is not CLASS, tag:TAG or name:TEXT"},
        {"expect text", "expected 'expect text PATH TEXT'"},
        {"expect text Strip:z x", "'Strip:z' is not CLASS:INDEX (a class name and a count from 0)"},
        {"expect text \"Canvas/Title x", "unclosed quote in \"Canvas/Title x"},
        {"expect field", "expected 'expect field TARGET FIELD VALUE'"},
        {"expect field Hero", "expected 'expect field TARGET FIELD VALUE'"},
        {"expect field Hero speed", "expected 'expect field TARGET FIELD VALUE'"},
        {"expect field Strip:1x speed 2", "'Strip:1x' is not CLASS:INDEX (a class name and a count from 0)"},
        {"dump object", "expected 'dump object TARGET'"},
        {"dump object Hero extra", "expected 'dump object TARGET'"},
        {"dump object Strip:", "'Strip:' is not CLASS:INDEX (a class name and a count from 0)"},
        // Class names are the registered ones, known before anything runs.
        {"call MissionStripe:5 Play", "no class is named 'MissionStripe'"},
        {"call text:0 Play", "no class is named 'text'"},
        {"expect near Ghost:0 0 0 0 1", "no class is named 'Ghost'"},
        {"expect count Ghost 0", "no class is named 'Ghost'"},
        {"expect text Ghost:1 x", "no class is named 'Ghost'"},
        {"dump object Ghost:0", "no class is named 'Ghost'"},
        {"expect field Text:0 colour red", "Text has no field colour"},
        {"expect field Text:0 fontSize big", "'big' is not a value of Text.fontSize (int)"},
        {"expect field Text:0 fontSize 1.5", "'1.5' is not a value of Text.fontSize (int)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::ParsedScript parsed = app::parseScript(withPreamble(c.line));
        // An exact match also proves that the good lines around the bad one add nothing to the
        // message.
        EXPECT_EQ(parsed.error, "line " + std::to_string(kBadLine) + ": " + c.reason);
        // Nothing of a malformed script may run, not even its good lines.
        EXPECT_TRUE(parsed.commands.empty());
    }
}

// A float the store cannot hold must be refused here; accepted, the driver
// converts it at run time and the conversion throws out of the run.
TEST(ScenarioParse, FloatOutsideTheStoredRangeIsMalformed) {
    // The largest float is about 3.4e38, so 1e39 is a fine double but has no float value.
    app::ParsedScript parsed = app::parseScript("store set Vol float 1e39\n");
    // Only the line number and the offending text are required; the rest of the wording is left
    // open here, unlike in the table above.
    EXPECT_NE(parsed.error.find("line 1: "), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("1e39"), std::string::npos) << parsed.error;
}

// The driver turns seconds into a frame count; a duration whose count does
// not fit would run an undefined number of frames.
TEST(ScenarioParse, DurationTooLongToCountInFramesIsMalformed) {
    // Both commands that take a duration are tried. At 60 frames a second 1e300 seconds would be
    // 6e301 frames, while a 64-bit count ends near 9.2e18.
    for (const char* line : {"wait 1e300", "hold escape 1e300"}) {
        SCOPED_TRACE(line);
        app::ParsedScript parsed = app::parseScript(std::string(line) + "\n");
        EXPECT_NE(parsed.error.find("line 1: "), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find("1e300"), std::string::npos) << parsed.error;
    }
}

// Checks how a line is cut into target and arguments, and when a target is read as a class with an
// index instead of an object name.
TEST(ScenarioParse, TargetsAndNumbersOfTheNewerCommands) {
    struct Want {
        const char* line;
        Kind kind;
        std::vector<std::string> args;
        // An empty class name with index -1 stands for a target that is not CLASS:i. For Button:5
        // the pair is "Button" and 5, while args keeps the text as it was written.
        const char* className;  // of a CLASS:i target
        long long classIndex;
    };
    // Where a name with spaces needs quotes depends on the command. For scroll and count the last
    // word is the number and everything before it is the target, so 'Strip 3/Title 0' works bare.
    // For call, text and field the first word ends the target, so a longer name has to be quoted.
    // What follows the operation or field stays one argument with its inner spaces, but spaces
    // around it are dropped: '  12 ' becomes '12'. A text expectation with nothing after the path
    // expects the empty text.
    const Want want[] = {
        {"call Button:5 PlayButtonClick", Kind::Call, {"Button:5", "PlayButtonClick"}, "Button", 5},
        {"call MissionStrip PlayButtonClick", Kind::Call, {"MissionStrip", "PlayButtonClick"}, "", -1},
        {"call Hud Place 4 0.5 true left side", Kind::Call, {"Hud", "Place", "4 0.5 true left side"}, "", -1},
        {"call \"Main Camera\" Shake 2", Kind::Call, {"Main Camera", "Shake", "2"}, "", -1},
        {"call \"Odd:1\" Shake", Kind::Call, {"Odd:1", "Shake"}, "", -1},  // quoted: a name, never a class
        {"expect near FullPlayer 1 -2.5 +3 0.01", Kind::ExpectNear, {"FullPlayer", "1", "-2.5", "+3", "0.01"}, "", -1},
        {"expect near Text:0 0 0 0 0", Kind::ExpectNear, {"Text:0", "0", "0", "0", "0"}, "Text", 0},
        {"expect count Image 31", Kind::ExpectCount, {"Image", "31"}, "", -1},
        {"expect count tag:Enemy 0", Kind::ExpectCount, {"tag:Enemy", "0"}, "", -1},
        {"expect count name:Main Camera  1", Kind::ExpectCount, {"name:Main Camera", "1"}, "", -1},
        {"expect text Canvas/Page/Title Level Completed", Kind::ExpectText,
         {"Canvas/Page/Title", "Level Completed"}, "", -1},
        {"expect text \"Canvas/Kill Count\"  12 ", Kind::ExpectText, {"Canvas/Kill Count", "12"}, "", -1},
        {"expect text Canvas/Empty", Kind::ExpectText, {"Canvas/Empty", ""}, "", -1},
        {"expect field M_GameManager enemiesCount 2", Kind::ExpectField, {"M_GameManager", "enemiesCount", "2"}, "",
         -1},
        {"expect field Text:1 text Two words", Kind::ExpectField, {"Text:1", "text", "Two words"}, "Text", 1},
        {"expect field Text:1 fontSize 12", Kind::ExpectField, {"Text:1", "fontSize", "12"}, "Text", 1},
        {"dump object Canvas/Page", Kind::DumpObject, {"Canvas/Page"}, "", -1},
        {"dump object Button:0", Kind::DumpObject, {"Button:0"}, "Button", 0},
        {"scroll Canvas/MenuPage/Levels 1800", Kind::Scroll, {"Canvas/MenuPage/Levels", "1800"}, "", -1},
        {"scroll \"Canvas/MenuPage/Levels/Strip 3/Title\" -90.5", Kind::Scroll,
         {"Canvas/MenuPage/Levels/Strip 3/Title", "-90.5"}, "", -1},
        {"scroll Canvas/MenuPage/Levels/Strip 3/Title 0", Kind::Scroll, {"Canvas/MenuPage/Levels/Strip 3/Title", "0"}, "",
         -1},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.line);
        app::ParsedScript parsed = app::parseScript(std::string(w.line) + "\n");
        ASSERT_EQ(parsed.error, "");
        // One line must give exactly one command; asserted because the next line takes the first
        // element.
        ASSERT_EQ(parsed.commands.size(), 1u);
        const app::Command& c = parsed.commands[0];
        EXPECT_EQ(c.kind, w.kind);
        EXPECT_EQ(c.args, w.args);
        EXPECT_EQ(c.className, w.className);
        EXPECT_EQ(c.classIndex, w.classIndex);
    }
    // The arguments keep the text as written; these are the converted values beside it. The three
    // coordinates go to point, the tolerance to number and the expected count to count.
    app::ParsedScript near = app::parseScript("expect near FullPlayer 1 -2.5 +3 0.01\nexpect count tag:Enemy 7\n");
    ASSERT_EQ(near.commands.size(), 2u);
    // Exact equality is fine here since 1, -2.5 and 3 have exact binary forms; the plus sign of
    // '+3' is accepted and leaves no trace.
    EXPECT_EQ(near.commands[0].point, (std::array<double, 3>{1, -2.5, 3}));
    EXPECT_DOUBLE_EQ(near.commands[0].number, 0.01);
    EXPECT_EQ(near.commands[1].count, 7);
}

TEST(ScenarioParse, FirstMalformedLineIsTheOneReported) {
    app::ParsedScript parsed = app::parseScript("wait 1\nfly\nswim\n");
    EXPECT_EQ(parsed.error, "line 2: unknown command 'fly'");
}

TEST(ScenarioParse, CommentsAndBlankLinesAreNotCommands) {
    struct Case {
        const char* source;
        std::size_t commands;
    };
    // A hash also ends a command in mid-line: 'wait 1 # frames 2' is one command, not two. Lines
    // with nothing but spaces or tabs count as blank, and the last line is parsed even without a
    // line break after it.
    const Case cases[] = {
        {"", 0},
        {"\n\n", 0},
        {"# only a comment\n   # indented\n\t\n", 0},
        {"wait 1 # frames 2\n", 1},
        {"wait 1", 1},  // no final newline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        app::ParsedScript parsed = app::parseScript(c.source);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.commands.size(), c.commands);
    }
}

// One long script is checked twice: first the line, kind and words of its commands in order, then
// the values converted from them.
TEST(ScenarioParse, ValidScriptParsesToItsCommands) {
    // The trailing numbers are the physical lines that the table below and the lookups after it
    // refer to. A line put in the middle shifts the ones after it, so add new commands at the end
    // or renumber all three places.
    const std::string source =
        "# start-up check\n"                       // 1
        "\n"                                       // 2
        "wait 0.25\n"                              // 3
        "frames 6   # one tenth of a second\n"     // 4
        "  tap Canvas/MenuPage/Play\n"             // 5
        "tap Main Camera\n"                        // 6
        "call GameManager SpecialEffect_snowStorm\n"  // 7
        "call RatePage StarClick 4\n"              // 8
        "call Loading_kv showLoading\n"            // 9
        "key escape\n"                             // 10
        "key L\n"                                  // 11
        "hold f 1.5\n"                             // 12
        "clock +24\n"                              // 13
        "clock -1.5\n"                             // 14
        "store set LU1 int -7\n"                   // 15
        "store set Vol float +0.5\n"               // 16
        "store set Name string hello world\n"      // 17
        "dump store\n"                             // 18
        "dump scene\n"                             // 19
        "expect log already..!\n"                  // 20
        "expect nolog errorLoading\n"              // 21
        "expect store Name hello world\n"          // 22
        "expect nostore LU2\n"                     // 23
        "expect active AdManager true\n"           // 24
        "expect scene Vantoro_scene\n"             // 25
        "expect timescale 0\n"                     // 26
        "\tquit\n";                                // 27
    struct Want {
        int line;
        Kind kind;
        std::vector<std::string> args;
    };
    const Want want[] = {
        {3, Kind::Wait, {"0.25"}},
        {4, Kind::Frames, {"6"}},
        {5, Kind::Tap, {"Canvas/MenuPage/Play"}},
        {6, Kind::Tap, {"Main Camera"}},
        {7, Kind::Call, {"GameManager", "SpecialEffect_snowStorm"}},
        {8, Kind::Call, {"RatePage", "StarClick", "4"}},
        {9, Kind::Call, {"Loading_kv", "showLoading"}},
        {10, Kind::Key, {"escape"}},
        {11, Kind::Key, {"L"}},
        {12, Kind::Hold, {"f", "1.5"}},
        {13, Kind::Clock, {"+24"}},
        {14, Kind::Clock, {"-1.5"}},
        {15, Kind::StoreSet, {"LU1", "int", "-7"}},
        {16, Kind::StoreSet, {"Vol", "float", "+0.5"}},
        {17, Kind::StoreSet, {"Name", "string", "hello world"}},
        {18, Kind::DumpStore, {}},
        {19, Kind::DumpScene, {}},
        {20, Kind::ExpectLog, {"already..!"}},
        {21, Kind::ExpectNoLog, {"errorLoading"}},
        {22, Kind::ExpectStore, {"Name", "hello world"}},
        {23, Kind::ExpectNoStore, {"LU2"}},
        {24, Kind::ExpectActive, {"AdManager", "true"}},
        {25, Kind::ExpectScene, {"Vantoro_scene"}},
        {26, Kind::ExpectTimeScale, {"0"}},
        {27, Kind::Quit, {}},
    };
    app::ParsedScript parsed = app::parseScript(source);
    ASSERT_EQ(parsed.error, "");
    // Asserted so that the loop, which walks both lists by one index, stays inside each of them.
    ASSERT_EQ(parsed.commands.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const app::Command& c = parsed.commands[i];
        // The traced text is the command's own, so a mismatch in the loop names the script line it
        // came from.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.line, want[i].line);
        EXPECT_EQ(c.kind, want[i].kind);
        EXPECT_EQ(c.args, want[i].args);
    }

    // The numbers the driver runs on, converted once at parse time.
    auto at = [&](int line) -> const app::Command& {
        for (const auto& c : parsed.commands)
            if (c.line == line) return c;
        // With no command to refer to, the lambda cannot return; throwing makes a wrong line
        // number fail the test with a message.
        throw std::runtime_error("no command on line " + std::to_string(line));
    };
    EXPECT_DOUBLE_EQ(at(3).number, 0.25);
    EXPECT_EQ(at(4).count, 6);
    EXPECT_EQ(at(10).key, engine::KeyCode::Escape);
    // Key names for letters work in either case: 'L' and 'f' give the keys L and F.
    EXPECT_EQ(at(11).key, engine::KeyCode::L);
    EXPECT_EQ(at(12).key, engine::KeyCode::F);
    // Hold fills two fields from one line, the key and the seconds.
    EXPECT_DOUBLE_EQ(at(12).number, 1.5);
    // The clock shift stays in hours and keeps its direction, so '-1.5' moves back by an hour and
    // a half.
    EXPECT_DOUBLE_EQ(at(13).number, 24);
    EXPECT_DOUBLE_EQ(at(14).number, -1.5);
    EXPECT_DOUBLE_EQ(at(26).number, 0);
}

}  // namespace

namespace {

// Some editors save UTF-8 with a byte order mark; only at the very start is it one.
TEST(ScenarioParse, AByteOrderMarkAtTheStartIsNotPartOfTheFirstCommand) {
    // The compiler reads as many hex digits as follow \x, so the text after the mark must not
    // begin with 0-9 or a-f. 'wait' and 'quit' are fine, but 'frames' or 'call' would be drawn
    // into the last byte and change it.
    app::ParsedScript parsed = app::parseScript("\xEF\xBB\xBFwait 0.5\nquit\n");
    EXPECT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].kind, Kind::Wait);
    EXPECT_EQ(parsed.commands[0].number, 0.5);
    EXPECT_EQ(parsed.commands[0].line, 1);
    EXPECT_NE(app::parseScript("wait 0.5\n\xEF\xBB\xBFquit\n").error, "") << "a mark inside the script is text";
}

}  // namespace

namespace {

// `wait until` takes the words of the expectation it waits for, then an
// optional time-out; its faults name the waiting form, not the expectation's.
TEST(ScenarioParse, WaitUntilTakesAnExpectationAndATimeOut) {
    // The expected split of an accepted line: until holds the kind of the expectation that is
    // waited for, while the command's own kind is WaitUntil. The class index is -1 for a plain
    // name, as with the other commands.
    struct Good {
        const char* line;
        Kind until;
        std::vector<std::string> args;
        double maxSeconds;
        long long classIndex;
    };
    // Without a max the limit is 60 seconds. Only the last 'max NUMBER' is the limit: 'text max 3
    // max 4' waits up to 4 seconds for the text 'max 3', so a value that ends this way needs an
    // explicit limit after it. For active, the last word before the limit is the state and the
    // rest is the name, which may hold spaces.
    const Good good[] = {
        {"wait until active Canvas/GameOverPage true max 90", Kind::ExpectActive, {"Canvas/GameOverPage", "true"}, 90,
         -1},
        {"wait until active Canvas/Levels/Strip 3/Play false", Kind::ExpectActive,
         {"Canvas/Levels/Strip 3/Play", "false"}, 60, -1},
        {"wait until active \"Main Camera\" true max 0", Kind::ExpectActive, {"Main Camera", "true"}, 0, -1},
        {"wait until field M_GameManager enemiesCount 12 max 2.5", Kind::ExpectField,
         {"M_GameManager", "enemiesCount", "12"}, 2.5, -1},
        {"wait until field Text:1 text Two words", Kind::ExpectField, {"Text:1", "text", "Two words"}, 60, 1},
        {"wait until field Text:1 text max 3 max 4", Kind::ExpectField, {"Text:1", "text", "max 3"}, 4, 1},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.line);
        app::ParsedScript parsed = app::parseScript(std::string(g.line) + "\n");
        ASSERT_EQ(parsed.error, "");
        ASSERT_EQ(parsed.commands.size(), 1u);
        const app::Command& c = parsed.commands[0];
        EXPECT_EQ(c.kind, Kind::WaitUntil);
        EXPECT_EQ(c.until, g.until);
        EXPECT_EQ(c.args, g.args);
        EXPECT_DOUBLE_EQ(c.maxSeconds, g.maxSeconds);
        EXPECT_EQ(c.classIndex, g.classIndex);
    }

    // The fault for a line whose expectation is absent or cannot be waited for, such as log. Once
    // active or field has been recognised, the message names only that form.
    const std::string either =
        "expected 'wait until active NAME true|false [max SECONDS]' or 'wait until field TARGET FIELD VALUE [max "
        "SECONDS]'";
    struct Bad {
        const char* line;
        std::string reason;
    };
    // The checks on class, index and field value give the same messages as in a plain 'expect
    // field'. A limit of 1e300 is a valid number, so it gets a message about its length, not the
    // one for text that is no number.
    const Bad bad[] = {
        {"wait until", either},
        {"wait until visible Hero true", either},
        {"wait until log started", either},
        {"wait until active Spinner", "expected 'wait until active NAME true|false [max SECONDS]'"},
        {"wait until active Spinner yes max 3", "expected 'wait until active NAME true|false [max SECONDS]'"},
        {"wait until active Spinner true max soon", "'soon' is not a number of seconds"},
        {"wait until active Spinner true max -1", "'-1' is not a number of seconds"},
        {"wait until active Spinner true max nan", "'nan' is not a number of seconds"},
        {"wait until active Spinner true max 1e300", "'1e300' seconds is longer than a run can be"},
        {"wait until field Hero speed", "expected 'wait until field TARGET FIELD VALUE [max SECONDS]'"},
        {"wait until field Strip:x speed 2", "'Strip:x' is not CLASS:INDEX (a class name and a count from 0)"},
        {"wait until field Ghost:0 speed 2 max 1", "no class is named 'Ghost'"},
        {"wait until field Text:0 fontSize big max 3", "'big' is not a value of Text.fontSize (int)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.line);
        app::ParsedScript parsed = app::parseScript(withPreamble(b.line));
        EXPECT_EQ(parsed.error, "line " + std::to_string(kBadLine) + ": " + b.reason);
        EXPECT_TRUE(parsed.commands.empty());
    }
}

// The help text is the command table read out: every command a script may
// use has a line, and nothing else does.
TEST(ScenarioParse, HelpLinesNameEveryCommandAScriptCanUse) {
    // Two directions are checked: the grammars listed here must each have a help line, and the
    // first word of each help line must be known to the parser.
    const auto lines = app::scenarioHelpLines();
    // The added space makes the grammar match in full and requires something after it on the line.
    // Without it, 'dump scene' would also be satisfied by a line for a longer word that begins the
    // same way.
    auto helped = [&](const std::string& grammar) {
        for (const auto& l : lines)
            if (l.starts_with(grammar + " ")) return true;
        return false;
    };
    // Written out by hand, not read from the parser, so a new command needs an entry here to be
    // covered. The text must match the help line letter for letter, brackets included.
    for (const char* grammar :
         {"wait SECONDS", "wait until active NAME true|false [max SECONDS]",
          "wait until field TARGET FIELD VALUE [max SECONDS]", "frames COUNT", "tap NAME", "scroll NAME DY",
          "call NAME OPERATION [ARG]", "key NAME", "hold NAME SECONDS", "clock +HOURS",
          "store set KEY int|float|string VALUE", "dump store", "dump scene", "dump object TARGET", "expect log TEXT",
          "expect nolog TEXT", "expect store KEY VALUE", "expect nostore KEY", "expect active NAME true|false",
          "expect scene NAME", "expect timescale NUMBER", "expect near TARGET X Y Z TOL",
          "expect count CLASS|tag:TAG|name:TEXT N", "expect text PATH TEXT", "expect field TARGET FIELD VALUE",
          "expect event NAME [PARAM=VALUE ...]", "expect banner 1|2 top|bottom|hidden", "screen WIDTH HEIGHT",
          "screenshot FILE.png", "autoplay on|off", "quit"})
        EXPECT_TRUE(helped(grammar)) << grammar;
    // Only the start of this line is fixed, so the rest of its grammar may change without touching
    // the test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("ads A "); }));
    for (const auto& l : lines) {
        SCOPED_TRACE(l);
        // A line break inside an entry would split it in two when the lines are printed one by
        // one.
        EXPECT_EQ(l.find('\n'), std::string::npos);
        // Each line's command word parses as a command (its faults are about its words, not its name).
        std::string word = l.substr(0, l.find(' '));
        // The word alone may still be refused: 'wait' gives "expected 'wait SECONDS'" and 'expect'
        // gives "unknown expectation ''". Both pass, since only the fault for an unknown command
        // is ruled out.
        EXPECT_EQ(app::parseScript(word + "\n").error.find("unknown command"), std::string::npos);
    }
}

}  // namespace
