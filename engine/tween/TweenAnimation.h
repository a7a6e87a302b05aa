#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenState.h"

#include <functional>
#include <string>
#include <utility>

namespace Engine {

template <class E>
struct EnumNames;
template <class T>
class TypeDescription;

/// What a tween animation changes.
enum class TweenAnimationKind {
    Move,          // world position to endValue
    LocalMove,     // local position to endValue
    Scale,         // local scale to endValue
    Rotate,        // world rotation to the Euler angles endValue, each axis the short way
    LocalRotate,   // local rotation, likewise
    PunchPosition, // punch vector endValue
    PunchScale,
    PunchRotation,
    ShakePosition, // strength endValue per axis
    ShakeScale,
    ShakeRotation,
    Color,         // every channel to endColor, through a colour hook
    Fade,          // alpha to endAlpha, through a colour hook
};

template <>
struct EnumNames<TweenAnimationKind> {
    static constexpr std::pair<const char*, TweenAnimationKind> values[] = {
        {"Move", TweenAnimationKind::Move},
        {"LocalMove", TweenAnimationKind::LocalMove},
        {"Scale", TweenAnimationKind::Scale},
        {"Rotate", TweenAnimationKind::Rotate},
        {"LocalRotate", TweenAnimationKind::LocalRotate},
        {"PunchPosition", TweenAnimationKind::PunchPosition},
        {"PunchScale", TweenAnimationKind::PunchScale},
        {"PunchRotation", TweenAnimationKind::PunchRotation},
        {"ShakePosition", TweenAnimationKind::ShakePosition},
        {"ShakeScale", TweenAnimationKind::ShakeScale},
        {"ShakeRotation", TweenAnimationKind::ShakeRotation},
        {"Color", TweenAnimationKind::Color},
        {"Fade", TweenAnimationKind::Fade},
    };
};

/// A colour that a colour tween can reach on an object (a material, an image, a text label).
struct ColorAccess {
    const Object* owner = nullptr; // its removal kills the tween
    std::function<Color()> get;
    std::function<void(const Color&)> set;
};

/// A tween set up in a scene or template. The tween is built at the component's creation step (so it reads its
/// start values at its first update), plays at once when autoPlay is set, and with autoKill off survives its
/// completion: Rewind then Play replays it from the start every time, also in the middle of a play.
class TweenAnimation : public Behaviour {
    QV_COMPONENT(TweenAnimation, Behaviour)
public:
    /// Finds the colour of `object` for Color and Fade animations; false when it has none this hook knows.
    using ColorHook = std::function<bool(GameObject& object, ColorAccess& out)>;
    /// Render and interface modules register how their components expose a colour; the first hook that
    /// answers wins, in registration order.
    static void AddColorHook(ColorHook hook);

    TweenAnimationKind kind = TweenAnimationKind::Move;
    Ref<GameObject> target;            // the animated object; unset: this component's object
    Vector3 endValue{0.0f};            // end, offset (relative), punch vector or shake strength
    Color endColor = Color::White();
    float endAlpha = 1.0f;
    bool relative = false;             // endValue is an offset from the start value
    float duration = 1.0f;             // seconds
    float delay = 0.0f;                // seconds
    Ease ease = Easing::DEFAULT;
    int loops = 1;                     // -1 for ever
    LoopType loopType = LoopType::Restart;
    bool autoPlay = true;
    bool autoKill = true;
    bool independentUpdate = false;    // ignores the time scale
    int vibrato = 10;                  // punches and shakes
    float elasticity = 1.0f;           // punches
    float randomness = 90.0f;          // shakes, degrees
    bool fadeOut = true;               // shakes
    bool snapping = false;
    std::string id;

    /// Runs from the current position; builds the tween again if it was killed.
    void Play();
    /// Back to the start values, paused.
    void Rewind();
    /// Rewind and play.
    void Restart();
    void Pause();
    void Complete();
    void Kill();

    /// The tween (inactive before the creation step, or once killed).
    Tween& GetTween() { return _tween; }

    static void Describe(TypeDescription<TweenAnimation>& d);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    /// Makes the configured tween; an empty handle (after an error line) when it cannot be made.
    Tween Build();

    Tween _tween;
};

} // namespace Engine
