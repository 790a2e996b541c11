// The particle emitter's fields in the property registry: every field, so
// templates author emitters and the inspector and `dump object` show them.

#include <string>

#include "engine/core/property_registry.h"
#include "engine/render/particle_emitter.h"

namespace engine::detail {

namespace {

// Serves both the registration and valueToBursts. The member names must match the strings used in
// the two converters below.
FieldType burstType() {
    return listOf(recordOf({{"time", scalarType(ValueKind::Float)}, {"count", scalarType(ValueKind::Int)}}));
}

// Widens each float to double and each int to 64 bits, and keeps the bursts in their order.
Value burstsToValue(const ParticleEmitter& e) {
    ValueList list;
    for (const ParticleBurst& b : e.bursts)
        list.push_back(ValueRecord{{"time", Value(static_cast<double>(b.time))},
                                   {"count", Value(static_cast<std::int64_t>(b.count))}});
    return Value(std::move(list));
}

// Gathers everything in a local list and replaces e.bursts only at the end, so a bad item leaves
// the emitter's existing bursts as they were.
bool valueToBursts(ParticleEmitter& e, const Value& in, std::string& error) {
    // Built on the first call and reused by later ones.
    static const FieldType type = burstType();
    Value v;
    // Has to succeed first: the loop below dereferences the list and each record without checking
    // their kind.
    if (!convertValue(type, in, v, error)) return false;
    std::vector<ParticleBurst> bursts;
    for (const Value& item : *v.as<ValueList>()) {
        const auto& record = *item.as<ValueRecord>();
        ParticleBurst b;
        // Every earlier item was either added or ended the function, so the size equals the
        // current index; an error in the third item starts with "[2] ".
        const std::string at = "[" + std::to_string(bursts.size()) + "] ";
        if (const Value* t = findMember(record, "time")) {
            // A missing or null member keeps the ParticleBurst default, so a record with only a
            // time of 0.5 becomes one particle at 0.5 s.
            if (!t->isNull() && !fromValue<float>(scalarType(ValueKind::Float), *t, b.time, error)) {
                error = at + "time " + error;
                return false;
            }
        }
        if (const Value* c = findMember(record, "count")) {
            if (!c->isNull() && !fromValue<int>(scalarType(ValueKind::Int), *c, b.count, error)) {
                error = at + "count " + error;
                return false;
            }
        }
        // Written as !(time >= 0) so that NaN is refused as well. A count of 0 is accepted and
        // spawns nothing.
        if (b.count < 0 || !(b.time >= 0)) {
            error = at + "needs a time of 0 or more and a count of 0 or more";
            return false;
        }
        bursts.push_back(b);
    }
    // An empty list gets here too and removes all bursts.
    e.bursts = std::move(bursts);
    return true;
}

}  // namespace

// The strings are the names by which data refers to the fields, so renaming one affects content
// that uses it. The enum name lists follow the declaration order of ParticleShape, ParticleSpace
// and ParticleBlend; keep them in step when adding a value.
void registerParticleClasses(PropertyRegistry& r) {
    // Only `bursts` goes through custom, with the converters above, because its elements are
    // structs. No ranges are given for the other fields here; the emitter limits several when it
    // uses them, such as a duration below 0.001 in emitOver or a negative maxParticles in spawn.
    r.add<ParticleEmitter>("ParticleEmitter", "Enableable")
        .field("playOnAwake", &ParticleEmitter::playOnAwake)
        .field("looping", &ParticleEmitter::looping)
        .field("duration", &ParticleEmitter::duration)
        .field("startDelay", &ParticleEmitter::startDelay)
        .field("rate", &ParticleEmitter::rate)
        .custom("bursts", burstType(), burstsToValue, valueToBursts)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("seed", &ParticleEmitter::seed)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("lifetimeRandom", &ParticleEmitter::lifetimeRandom)
        .field("startSpeed", &ParticleEmitter::startSpeed)
        .field("speedRandom", &ParticleEmitter::speedRandom)
        .field("startSize", &ParticleEmitter::startSize)
        .field("sizeRandom", &ParticleEmitter::sizeRandom)
        .field("startRotation", &ParticleEmitter::startRotation)
        .field("rotationRandom", &ParticleEmitter::rotationRandom)
        .field("angularVelocity", &ParticleEmitter::angularVelocity)
        .field("angularRandom", &ParticleEmitter::angularRandom)
        .field("startColor", &ParticleEmitter::startColor)
        .field("startColorAlt", &ParticleEmitter::startColorAlt)
        .field("randomColor", &ParticleEmitter::randomColor)
        .field("shape", &ParticleEmitter::shape, enumType({"Point", "Sphere", "Cone", "Box", "Ring"}))
        .field("radius", &ParticleEmitter::radius)
        .field("radiusThickness", &ParticleEmitter::radiusThickness)
        .field("angle", &ParticleEmitter::angle)
        .field("boxSize", &ParticleEmitter::boxSize)
        .field("direction", &ParticleEmitter::direction)
        .field("spread", &ParticleEmitter::spread)
        .field("gravity", &ParticleEmitter::gravity)
        .field("drag", &ParticleEmitter::drag)
        .field("orbitalVelocity", &ParticleEmitter::orbitalVelocity)
        .field("radialAcceleration", &ParticleEmitter::radialAcceleration)
        .field("sizeOverLife", &ParticleEmitter::sizeOverLife)
        .field("colorOverLife", &ParticleEmitter::colorOverLife)
        .field("alphaOverLife", &ParticleEmitter::alphaOverLife)
        .field("texture", &ParticleEmitter::texture)
        .field("sheetColumns", &ParticleEmitter::sheetColumns)
        .field("sheetRows", &ParticleEmitter::sheetRows)
        .field("frameRate", &ParticleEmitter::frameRate)
        .field("randomFrame", &ParticleEmitter::randomFrame)
        .field("space", &ParticleEmitter::space, enumType({"World", "Local"}))
        .field("blend", &ParticleEmitter::blend, enumType({"Alpha", "Additive"}))
        .field("stretch", &ParticleEmitter::stretch);
}

}  // namespace engine::detail
