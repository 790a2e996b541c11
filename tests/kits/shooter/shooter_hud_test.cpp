/*
 * Checks that the display's labels follow the hero's health, weapon and kills, and that a hero
 * death shows its message before listeners hear of it. Most label values are read after a step(),
 * whereas the death message and the listener call are expected within takeDamage() itself. A hook
 * on the display object records in g_heard what the display said at the moment of the call.
 */
#include "kits/shooter/shooter_hud.h"

#include "engine/ui/text.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::ShooterHUD;

// Outlives the single tests, so the fixture empties it before building anything.
std::vector<std::string> g_heard;

// Notes what the display has said when it hears of the hero's death.
class DeathHook : public engine::Behaviour, public kits::shooter::HeroDeathListener {
public:
    // Reading the message here, and not after the event, is what proves the order. The hook must
    // sit on the same object as the display to find it.
    void onHeroDeath() override {
        auto* hud = gameObject().getComponent<ShooterHUD>();
        g_heard.push_back(hud ? hud->message() : "?");
    }
};

class ShooterHUDTest : public ShooterTest {
protected:
    ShooterHUDTest() {
        g_heard.clear();
        floor();
        h = &hero({0, 0, 0});
        hudObject = &place("hud", {});
        hudObject->addComponent<DeathHook>();
        hud = hudObject->getComponent<ShooterHUD>();
        step();
    }
    std::string label(const char* child) {
        return hudObject->transform().find(child)->gameObject().getComponent<engine::Text>()->text;
    }
    engine::GameObject* h = nullptr;
    engine::GameObject* hudObject = nullptr;
    ShooterHUD* hud = nullptr;
};

TEST_F(ShooterHUDTest, LabelsShowHealthAmmunitionAndKills) {
    EXPECT_EQ(label("Health"), "100");
    EXPECT_EQ(label("Ammo"), "30");  // the rifle is in hand
    EXPECT_EQ(label("Kills"), "0");
    EXPECT_EQ(label("Message"), "");
    health(*h).takeDamage(12.5f);
    guns(*h).current()->ammo = 7;
    guns(*h).current()->reserveAmmo = 40;
    auto& e1 = enemy({0, 0, 30});
    auto& e2 = enemy({5, 0, 30});
    step();
    ai(e1).deathStep();
    health(e2).takeDamage(1000);
    // A repeated death step of the same enemy must not count again: e1 and e2 make 2.
    ai(e1).deathStep();
    step();
    // 100 - 12.5 is 87.5, shown as 88.
    EXPECT_EQ(label("Health"), "88");
    // The reserve appears after a slash once there is one; the untouched rifle showed a plain 30.
    EXPECT_EQ(label("Ammo"), "7/40");
    EXPECT_EQ(label("Kills"), "2");
    guns(*h).selectWeapon(0);
    step();
    EXPECT_EQ(label("Ammo"), "12");
}

TEST_F(ShooterHUDTest, TheHeroDeathShowsTheMessageThenTellsTheListenersOnce) {
    health(*h).takeDamage(60);
    EXPECT_TRUE(g_heard.empty());
    health(*h).takeDamage(60);
    health(*h).takeDamage(60);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"You are Dead!"}));
    EXPECT_EQ(label("Message"), "You are Dead!");
    EXPECT_EQ(hud->message(), "You are Dead!");
    step();
    EXPECT_EQ(label("Message"), "You are Dead!") << "it stays while the hero is dead";
    h->getComponent<kits::shooter::HeroMotor>()->reinitialise();
    step();
    EXPECT_EQ(label("Message"), "");
    EXPECT_EQ(label("Health"), "100");
    // The revived hero has 100 again, so this kills exactly.
    health(*h).takeDamage(100);
    EXPECT_EQ(g_heard.size(), 2u) << "a second death is told again";
}

TEST_F(ShooterHUDTest, ARemovedDisplayHearsNothingMore) {
    hudObject->destroy();
    step();
    health(*h).takeDamage(1000);
    EXPECT_TRUE(g_heard.empty());
}

}  // namespace
}  // namespace shooter_testing
