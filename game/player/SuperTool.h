#pragma once

#include "engine/base/AnimationCurve.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/scene/Routine.h"

#include <functional>

namespace Engine {
class Renderer;
class Transform;
} // namespace Engine

namespace Quorvel {

/// Small motion helpers the character and the powers share: value ramps over time, turning toward a point,
/// and switching a renderer to transparent tinted drawing.
class SuperTool {
public:
    SuperTool() = delete;

    /// A routine that walks a value from `start` to `target` in `duration` seconds of game time, handing
    /// every step's value to `callback`; start it on the component that owns the ramp. Its first step runs
    /// inside StartRoutine with that frame's delta, and the last call delivers `target`.
    static Engine::Routine MoveValue(std::function<void(float)> callback, float start, float target, float duration);
    /// The same ramp shaped by `curve`: the callback gets start + curve(f) x |target - start|, f going from
    /// 0 to 1 along the ramp. `target` must differ from `start`.
    static Engine::Routine MoveValue(std::function<void(float)> callback, Engine::AnimationCurve curve, float start,
                                     float target, float duration);

    /// One frame's turn of `transform` toward facing `point` (world up as up): the fraction speed x frame
    /// time of the way, at most all of it.
    static void TurnToPoint(Engine::Transform& transform, const Engine::Vector3& point, float speed);

    /// Draws every material of the renderer (its own copies) see-through with the tint `color`: the
    /// standard shader's fade mode, with alpha blending, no depth writes and the transparent queue.
    static void SetRendererColor(Engine::Renderer& renderer, const Engine::Color& color);
};

} // namespace Quorvel
