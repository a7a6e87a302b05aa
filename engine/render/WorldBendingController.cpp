/*
 * Gathers the settings of a world bend and applies the same curve to single points on the CPU.
 * Parameters() takes a snapshot of the component, and the static Bend() works from that snapshot
 * alone. Enabling registers the controller with the render system, which also answers Active().
 */
#include "engine/render/WorldBendingController.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/render/RenderSystem.h"

#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(WorldBendingController)

void WorldBendingController::Describe(TypeDescription<WorldBendingController>& d)
{
    d.Field("pivot", &WorldBendingController::pivot)
        .Field("curvatureSize", &WorldBendingController::curvatureSize)
        .Field("curvatureOffset", &WorldBendingController::curvatureOffset)
        .Field("bendType", &WorldBendingController::bendType)
        .Field("sidewaysStrength", &WorldBendingController::sidewaysStrength)
        .Field("downwardStrength", &WorldBendingController::downwardStrength);
}

WorldBendingController::~WorldBendingController() { RenderSystem::Instance().Unregister(*this); }

void WorldBendingController::OnEnable() { RenderSystem::Instance().Register(*this); }

void WorldBendingController::OnDisable() { RenderSystem::Instance().Unregister(*this); }

BendParameters WorldBendingController::Parameters() const
{
    BendParameters p;
    // The position is read on each call, so the bend follows a moving pivot.
    const Transform* t = pivot.Get();
    p.pivot = t ? t->Position() : GetTransform().Position();
    p.size = curvatureSize;
    p.offset = curvatureOffset;
    // The bend type works by zeroing the strength of the direction it leaves out.
    p.sideways = bendType == BendType::Down ? 0.0f : sidewaysStrength;
    p.downward = bendType == BendType::Sideways ? 0.0f : downwardStrength;
    return p;
}

Vector3 WorldBendingController::Bend(const Vector3& world, const BendParameters& p)
{
    // Keep in step with BendWorld in the shaders.
    const float d = std::max(std::abs(world.z - p.pivot.z) - p.offset, 0.0f);
    // Squaring makes the curve leave the straight zone without a kink. At 40 units along z with
    // offset 10, d is 30 and d2 is 900; size 0.35 with strengths 0.012 and 0.006 shifts x by 3.78
    // and lowers y by 1.89. The absolute size in y means its sign changes only the sideways
    // direction.
    const float d2 = d * d;
    return {world.x + p.size * p.sideways * d2, world.y - std::abs(p.size) * p.downward * d2, world.z};
}

WorldBendingController* WorldBendingController::Active() { return RenderSystem::Instance().ActiveBending(); }

} // namespace Engine
