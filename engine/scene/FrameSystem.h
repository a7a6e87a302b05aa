#pragma once

namespace Engine {

/// The stages of a frame that engine modules (physics, tweens, animation, rendering, ...) plug into.
enum class FrameStage {
    Input,        // pointer events and gestures, before the per-frame steps
    Simulate,     // inside each physics step: bodies integrated, poses written back
    Triggers,     // inside each physics step: trigger enter and exit delivered
    Tweens,       // after the per-frame steps
    Animation,    // after routines
    Constraints,  // after animation, before the after-all-updates steps
    Render,       // after the after-all-updates steps
};

/// An engine module driven by the application's frame.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void OnStage(FrameStage stage) = 0;
    /// Drop all state: the scene was torn down (tests, shutdown).
    virtual void OnEngineReset() {}
};

} // namespace Engine
