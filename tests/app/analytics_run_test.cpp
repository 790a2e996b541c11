// Whole runs with --analytics-url: events wait in the data folder while the
// collector refuses them, and the next run delivers each exactly once.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "tests/app/binary_run.h"
#include "tests/support/hostile_collector.h"

namespace {

using Behaviour = testing_support::HostileCollector::Behaviour;

// Each test gets a fresh folder and collector, which all its runs share.
class AnalyticsRun : public ::testing::Test {
protected:
    // Every call uses the same data folder, so events one run could not deliver are there for the
    // next.
    binary_run::Result play(const std::string& script) {
        auto file = scratch.path() / "script.txt";
        binary_run::writeFile(file, script);
        return binary_run::run(scratch.path(), {"--headless", "--analytics-url", collector.url(), "--script",
                                                file.string(), "--data-dir", (scratch.path() / "data").string()});
    }
    binary_run::ScratchDir scratch{"vantoro-analytics-run"};
    testing_support::HostileCollector collector;
};

TEST_F(AnalyticsRun, EventsRefusedInOneRunArriveInTheNextExactlyOnce) {
    // The refusal must be set up before the run starts. Two StarClick calls then make the two
    // events the log line counts.
    collector.behave(Behaviour::Status, 503);
    auto r = play("wait 1\ncall RatePage StarClick 4\ncall RatePage StarClick 2\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    EXPECT_NE(r.out.find("Analytics upload to " + collector.url() + " is on"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("failed (HTTP 503); 2 events kept"), std::string::npos) << r.out;
    // Refused requests do not count as received, so the later checks see only accepted ones.
    EXPECT_TRUE(collector.received().empty());

    collector.behave(Behaviour::Ok);
    r = play("wait 1\ncall RatePage StarClick 5\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    // A multiset keeps repeated names, so an event delivered twice would also fail the final
    // comparison.
    std::multiset<std::string> names;
    std::set<std::string> ids;
    for (const auto& request : collector.received()) {
        std::istringstream body(request.body);
        // A request body holds one JSON object per line.
        for (std::string line; std::getline(body, line);) {
            auto event = nlohmann::json::parse(line);
            names.insert(event["name"].get<std::string>());
            // insert reports false for an identifier already seen, in this request or an earlier
            // one.
            EXPECT_TRUE(ids.insert(event["id"].get<std::string>()).second) << "sent twice: " << line;
        }
    }
    // The two kept events and the new one must all arrive; their order is not checked.
    EXPECT_EQ(names, (std::multiset<std::string>{"4Stars", "2Stars", "5Stars"}));

    // Nothing is left to send: a third run sends nothing.
    const std::size_t requests = collector.received().size();
    // This run makes no event of its own, so a new request could only carry something left over.
    r = play("wait 1\n");
    ASSERT_EQ(r.exitCode, 0) << binary_run::describe(r);
    EXPECT_EQ(collector.received().size(), requests);
}

}  // namespace
