/*
 * Keeps the enabled animators and position constraints in two lists sorted by creation and runs
 * them at their own frame stages. Components add and remove themselves; OnStage walks a copy of
 * the list for its stage, so a callback may change the list during the walk.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PositionConstraint.h"
#include "engine/base/Time.h"

#include <algorithm>

namespace Engine {

AnimationSystem& AnimationSystem::Instance()
{
    static AnimationSystem system;
    return system;
}

AnimationSystem::AnimationSystem() = default;

// Adding a component twice has no effect. Otherwise it goes before the first entry created later:
// with creations 3 and 8 in the list, 5 lands between them.
void AnimationSystem::Insert(std::vector<Entry>& list, Object* component, ObjectId id, uint64_t creation)
{
    for (const Entry& entry : list)
        if (entry.id == id)
            return;
    auto at = std::upper_bound(list.begin(), list.end(), creation,
                               [](uint64_t c, const Entry& e) { return c < e.creation; });
    list.insert(at, Entry{component, id, creation});
}

// Matches by id and does nothing when the id is absent, so a repeated removal is harmless.
void AnimationSystem::Erase(std::vector<Entry>& list, ObjectId id)
{
    std::erase_if(list, [id](const Entry& e) { return e.id == id; });
}

void AnimationSystem::AddAnimator(Animator& animator)
{
    Insert(_animators, &animator, animator.Id(), animator.CreationIndex());
}

void AnimationSystem::RemoveAnimator(Animator& animator) { Erase(_animators, animator.Id()); }

void AnimationSystem::AddConstraint(PositionConstraint& constraint)
{
    Insert(_constraints, &constraint, constraint.Id(), constraint.CreationIndex());
}

void AnimationSystem::RemoveConstraint(PositionConstraint& constraint) { Erase(_constraints, constraint.Id()); }

void AnimationSystem::OnStage(FrameStage stage)
{
    if (stage != FrameStage::Animation && stage != FrameStage::Constraints)
        return;
    // A copy: event receivers add, remove and destroy animators while the list is walked. Those enabled
    // during the walk wait for the next frame; those removed are skipped.
    const bool animation = stage == FrameStage::Animation;
    const std::vector<Entry>& list = animation ? _animators : _constraints;
    // assign reuses the capacity of _scratch, so a steady number of components needs no new
    // allocation each frame.
    _scratch.assign(list.begin(), list.end());
    const float deltaTime = Time::DeltaTime();
    for (const Entry& entry : _scratch) {
        // Must come before the casts are used: an earlier entry's callback may have destroyed this
        // component, and its pointer would then dangle.
        if (!ObjectTable::IsAlive(entry.id))
            continue;
        if (animation) {
            auto* animator = static_cast<Animator*>(entry.component);
            if (animator->_registered && animator->IsActiveAndEnabled())
                animator->Evaluate(deltaTime);
        } else {
            auto* constraint = static_cast<PositionConstraint*>(entry.component);
            if (constraint->IsActiveAndEnabled())
                constraint->Apply();
        }
    }
}

void AnimationSystem::OnEngineReset()
{
    // _scratch is left as it is, since OnStage refills it before every walk.
    _animators.clear();
    _constraints.clear();
}

} // namespace Engine
