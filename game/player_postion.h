#pragma once
// The scene's return points for knocked-down characters, handed out one per
// return, in order, until the scene is loaded again.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/statics.h"

class PlayerPostion : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> array;

    void Awake() override;
    /// Moves `CharTrans` to the next unused return point (world position and
    /// rotation). Without a list in the scene, or with every point used, the
    /// character stays where it is.
    static void addCharHere(engine::Transform* CharTrans);

private:
    static const bool s_registered;
    static inline engine::Static<engine::Ref<PlayerPostion>> mee{};
    int counter = 0;
};
