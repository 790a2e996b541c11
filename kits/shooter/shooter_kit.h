#pragma once
// The shooter kit's start-up: its classes in the property registry and its
// shared assets in the asset table. It runs at start-up, and content loading
// calls it again before it reads a file, which only puts back assets a test
// cleared.
//
// Registry classes: "Health", "HeroMotor", "EnemyAI", "Weapon",
// "WeaponHolder", "ShooterHUD", "PowerButton", "VirtualJoystick", "AutoplayBot".
// Assets: animator controllers "HumanoidStandard", "HumanoidCasting",
// "HumanoidPedestrian", "HumanoidCrowd" (the pedestrian's on the crowd's
// lighter rig); meshes "Box", "Sphere", "Capsule", "Cylinder", "Plane" (unit sizes: a 1 m box, a 0.5 m radius sphere, a 2 m capsule and
// cylinder of 0.5 m radius, a 10 m plane); materials "HeroMaterial",
// "EnemyMaterial".

namespace kits::shooter {

void registerShooterKit();

}  // namespace kits::shooter
