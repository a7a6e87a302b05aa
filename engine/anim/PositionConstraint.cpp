/*
 * Pulls an object toward the weighted average position of its sources. Enabling the component
 * registers it with AnimationSystem and disabling withdraws it; Apply does the placing from the
 * public fields as they stand at that moment. The source methods edit the same list that Apply
 * walks, and an index is a plain position in that list.
 */
#include "engine/anim/PositionConstraint.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"

namespace Engine {

QV_REGISTER_COMPONENT(PositionConstraint)

void ConstraintSource::Describe(RecordDescription<ConstraintSource>& d)
{
    d.Field("sourceTransform", &ConstraintSource::sourceTransform).Field("weight", &ConstraintSource::weight);
}

void PositionConstraint::Describe(TypeDescription<PositionConstraint>& d)
{
    d.Field("sources", &PositionConstraint::sources)
        .Field("weight", &PositionConstraint::weight)
        .Field("translationAxis", &PositionConstraint::translationAxis)
        .Field("translationOffset", &PositionConstraint::translationOffset)
        .Field("translationAtRest", &PositionConstraint::translationAtRest)
        .Field("constraintActive", &PositionConstraint::constraintActive)
        .Field("locked", &PositionConstraint::locked);
}

size_t PositionConstraint::AddSource(const ConstraintSource& source)
{
    sources.push_back(source);
    return sources.size() - 1;
}

void PositionConstraint::RemoveSource(size_t index)
{
    if (index >= sources.size()) {
        Log::Error("PositionConstraint on \"" + Name() + "\": no source " + std::to_string(index) + " to remove");
        return;
    }
    // Later sources move down by one, so indices AddSource returned for them no longer match.
    sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(index));
}

ConstraintSource PositionConstraint::GetSource(size_t index) const
{
    return index < sources.size() ? sources[index] : ConstraintSource{nullptr, 0.0f};
}

void PositionConstraint::SetSource(size_t index, const ConstraintSource& source)
{
    if (index >= sources.size()) {
        Log::Error("PositionConstraint on \"" + Name() + "\": no source " + std::to_string(index) +
                   " (the constraint has " + std::to_string(sources.size()) + "); add it first");
        return;
    }
    sources[index] = source;
}

void PositionConstraint::Apply()
{
    if (!constraintActive || (translationAxis & AXIS_ALL) == 0)
        return;
    // Sources whose object is gone pull nothing.
    Vector3 weighted(0.0f);
    // Sums only the living sources, so a lost one passes its share on: with weights 1 and 3,
    // losing the second gives the first the full pull.
    float total = 0.0f;
    for (const ConstraintSource& source : sources) {
        const Transform* transform = source.sourceTransform.Get();
        if (!transform)
            continue;
        weighted += transform->Position() * source.weight;
        total += source.weight;
    }
    const float w = Math::Clamp01(weight);
    Transform& self = GetTransform();
    const Vector3 current = self.Position();
    Vector3 placed = current;
    for (int axis = 0; axis < 3; ++axis) {
        // Bits 1, 2 and 4 stand for axes 0, 1 and 2, matching AXIS_X, AXIS_Y and AXIS_Z.
        if ((translationAxis & (1 << axis)) == 0)
            continue;
        const float rest = translationAtRest[axis];
        // With rest 0, offset 1, w 0.5 and sources at 2 (weight 1) and 6 (weight 3), the average
        // is 20 / 4 = 5 and the result 0.5 x 6 = 3. Testing total first avoids dividing by zero.
        placed[axis] = total != 0.0f ? rest + w * (weighted[axis] / total + translationOffset[axis] - rest) : rest;
    }
    if (placed != current)
        self.SetPosition(placed);
}

void PositionConstraint::OnEnable()
{
    AnimationSystem::Instance().AddConstraint(*this);
    _registered = true;
}

void PositionConstraint::OnDisable()
{
    AnimationSystem::Instance().RemoveConstraint(*this);
    _registered = false;
}

void PositionConstraint::OnDestroy()
{
    // The flag prevents a second removal when OnDisable has already run.
    if (_registered)
        AnimationSystem::Instance().RemoveConstraint(*this);
    _registered = false;
}

} // namespace Engine
