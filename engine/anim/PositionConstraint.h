#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace Engine {

/// One transform the constrained object follows, with its share of the pull.
struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1.0f;

    static void Describe(RecordDescription<ConstraintSource>& d);
};

/// Moves its object after the sources' weighted world position, once per frame after the animation and before
/// the after-all-updates steps. On each followed axis:
///   position = rest + weight x (S + translationOffset - rest), S = sum(w_i x p_i) / sum(w_i),
/// and position = rest when the sources' weights add up to 0. Axes not followed keep whatever they have.
/// Switched off (constraintActive false), the object stays where it is.
class PositionConstraint : public Behaviour {
    QV_COMPONENT(PositionConstraint, Behaviour)
public:
    static constexpr int AXIS_X = 1;
    static constexpr int AXIS_Y = 2;
    static constexpr int AXIS_Z = 4;
    static constexpr int AXIS_ALL = AXIS_X | AXIS_Y | AXIS_Z;

    std::vector<ConstraintSource> sources;
    float weight = 1.0f;               // 0 to 1: how far from the rest position toward the sources
    int translationAxis = AXIS_ALL;    // bit set of the followed world axes
    Vector3 translationOffset{0.0f};   // world units added to the sources' position
    Vector3 translationAtRest{0.0f};   // world position with no pull
    bool constraintActive = false;     // off until switched on: a freshly added constraint does nothing
    bool locked = false;               // an editing switch for content tools; no effect while playing

    static void Describe(TypeDescription<PositionConstraint>& d);

    size_t AddSource(const ConstraintSource& source);
    void RemoveSource(size_t index);
    /// An empty source past the end of the list.
    ConstraintSource GetSource(size_t index) const;
    /// Replaces a source; an index past the end is refused with an error line.
    void SetSource(size_t index, const ConstraintSource& source);
    size_t SourceCount() const { return sources.size(); }

    /// Places the object now (the constraint stage calls this once per frame while enabled and active).
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool _registered = false;
};

} // namespace Engine
