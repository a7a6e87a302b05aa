#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"

#include <deque>

namespace Engine {

/// A point the trail passed through, with the game time at which it was recorded.
struct TrailPoint {
    Vector3 position{0.0f};
    double time = 0.0;
};

/// A ribbon behind a moving object: recent world positions, each kept for `time` seconds of game time. The
/// renderer draws Points() from the oldest to the newest, then to the object itself while emitting; widths
/// and colours go from start (at the object) to end (at the oldest point).
class TrailRenderer : public Behaviour {
    QV_COMPONENT(TrailRenderer, Behaviour)
public:
    float time = 5.0f;              // seconds a point lives
    float minVertexDistance = 0.1f; // world units the object moves before a new point is laid
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    bool emitting = true; // false: no new points; the old ones still fade out

    /// After the other after-all-updates steps, so the object is where the frame leaves it.
    static constexpr int EXECUTION_ORDER = 1000;

    static void Describe(TypeDescription<TrailRenderer>& d);

    void Clear() { _points.clear(); }
    const std::deque<TrailPoint>& Points() const { return _points; }
    size_t PointCount() const { return _points.size(); }
    /// Width and colour at a point of the given age in seconds (0 = at the object, `time` = about to vanish).
    float WidthAt(float age) const;
    Color ColorAt(float age) const;

    ~TrailRenderer() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPostUpdate(float dt) override;

private:
    std::deque<TrailPoint> _points; // oldest first
};

} // namespace Engine
