#pragma once
// Opens the rate dialog over the completed page of the rating levels the live
// settings name, until the player has rated. Those are the levels where the
// page's video waits for a rating, so the dialog takes its place.

#include "engine/core/behaviour.h"
#include "engine/ui/text.h"

class RatePrompt : public engine::Behaviour {
public:
    /// The page's title: the dialog follows a win only.
    engine::Ref<engine::Text> title;

    void OnEnable() override;
};
