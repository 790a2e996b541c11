/*
 * Pins down a weapon's two presets, its fire rate and its reload on the stepped game clock. Tests
 * get a gun from make(), which applies a preset and runs one frame, then mix calls on the weapon
 * with step(n) to move time on. A step is 1/60 s, so delays are bracketed: still refused shortly
 * before the deadline, granted a little after it.
 */
#include "kits/shooter/weapon.h"

#include "tests/support/engine_test.h"

namespace {

using kits::shooter::Weapon;

class WeaponTest : public testing_support::EngineTest {
protected:
    Weapon& make(Weapon::Preset preset) {
        auto& w = engine::GameObject::create("Gun").addComponent<Weapon>();
        w.setPreset(preset);
        step();
        return w;
    }
};

TEST_F(WeaponTest, PresetsGiveAPistolAndARifle) {
    struct {
        Weapon::Preset preset;
        const char* name;
        int magazine;
        float rate;
    } const cases[] = {{Weapon::Preset::Pistol, "Pistol", 12, 3}, {Weapon::Preset::Rifle, "Rifle", 30, 8}};
    for (const auto& c : cases) {
        Weapon& w = make(c.preset);
        EXPECT_EQ(w.weaponName, c.name);
        EXPECT_EQ(w.magazineSize, c.magazine);
        EXPECT_EQ(w.ammo, c.magazine) << "the magazine starts full";
        EXPECT_FLOAT_EQ(w.fireRate, c.rate);
        EXPECT_GT(w.damage, 0);
        EXPECT_GT(w.range, 0);
    }
    Weapon& rifle = make(Weapon::Preset::Rifle);
    EXPECT_FLOAT_EQ(make(Weapon::Preset::Pistol).damage > rifle.damage, true);
}

TEST_F(WeaponTest, FireRateIsKeptOnGameTime) {
    Weapon& w = make(Weapon::Preset::Pistol);  // 3 shots a second
    EXPECT_TRUE(w.takeShot());
    EXPECT_FALSE(w.takeShot());
    // At 3 shots a second the gap is 0.333 s, or 20 frames: 19 are too few, 21 enough.
    step(19);  // 0.317 s
    EXPECT_FALSE(w.ready());
    step(2);
    EXPECT_TRUE(w.takeShot());
    world().setTimeScale(0);
    step(120);
    EXPECT_FALSE(w.ready()) << "a paused game does not get ready";
    world().setTimeScale(1);
    step(21);
    EXPECT_TRUE(w.ready());
    // Two of the three tries were accepted, so 12 - 2 = 10: a refused shot costs no ammo.
    EXPECT_EQ(w.ammo, 10);
}

TEST_F(WeaponTest, AReloadFillsTheMagazineFromTheReserveAfterItsTime) {
    Weapon& w = make(Weapon::Preset::Pistol);
    w.reserveAmmo = 5;
    w.ammo = 2;
    EXPECT_TRUE(w.reload());
    EXPECT_FALSE(w.reload()) << "one reload at a time";
    EXPECT_FALSE(w.ready());
    step(70);  // 1.17 s of 1.2
    EXPECT_TRUE(w.reloading());
    step(3);
    EXPECT_FALSE(w.reloading());
    // The magazine lacks 10 rounds but the reserve holds 5, so it ends at 2 + 5 = 7.
    EXPECT_EQ(w.ammo, 7);
    EXPECT_EQ(w.reserveAmmo, 0);
    w.ammo = 0;
    EXPECT_FALSE(w.reload()) << "nothing left to load";
    w.reserveAmmo = -1;
    w.ammo = 12;
    EXPECT_FALSE(w.reload()) << "already full";
}

}  // namespace
