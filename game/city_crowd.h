#pragma once
// Joins the city's crowd to the mission manager's fast-walk list: every
// pedestrian the city spawner on this object makes adds its animator to
// M_GameManager.fastwalk, so a blast sends the whole crowd fast-walking. The
// crowd is made after the scene is built, so the scene cannot list it itself.

#include "engine/core/behaviour.h"

class CityCrowd : public engine::Behaviour {
public:
    void Awake() override;

private:
    static const bool s_registered;
};
