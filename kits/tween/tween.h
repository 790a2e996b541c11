#pragma once
// Moving objects back to their place over a time, on tweeny. A move is a
// component on the moved object, so it dies with the object; it reads the game
// clock every frame and seeks the tween to the time run (tweeny's own step()
// sums frame lengths and drifts), so it stops while the time scale is 0 and
// lands exactly on time.
//
//   kits::tween::moveFrom(popUp, {.y = 1000, .time = 0.4, .local = true, .ease = Ease::Spring});

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace kits::tween {

/// How a move spreads over its time. Every ease starts at 0 and ends at
/// exactly 1; `Spring` passes the target, swings back and settles on it.
enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, Spring };

/// The ease of a name ("linear", "easeIn", "easeOut", "easeInOut", "spring");
/// nullopt for any other name.
std::optional<Ease> easeNamed(std::string_view name);
/// The eased fraction of a move at `progress` (0 to 1; values outside are clamped).
float evaluate(Ease ease, float progress);

/// Where a move starts and how it goes. Axes left empty start where the object
/// is now; `x`, `y`, `z` are coordinates, not distances, in the chosen space.
struct MoveFrom {
    std::optional<float> x = std::nullopt, y = std::nullopt, z = std::nullopt;
    double time = 1.0;   ///< seconds of game time; 0 or less lands at once
    bool local = false;  ///< the parent's space (true) or the world's (false)
    Ease ease = Ease::Linear;
};

/// The running move of one object.
class Mover : public engine::Behaviour {
public:
    Mover();
    ~Mover() override;
    /// Where the move ends: the object's place when the move began.
    engine::Vector3 target() const { return m_target; }
    engine::Vector3 start() const { return m_start; }
    /// Seconds of game time since the move began.
    double elapsed() const;
    void Update() override;

private:
    friend engine::GameObject& moveFrom(engine::GameObject&, const MoveFrom&);
    void begin(const MoveFrom& how);
    void place(engine::Vector3 at);
    struct Curve;
    std::unique_ptr<Curve> m_curve;
    engine::Vector3 m_start{}, m_target{};
    double m_began = 0;
    bool m_local = false;
    Ease m_ease = Ease::Linear;
};

/// Puts `object` at the start of the move now and moves it back to where it is
/// over `how.time` seconds of game time; at the end it is exactly there and the
/// move's component is gone. A new move of the same object replaces a running
/// one (which stops where it is). Returns `object`.
engine::GameObject& moveFrom(engine::GameObject& object, const MoveFrom& how);
/// The running move of an object, or nullptr.
Mover* runningMove(const engine::GameObject& object);

}  // namespace kits::tween
