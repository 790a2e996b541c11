/*
 * Fires a holder's gun at chosen points and checks what the shot met, what it cost in health and
 * ammunition, and which gun is in hand. The tests share one shooter at the origin carrying a
 * pistol, and add targets, walls or a second gun as needed. Each shot sets the aim point first,
 * then fires, then lets game time pass so that the next one isn't held back by the gun's wait.
 */
#include "kits/shooter/weapon_holder.h"

#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "tests/kits/shooter/shooter_fixture.h"

namespace shooter_testing {
namespace {

using kits::shooter::Health;
using kits::shooter::Weapon;
using kits::shooter::WeaponHolder;

class WeaponHolderTest : public ShooterTest {
protected:
    WeaponHolderTest() {
        floor();
        shooter = &engine::GameObject::create("Shooter");
        shooter->addComponent<engine::CharacterController>().setCenter({0, 1, 0});
        // The gun has to exist before the holder is added: the holder's list is filled from the
        // guns below it, and the last test counts on the pistol being weapon 0 without stepping a
        // frame.
        auto& gun = engine::GameObject::create("Gun", &shooter->transform()).addComponent<Weapon>();
        gun.setPreset(Weapon::Preset::Pistol);
        holder = &shooter->addComponent<WeaponHolder>();
    }
    // A target whose Health sits on its root and whose collider is on a child, like a ragdoll bone.
    Health& target(engine::Vector3 at) {
        auto& root = engine::GameObject::create("Target");
        root.transform().setPosition(at);
        auto& h = root.addComponent<Health>();
        auto& bone = engine::GameObject::create("Bone", &root.transform());
        // With the root on the ground the box spans heights 1.15 to 1.65, so shots aimed at 1.4 go
        // for its middle.
        bone.transform().setLocalPosition({0, 1.4f, 0});
        bone.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        step();
        return h;
    }
    // The result is taken before the 30 frames run, so it describes the moment of firing, while
    // gun state read afterwards is half a second older.
    WeaponHolder::Shot shootAt(engine::Vector3 point) {
        holder->aimPoint = point;
        auto shot = holder->fire();
        step(30);  // past the pistol's wait
        return shot;
    }
    engine::GameObject* shooter = nullptr;
    WeaponHolder* holder = nullptr;
};

TEST_F(WeaponHolderTest, AShotHurtsTheHealthAboveTheColliderItMeets) {
    Health& h = target({0, 0, 10});
    ASSERT_EQ(holder->weapons.size(), 1u) << "a holder without a list takes the guns below it";
    auto shot = shootAt({0, 1.4f, 10});
    EXPECT_TRUE(shot.fired);
    EXPECT_TRUE(shot.damaged);
    EXPECT_FLOAT_EQ(h.current(), 100 - holder->current()->damage);
    EXPECT_EQ(holder->current()->ammo, 11);
    EXPECT_EQ(holder->hits(), 1);
}

TEST_F(WeaponHolderTest, WallsAndRangeStopShots) {
    Health& far = target({0, 0, 60});  // the pistol reaches 40 m
    EXPECT_FALSE(shootAt({0, 1.4f, 60}).hit);
    Health& near = target({5, 0, 10});
    // Halfway along the line from the shooter to the target at (5, 10), so the shot meets the wall
    // first.
    wall({2.5f, 0, 5}, {1, 3, 1});
    auto shot = shootAt({5, 1.4f, 10});
    EXPECT_TRUE(shot.hit);
    EXPECT_EQ(shot.object->name(), "Wall");
    EXPECT_FLOAT_EQ(near.current(), 100);
    EXPECT_FLOAT_EQ(far.current(), 100);
}

TEST_F(WeaponHolderTest, AnEmptyMagazineReloadsByItselfOnGameTime) {
    Health& h = target({0, 0, 10});
    Weapon& gun = *holder->current();
    gun.ammo = 1;
    EXPECT_TRUE(shootAt({0, 1.4f, 10}).fired);
    EXPECT_TRUE(gun.reloading());
    EXPECT_FALSE(shootAt({0, 1.4f, 10}).fired);
    // With the 30 frames after each of the two calls above, this makes 120 frames, or 2 s, since
    // the magazine ran out.
    step(60);
    EXPECT_EQ(gun.ammo, gun.magazineSize);
    EXPECT_TRUE(shootAt({0, 1.4f, 10}).fired);
    // Three calls but two hits: the one refused during the reload costs no health.
    EXPECT_FLOAT_EQ(h.current(), 100 - 2 * gun.damage);
}

TEST_F(WeaponHolderTest, SelectingAWeaponOutsideTheListIsAnErrorAndKeepsTheGun) {
    auto& rifle = engine::GameObject::create("Rifle", &shooter->transform()).addComponent<Weapon>();
    rifle.setPreset(Weapon::Preset::Rifle);
    holder->weapons.emplace_back(&rifle);
    holder->selectWeapon(1);
    EXPECT_EQ(holder->current(), &rifle);
    // Indexes count from 0, so with two guns 2 is already one past the end.
    holder->selectWeapon(2);
    holder->selectWeapon(-1);
    EXPECT_EQ(holder->current(), &rifle);
    EXPECT_TRUE(log.contains("WeaponHolder.selectWeapon: no weapon 2 (the hero has 2)"));
    EXPECT_TRUE(holder->callOperation("selectWeapon", "0"));
    EXPECT_EQ(holder->current()->weaponName, "Pistol");
}

}  // namespace
}  // namespace shooter_testing
