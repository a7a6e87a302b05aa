#pragma once

#include "engine/tween/detail/TweenState.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

/// A timeline of tweens, intervals and callbacks played as one tween. Its whole timeline is eased (linear
/// unless set); parts read their start values when the timeline first reaches them.
class SequenceState final : public TweenState {
public:
    SequenceState();

    /// At the end of the timeline.
    void Append(const std::shared_ptr<TweenState>& tween);
    /// At the start time of the part added last.
    void Join(const std::shared_ptr<TweenState>& tween);
    /// At `time` seconds from the start of the timeline.
    void Insert(double time, const std::shared_ptr<TweenState>& tween);
    void AppendInterval(double interval);
    void AppendCallback(std::function<void()> callback);
    void InsertCallback(double time, std::function<void()> callback);

    double CycleDuration() const override { return _duration; }
    size_t PartCount() const { return _parts.size(); }

protected:
    bool Startup() override { return true; }
    void Render(int cycle, double position) override;
    void RenderStart() override;
    void OnRewound() override;
    void OnKilled() override;

private:
    struct Part {
        std::shared_ptr<TweenState> tween; // empty for a callback
        std::function<void()> callback;
        double start = 0.0;
        double span = 0.0;                 // the part's delay and all its cycles
    };

    bool CanChange(const char* operation) const;
    void AddTween(double start, const std::shared_ptr<TweenState>& tween, const char* operation);
    void AddCallback(double start, std::function<void()> callback);
    /// Position on the eased timeline for a point in time of a cycle.
    double TimelinePosition(int cycle, double position) const;
    /// Moves every part from the current timeline position to `position`, in timeline order going forward and
    /// in reverse going backward, firing the callbacks passed on the way.
    void MoveTo(double position);
    void RewindParts();

    std::vector<Part> _parts;
    double _duration = 0.0;
    double _lastStart = 0.0;
    int _cycle = 0;
    double _position = -1.0; // before the start, so parts at 0 count as passed by the first move
};

} // namespace Engine
