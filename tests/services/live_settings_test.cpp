// The live settings' one table against what reads it: the walk takes its rows
// 1 to 30 from it, the registry and `config show` its fields in declared order.

#include "services/live_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/property_registry.h"
#include "services/ad_controller.h"
#include "services/remote_config_reader.h"
#include "tests/support/engine_test.h"

namespace {

class LiveSettingsTable : public testing_support::EngineTest {};

TEST_F(LiveSettingsTable, TheWalkTheRegistryAndConfigShowReadTheSameRows) {
    // The walk: rows 1 to 30, one key each, in the table's row order.
    const auto& rows = live_settings::walkRows();
    ASSERT_EQ(rows.size(), 30u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->row, static_cast<int>(i) + 1);
        EXPECT_EQ(RemoteConfigReader::keys()[i], rows[i]->remoteKey);
    }

    // The registry: the public fields, in declared order, after the instance fields.
    const engine::ClassInfo* cls = engine::PropertyRegistry::global().findClass("AdController");
    ASSERT_NE(cls, nullptr);
    std::vector<std::string> registered, expected;
    for (const auto& s : cls->statics) registered.push_back(s.name);
    for (const auto& s : live_settings::all())
        if (s.registered) expected.push_back(s.name);
    EXPECT_EQ(registered, expected);
    for (const char* hidden : {"tempCounter", "isInitDone", "firstLevelAlsoAd", "needAdOnLCLF"})
        EXPECT_EQ(engine::PropertyRegistry::global().findStatic(*cls, hidden), nullptr) << hidden << " stays private";

    // `config show`: every field, with the table's type and remote key.
    const auto shown = AdController::liveSettings();
    ASSERT_EQ(shown.size(), 37u);
    std::size_t n = 0;
    for (const auto& s : live_settings::all()) {
        if (std::holds_alternative<std::monostate>(s.field)) continue;
        EXPECT_EQ(shown[n].name, s.name);
        EXPECT_EQ(shown[n].type, s.typeName());
        EXPECT_EQ(shown[n].remoteKey, s.remoteKey);
        ++n;
    }

    // Every placement token a page looks for is one the table knows.
    std::set<std::string_view> tokens;
    for (const auto& s : live_settings::all()) tokens.insert(s.pageTokens.begin(), s.pageTokens.end());
    EXPECT_EQ(tokens, (std::set<std::string_view>{"gl", "ls", "menu", "ps", "lflc", "dc", "exit"}));
}

}  // namespace
