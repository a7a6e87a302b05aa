#pragma once

#include "engine/scene/Object.h"

namespace Engine {

class TweenState;

/// What a single-property tween writes and how: reads the start value at the tween's first update and writes
/// the value for a point in time of one cycle. The tween handles delay, loops, direction and callbacks.
class TweenPlugin {
public:
    virtual ~TweenPlugin() = default;

    /// Reads the start value from the target. `relative`: the end given at creation is an offset from it.
    virtual void Startup(bool relative) = 0;
    /// Writes the value `position` seconds into a cycle lasting `duration` seconds. `increments` whole changes
    /// are added on top (incremental loops); easing goes through `tween`.
    virtual void Apply(float position, float duration, const TweenState& tween, int increments) = 0;

    /// The object this plugin writes into; the tween dies with it.
    void SetWriteTarget(const Object* object)
    {
        _writeTarget = object ? object->Id() : ObjectId{};
        _hasWriteTarget = object != nullptr;
    }
    bool IsAlive() const { return !_hasWriteTarget || ObjectTable::IsAlive(_writeTarget); }

private:
    ObjectId _writeTarget;
    bool _hasWriteTarget = false;
};

} // namespace Engine
