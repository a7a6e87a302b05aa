/*
 * Turns the fields of a scene component into a tween and steers it. OnCreate stores the handle
 * that Build makes: Build resolves the animated object, picks a factory by kind, then applies the
 * settings common to all kinds. The public controls act on that handle, and Play and Restart make
 * a new tween when it is inactive. Colour kinds depend on a list of hooks shared by all
 * components, so a hook must be registered before the Build that needs it.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"

#include <vector>

namespace Engine {

QV_REGISTER_COMPONENT(TweenAnimation)

namespace {
std::vector<TweenAnimation::ColorHook>& ColorHooks()
{
    // Created on first use, so hooks can be added during static initialisation of other source
    // files, whatever their order.
    static std::vector<TweenAnimation::ColorHook> hooks;
    return hooks;
}
} // namespace

void TweenAnimation::AddColorHook(ColorHook hook)
{
    // An empty function is dropped here because Build calls each hook unchecked, and calling an
    // empty std::function throws.
    if (hook)
        ColorHooks().push_back(std::move(hook));
}

void TweenAnimation::Describe(TypeDescription<TweenAnimation>& d)
{
    // The names are separate strings, so renaming a member does not change its described name. The
    // handle is left out, being runtime state that OnCreate makes.
    d.Field("kind", &TweenAnimation::kind)
        .Field("target", &TweenAnimation::target)
        .Field("endValue", &TweenAnimation::endValue)
        .Field("endColor", &TweenAnimation::endColor)
        .Field("endAlpha", &TweenAnimation::endAlpha)
        .Field("relative", &TweenAnimation::relative)
        .Field("duration", &TweenAnimation::duration)
        .Field("delay", &TweenAnimation::delay)
        .Field("ease", &TweenAnimation::ease)
        .Field("loops", &TweenAnimation::loops)
        .Field("loopType", &TweenAnimation::loopType)
        .Field("autoPlay", &TweenAnimation::autoPlay)
        .Field("autoKill", &TweenAnimation::autoKill)
        .Field("independentUpdate", &TweenAnimation::independentUpdate)
        .Field("vibrato", &TweenAnimation::vibrato)
        .Field("elasticity", &TweenAnimation::elasticity)
        .Field("randomness", &TweenAnimation::randomness)
        .Field("fadeOut", &TweenAnimation::fadeOut)
        .Field("snapping", &TweenAnimation::snapping)
        .Field("id", &TweenAnimation::id)
        .Method("Play", &TweenAnimation::Play)
        .Method("Rewind", &TweenAnimation::Rewind)
        .Method("Restart", &TweenAnimation::Restart)
        .Method("Pause", &TweenAnimation::Pause)
        .Method("Complete", &TweenAnimation::Complete)
        .Method("Kill", &TweenAnimation::Kill);
}

void TweenAnimation::OnCreate()
{
    // Built now, so the start values are those of the first update after creation.
    _tween = Build();
}

void TweenAnimation::OnDestroy() { _tween.Kill(); }

Tween TweenAnimation::Build()
{
    GameObject* object = target.Get();
    if (!object) {
        // A null object has two causes. A non-zero index means a target was set but no longer
        // exists, and falling back would animate the wrong object; index 0 means none was set, so
        // the component's own object is used.
        if (target.Id().index != 0) {
            Log::Error("TweenAnimation on \"" + Name() + "\": its target object is gone; no tween made");
            return Tween();
        }
        object = &GetGameObject();
    }
    Transform& t = object->GetTransform();

    Tween tween;
    // Mind the argument order: the shake factories take duration before endValue, the move, scale,
    // rotate and punch ones after it. A kind outside the enum leaves the handle empty, and the
    // settings below then do nothing.
    switch (kind) {
    case TweenAnimationKind::Move: tween = Tweens::Move(t, endValue, duration, snapping); break;
    case TweenAnimationKind::LocalMove: tween = Tweens::LocalMove(t, endValue, duration, snapping); break;
    case TweenAnimationKind::Scale: tween = Tweens::Scale(t, endValue, duration); break;
    case TweenAnimationKind::Rotate: tween = Tweens::Rotate(t, endValue, duration); break;
    case TweenAnimationKind::LocalRotate: tween = Tweens::LocalRotate(t, endValue, duration); break;
    case TweenAnimationKind::PunchPosition:
        tween = Tweens::PunchPosition(t, endValue, duration, vibrato, elasticity, snapping);
        break;
    case TweenAnimationKind::PunchScale: tween = Tweens::PunchScale(t, endValue, duration, vibrato, elasticity); break;
    case TweenAnimationKind::PunchRotation:
        tween = Tweens::PunchRotation(t, endValue, duration, vibrato, elasticity);
        break;
    case TweenAnimationKind::ShakePosition:
        tween = Tweens::ShakePosition(t, duration, endValue, vibrato, randomness, snapping, fadeOut);
        break;
    case TweenAnimationKind::ShakeScale:
        tween = Tweens::ShakeScale(t, duration, endValue, vibrato, randomness, snapping, fadeOut);
        break;
    case TweenAnimationKind::ShakeRotation:
        tween = Tweens::ShakeRotation(t, duration, endValue, vibrato, randomness, snapping, fadeOut);
        break;
    case TweenAnimationKind::Color:
    case TweenAnimationKind::Fade: {
        ColorAccess access;
        bool found = false;
        for (const ColorHook& hook : ColorHooks()) {
            // Reset for each hook, so that what a failed one half filled in cannot leak into the
            // next. A hook that returns true without both functions counts as not found, and the
            // search goes on.
            access = ColorAccess{};
            found = hook(*object, access) && access.get && access.set;
            if (found)
                break;
        }
        if (!found) {
            Log::Error("TweenAnimation on \"" + Name() + "\": \"" + object->Name() +
                       "\" has nothing with a colour to animate; no tween made");
            return Tween();
        }
        // The owner's removal ends the tween, so a hook should name the object its functions reach
        // into; without one, the animated object stands in.
        const Object* owner = access.owner ? access.owner : object;
        tween = kind == TweenAnimationKind::Color
                    ? Tweens::Color(owner, std::move(access.get), std::move(access.set), endColor, duration)
                    : Tweens::Fade(owner, std::move(access.get), std::move(access.set), endAlpha, duration);
        break;
    }
    }
    tween.SetEase(ease)
        .SetLoops(loops, loopType)
        .SetDelay(delay)
        .SetRelative(relative)
        .SetAutoKill(autoKill)
        .SetUpdate(independentUpdate)
        .SetId(id);
    // Factories hand out running tweens, so one that should wait is paused here, before its first
    // update. This also applies to a rebuild, which is why Play calls Play on the handle after
    // Build.
    if (!autoPlay)
        tween.Pause();
    return tween;
}

void TweenAnimation::Play()
{
    // With autoKill on, a finished tween is inactive, so playing again builds one that starts from
    // the present value: a relative move of 1 along x ends at 1 the first time and at 2 the
    // second. Nothing is built before creation, since OnCreate would overwrite the handle without
    // killing its tween. After a failed Build, each Play tries again.
    if (!_tween.IsActive() && HasCreated())
        _tween = Build();
    _tween.Play();
}

void TweenAnimation::Rewind() { _tween.Rewind(); }

void TweenAnimation::Restart()
{
    // A killed tween cannot be rewound, so the new one starts from wherever the object is now, not
    // from the old start values.
    if (!_tween.IsActive()) {
        Play();
        return;
    }
    _tween.Restart();
}

void TweenAnimation::Pause() { _tween.Pause(); }

void TweenAnimation::Complete() { _tween.Complete(); }

void TweenAnimation::Kill() { _tween.Kill(); }

} // namespace Engine
