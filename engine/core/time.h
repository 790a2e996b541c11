#pragma once
// The game clock. Game code reads time only from here; the host advances it in
// known frame lengths (headless: fixed; windowed: real frame time clamped to 0.1 s).

namespace engine {

class Time {
public:
    /// Game clock in seconds: the sum of every frame's scaled delta.
    static double time();
    /// This frame's length × timeScale (inside FixedUpdate: fixedDeltaTime).
    static float deltaTime();
    /// This frame's length, unaffected by timeScale.
    static float unscaledDeltaTime();
    /// Sum of unscaled frame lengths since start.
    static double unscaledTime();
    static float timeScale();
    /// Negative values are taken as 0.
    static void setTimeScale(float scale);
    static float fixedDeltaTime();
    static long long frameCount();
};

}  // namespace engine
