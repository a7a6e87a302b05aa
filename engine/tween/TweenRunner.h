#pragma once

#include "engine/scene/FrameSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class Object;
class TweenState;

/// Advances every playing tween once per frame, at the frame's tween stage, in creation order, so that of
/// two tweens writing one property the later-created one wins.
class TweenRunner final : public FrameSystem {
public:
    /// The runner, registered with the application on first use.
    static TweenRunner& Instance();

    /// Takes a new tween; it first advances in the next frame.
    void Add(std::shared_ptr<TweenState> tween);

    /// Kills the tweens whose target is `target`; returns how many.
    int Kill(const Object* target, bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object* target) const;
    /// Live top-level tweens (playing or not).
    size_t ActiveCount() const;

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    TweenRunner() = default;
    void Update();
    void Compact();
    template <class Match>
    int KillMatching(Match match, bool complete);

    std::vector<std::shared_ptr<TweenState>> _tweens;
    uint64_t _nextIndex = 0;
    bool _updating = false;
};

} // namespace Engine
