#pragma once
// The loading screen, and the overlay over the start of every mission. It
// outlives the loading scene: the same object stays over the main scene until
// the menu hides it.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/statics.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class Loading_kv : public engine::Behaviour {
public:
    static inline engine::Static<engine::Ref<Loading_kv>> mee{};

    engine::Ref<engine::Image> filler;
    engine::Ref<engine::GameObject> AdManagerObj;

    /// Shows the overlay and asks for its banner and video ("gl").
    static void showLoading();
    /// Hides the overlay (or logs "errorLoading" when there is none) and all banners.
    static void hideLoading();
    /// Wakes the service controller and starts loading the main scene.
    void dealyLoadScene();

    void Start() override;
    std::span<const engine::Operation> operations() const override;

private:
    engine::Routine loadRoutine();
    std::shared_ptr<engine::AsyncOperation> m_load;
};

/// The busy spinner: turns continuously while its fill pulses.
class Loading : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> rectComponent;
    engine::Ref<engine::Image> imageComp;
    bool up = false;
    float rotateSpeed = 200;
    float openSpeed = 0.005f;
    float closeSpeed = 0.01f;

    void Start() override;
    void Update() override;
};
