#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Animator;
class PositionConstraint;

/// Drives the animation module's two frame stages: every enabled animator on an active object is evaluated
/// once at the animation stage, then every such position constraint is applied at the constraint stage.
/// Components join while enabled, so the cost follows the number of live animators and constraints.
class AnimationSystem final : public FrameSystem {
public:
    static AnimationSystem& Instance();

    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);
    void AddConstraint(PositionConstraint& constraint);
    void RemoveConstraint(PositionConstraint& constraint);
    size_t AnimatorCount() const { return _animators.size(); }
    size_t ConstraintCount() const { return _constraints.size(); }

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    AnimationSystem();

    struct Entry {
        Object* component;
        ObjectId id;
        uint64_t creation;
    };
    static void Insert(std::vector<Entry>& list, Object* component, ObjectId id, uint64_t creation);
    static void Erase(std::vector<Entry>& list, ObjectId id);

    std::vector<Entry> _animators;   // in creation order
    std::vector<Entry> _constraints; // in creation order, so a constrained parent (made first) is placed first
    std::vector<Entry> _scratch;
};

} // namespace Engine
