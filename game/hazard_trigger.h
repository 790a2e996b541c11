#pragma once
// The common rule of the trigger hazards (fire storm, ice pieces, spikes):
// each reacts to enemies, cars and props the same way and differs only in its
// material and in whether it paints cars and props or whirls them. A hazard
// class is a HazardTrigger with its own row of HazardRules.
//
// When a collider enters the trigger, on the collider's own object, in order:
//  - a name containing "EnemyAI": log "nameeeeeeeeee <name>", the skinned mesh
//    on its EnemyController's enemyMaterialObject takes the material, the
//    kit's once-only death step runs, its animator stops, its agent's speed
//    becomes 0, and DelayDisableCollider is scheduled 2 s later;
//  - tag "Car": the car rule on the object's parent (the car's root);
//  - tag "Props": the prop rule.
// A physical collision with a "Props" object runs the prop rule as well.
// Nothing caught is ever let go: a painted car or prop keeps the material of
// the last hazard that painted it, a whirl stays on its object.

#include <memory>
#include <span>

#include "engine/core/behaviour.h"
#include "engine/render/renderer.h"
#include "engine/render/material.h"

class M_GameManager;

/// One hazard class's row of the shared rule table.
struct HazardRules {
    /// What happens to cars and props.
    enum class Treatment {
        /// The car's body and the prop's mesh take the hazard's material.
        Paint,
        /// Cars and props get a whirl motion (once each).
        Whirl,
    };
    /// The mission manager's material this hazard gives.
    std::shared_ptr<const engine::Material> M_GameManager::*material;
    Treatment treatment;
    /// The clip played where the hazard paints something (nullptr: none).
    const char* paintSound = nullptr;
};

class HazardTrigger : public engine::Behaviour {
public:
    /// Switches off the first box collider on this object; later calls change nothing.
    void DelayDisableCollider();

    /// The whirl rule for a car: a RotateAround on the car's root (the parent
    /// of `carPart`) unless its car controller says one is already there.
    static void whirlCar(engine::GameObject& carPart);
    /// The whirl rule for a prop: a RotateAround unless it has one.
    static void whirlProp(engine::GameObject& prop);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;
    std::span<const engine::Operation> operations() const override;

protected:
    explicit HazardTrigger(const HazardRules& rules) : m_rules(rules) {}

private:
    std::shared_ptr<const engine::Material> material() const;
    void catchEnemy(engine::GameObject& enemy);
    void paintSound(const engine::Renderer& renderer, const engine::GameObject& what);
    void carRule(engine::GameObject& carPart);
    void propRule(engine::GameObject& prop);

    const HazardRules& m_rules;
};
