#pragma once
// How the game hooks into the kit's moments without the kit knowing the game:
// the kit calls these on every live behaviour of the object concerned that
// implements them, in creation order.

namespace kits::shooter {

class EnemyAI;

/// On an enemy's object: told inside the enemy's death step, which runs at
/// most once per enemy, after the kit has set up the animator and before the
/// kit's own further death handling.
class DefeatListener {
public:
    virtual void onDefeated(EnemyAI& enemy) = 0;

protected:
    ~DefeatListener() = default;
};

/// On the heads-up display's object: told when the display receives the
/// hero's death event, after it has shown its message.
class HeroDeathListener {
public:
    virtual void onHeroDeath() = 0;

protected:
    ~HeroDeathListener() = default;
};

}  // namespace kits::shooter
