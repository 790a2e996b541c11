#pragma once
// Keeps its object (and its subtree) alive through every later scene load.

#include "engine/core/behaviour.h"

class dontDistroy : public engine::Behaviour {
public:
    void Awake() override;
};
