#pragma once
// Drives one house-ad placement: on every enabling it gives the placement its
// address, and a Random placement its picture, drawn anew each time.

#include <span>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "services/portraite_ad_placement_tzr.h"

class AdPlaceHolder_Tzr : public engine::Behaviour {
public:
    engine::Ref<PortraiteAdPlacement_Tzr> myAdPlacement;

    /// Left: the left address; Right: the right address; Random: a draw of
    /// 0..9, 5..9 giving image 2 with the right address, else image 1 with the left.
    void OnEnable() override;
    /// The placement's refreshAds, for binding to a control.
    void refreshAds();

    std::span<const engine::Operation> operations() const override;
};
