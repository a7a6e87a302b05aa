#pragma once

#include "engine/scene/Object.h"
#include "engine/tween/Easing.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Engine {

/// How a looping tween begins its next cycle.
enum class LoopType {
    Restart,     // from the captured start again
    Yoyo,        // odd cycles run backward in time
    Incremental, // each cycle starts where the previous one ended
};

template <class E>
struct EnumNames;

template <>
struct EnumNames<LoopType> {
    static constexpr std::pair<const char*, LoopType> values[] = {
        {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}};
};

/// The shared state behind tween handles: settings, the clock of one tween (delay, cycles, direction) and its
/// callbacks. Single-property tweens and sequences derive from it and say what a point in time looks like.
class TweenState {
public:
    virtual ~TweenState() = default;
    TweenState(const TweenState&) = delete;
    TweenState& operator=(const TweenState&) = delete;

    // Settings: set them before the first update; later changes take effect where they still can.
    float delay = 0.0f;                    // game seconds before the start value is even read
    int loops = 1;                         // -1 runs for ever
    LoopType loopType = LoopType::Restart;
    Ease ease = Easing::DEFAULT;
    EaseFunction customEase;               // wins over `ease` when set
    bool independentUpdate = false;        // advance by real time, ignoring the time scale
    bool relative = false;                 // the end value is an offset from the start value
    bool autoKill = true;                  // killed once complete
    std::string id;
    std::function<void()> onStart;         // after the start value was read
    std::function<void()> onUpdate;        // after every write
    std::function<void()> onComplete;      // once, after the final value of the last cycle
    std::function<void()> onKill;

    void SetTarget(const Object* object);
    bool HasTarget() const { return _hasTarget; }
    ObjectId Target() const { return _target; }
    /// False once the target, or the object the tween writes into, has been removed.
    bool TargetsAlive() const;

    /// The easing of this tween at progress u.
    float EaseAt(float u) const { return customEase ? customEase(u) : Easing::Evaluate(ease, u); }

    /// Moves the tween's clock forward by `dt` seconds and writes the values for the new time.
    void Advance(double dt) { GotoTime(_time + dt); }
    /// Puts the clock at `time` seconds since the start of play, delay included, and writes the values.
    /// Reads the start values first when the delay is over and they were not read yet. Returns false once killed.
    bool GotoTime(double time);

    void Play();
    void Pause() { _playing = false; }
    /// Back to the start values (when they were read), clock at zero, paused.
    void Rewind();
    void Restart();
    /// Jumps to the end of the last cycle; nothing for endless loops.
    void Complete();
    /// Kills with the kill callback; with `complete`, completes first.
    void Kill(bool complete = false);
    /// Kills without any callback (target gone, engine reset).
    void KillSilently();

    bool IsActive() const { return !_killed; }
    bool IsPlaying() const { return !_killed && _playing && !_complete; }
    bool IsComplete() const { return _complete; }
    bool IsStarted() const { return _started; }
    /// Seconds played after the delay (of the current cycle only when !includeLoops).
    double Elapsed(bool includeLoops = true) const;
    /// Length of one cycle, or of all cycles (infinite for endless loops), without the delay.
    double Duration(bool includeLoops = true) const;
    /// Delay plus all cycles: the time at which the tween completes (infinite for endless loops).
    double TotalTime() const;
    int CompletedLoops() const;
    double Clock() const { return _time; }

    /// Frame in which the tween was made: it first advances in the next one.
    uint64_t createdFrame = 0;
    /// Creation order across the process; later tweens write after earlier ones.
    uint64_t creationIndex = 0;
    /// Part of a sequence: the sequence drives it, the runner does not.
    bool nested = false;

    /// Length of one cycle in seconds.
    virtual double CycleDuration() const = 0;

protected:
    TweenState() = default;

    /// Reads start values; false when the tween cannot run (it is then killed without callbacks).
    virtual bool Startup() = 0;
    /// Writes the values `position` seconds into cycle `cycle`.
    virtual void Render(int cycle, double position) = 0;
    /// Writes the start values (only called once they were read).
    virtual void RenderStart() { Render(0, 0.0); }
    /// Whatever the tween writes into is still there.
    virtual bool ContentAlive() const { return true; }
    /// The clock moved back to zero (rewind): derived state that follows the clock resets.
    virtual void OnRewound() {}
    virtual void OnKilled() {}

private:
    ObjectId _target;
    bool _hasTarget = false;
    double _time = 0.0;
    bool _started = false;
    bool _playing = true;
    bool _complete = false;
    bool _killed = false;
};

} // namespace Engine
