#pragma once
// One level's enemy spawn transforms, as the mission manager's scene data
// holds them: entry i is where enemy i of the scene starts that level.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/property_registry.h"
#include "engine/core/transform.h"

struct EnemySpawnPoints {
    std::vector<engine::Ref<engine::Transform>> SpwanPoint;

    /// The record's registered type: {SpwanPoint: list of references to Transform}.
    static const engine::FieldType& fieldType();
    /// A list of these records as a Value, and back (references must be resolved).
    static engine::Value toValue(const std::vector<EnemySpawnPoints>& records);
    static bool fromValue(const engine::Value& in, std::vector<EnemySpawnPoints>& out, std::string& error);
};
