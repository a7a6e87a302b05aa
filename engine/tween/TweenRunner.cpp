/*
 * Holds the shared list of tweens and drives it from the frame's tween stage. Add stamps a tween
 * and appends it; Update walks the list, advances what is playing and then lets Compact erase dead
 * or nested entries. The public kills go through KillMatching, which leaves the erasing to Update
 * while a walk is running, because callbacks can call back into the runner at that point.
 */
#include "engine/tween/TweenRunner.h"

#include "engine/scene/Object.h"
#include "engine/base/Time.h"
#include "engine/tween/detail/TweenState.h"

#include <algorithm>

namespace Engine {

TweenRunner& TweenRunner::Instance()
{
    static TweenRunner runner;
    return runner;
}

void TweenRunner::Add(std::shared_ptr<TweenState> tween)
{
    if (!tween)
        return;
    // The stamp equals the current frame, so Update passes over the tween until the frame count
    // moves on, even when a callback added it during the walk.
    tween->createdFrame = Time::FrameCount();
    tween->creationIndex = _nextIndex++;
    _tweens.push_back(std::move(tween));
}

void TweenRunner::OnStage(FrameStage stage)
{
    if (stage == FrameStage::Tweens)
        Update();
}

void TweenRunner::Update()
{
    const uint64_t frame = Time::FrameCount();
    const double scaled = Time::DeltaTime();
    const double unscaled = Time::UnscaledDeltaTime();
    _updating = true;
    // By index: callbacks may add tweens (they wait for the next frame) or kill any of them.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        // A copy of the pointer, not a reference: a callback that adds a tween may reallocate the
        // list, and the state must outlive its own Advance.
        std::shared_ptr<TweenState> tween = _tweens[i];
        if (!tween->IsActive() || tween->nested)
            continue;
        // Tested before IsPlaying, so a paused tween with a dead target is dropped as well.
        if (!tween->TargetsAlive()) {
            // The target was removed: the tween goes without a word, none of its callbacks run.
            tween->KillSilently();
            continue;
        }
        if (!tween->IsPlaying() || tween->createdFrame == frame)
            continue;
        tween->Advance(tween->independentUpdate ? unscaled : scaled);
    }
    _updating = false;
    Compact();
}

void TweenRunner::Compact()
{
    std::erase_if(_tweens, [](const std::shared_ptr<TweenState>& t) { return !t->IsActive() || t->nested; });
}

template <class Match>
int TweenRunner::KillMatching(Match match, bool complete)
{
    // Collect first: kill callbacks may add or kill tweens.
    std::vector<std::shared_ptr<TweenState>> victims;
    for (const auto& tween : _tweens)
        if (tween->IsActive() && !tween->nested && match(*tween))
            victims.push_back(tween);
    for (const auto& tween : victims)
        tween->Kill(complete);
    // Erasing during a walk would shift the entries under Update's index and skip some; Update
    // compacts when it finishes.
    if (!_updating)
        Compact();
    // Counts the tweens that matched before the first kill ran, not those that callbacks added or
    // killed meanwhile.
    return static_cast<int>(victims.size());
}

int TweenRunner::Kill(const Object* target, bool complete)
{
    if (!target)
        return 0;
    const ObjectId id = target->Id();
    return KillMatching([id](const TweenState& t) { return t.HasTarget() && t.Target() == id; }, complete);
}

int TweenRunner::KillById(std::string_view id, bool complete)
{
    return KillMatching([id](const TweenState& t) { return t.id == id; }, complete);
}

int TweenRunner::KillAll(bool complete)
{
    return KillMatching([](const TweenState&) { return true; }, complete);
}

bool TweenRunner::IsTweening(const Object* target) const
{
    if (!target)
        return false;
    const ObjectId id = target->Id();
    return std::any_of(_tweens.begin(), _tweens.end(), [id](const std::shared_ptr<TweenState>& t) {
        return t->IsActive() && !t->nested && t->HasTarget() && t->Target() == id && t->TargetsAlive();
    });
}

size_t TweenRunner::ActiveCount() const
{
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const std::shared_ptr<TweenState>& t) {
        return t->IsActive() && !t->nested;
    }));
}

void TweenRunner::OnEngineReset()
{
    // Dropped without callbacks: the scene they animated is gone.
    std::vector<std::shared_ptr<TweenState>> dropped;
    // The swap empties the member list first, so the runner already holds no tweens while the old
    // ones are being killed.
    dropped.swap(_tweens);
    for (const auto& tween : dropped)
        tween->KillSilently();
}

} // namespace Engine
