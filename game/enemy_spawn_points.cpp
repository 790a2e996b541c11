/*
 * Converts lists of spawn point records to and from the engine's generic Value. fieldType
 * describes the shape, toValue writes it, and fromValue checks input against it before reading.
 * The key "SpwanPoint" must be spelt alike in all of them.
 */
#include "game/enemy_spawn_points.h"

namespace {
const engine::FieldType& pointsType() {
    static const engine::FieldType type = engine::listOf(engine::componentRefType<engine::Transform>());
    return type;
}
}  // namespace

const engine::FieldType& EnemySpawnPoints::fieldType() {
    static const engine::FieldType type = engine::listOf(engine::recordOf({{"SpwanPoint", pointsType()}}));
    return type;
}

engine::Value EnemySpawnPoints::toValue(const std::vector<EnemySpawnPoints>& records) {
    engine::ValueList list;
    list.reserve(records.size());
    for (const EnemySpawnPoints& r : records)
        list.push_back(engine::ValueRecord{{"SpwanPoint", engine::detail::toValue(pointsType(), r.SpwanPoint)}});
    return engine::Value(std::move(list));
}

bool EnemySpawnPoints::fromValue(const engine::Value& in, std::vector<EnemySpawnPoints>& out, std::string& error) {
    engine::Value converted;
    // Once this succeeds the value has the shape of fieldType, which is why the as<> results below
    // are used without a null check.
    if (!engine::convertValue(fieldType(), in, converted, error)) return false;
    std::vector<EnemySpawnPoints> records;
    const auto& list = *converted.as<engine::ValueList>();
    records.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EnemySpawnPoints record;
        for (const auto& [name, value] : *list[i].as<engine::ValueRecord>()) {
            // A null value leaves this record's list empty and is not an error.
            if (name != "SpwanPoint" || value.isNull()) continue;
            if (!engine::detail::fromValue(pointsType(), value, record.SpwanPoint, error)) {
                // The index goes in front of the inner message: a failure in the third record
                // starts with "[2].SpwanPoint".
                error = "[" + std::to_string(i) + "].SpwanPoint" + error;
                return false;
            }
        }
        records.push_back(std::move(record));
    }
    // The output is replaced only here, so a failed read leaves the caller's list as it was.
    out = std::move(records);
    return true;
}
