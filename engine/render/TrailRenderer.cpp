/*
 * Records where an object has been and works out a trail's width and colour from a point's age.
 * While enabled it is registered with the render system; each OnPostUpdate drops expired points
 * from the front, then may add the current position at the back, which keeps the deque in time
 * order.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/render/RenderSystem.h"

#include <glm/geometric.hpp>

namespace Engine {

QV_REGISTER_COMPONENT(TrailRenderer)

void TrailRenderer::Describe(TypeDescription<TrailRenderer>& d)
{
    d.Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("emitting", &TrailRenderer::emitting)
        .Method("Clear", &TrailRenderer::Clear);
}

float TrailRenderer::WidthAt(float age) const
{
    // A lifetime of 0 or less counts as fully aged, which avoids the division. With time 5, an age
    // of 2.5 gives 0.5, halfway between the widths.
    const float u = time > 0.0f ? Math::Clamp01(age / time) : 1.0f;
    return Math::Lerp(startWidth, endWidth, u);
}

Color TrailRenderer::ColorAt(float age) const
{
    const float u = time > 0.0f ? Math::Clamp01(age / time) : 1.0f;
    return Color::Lerp(startColor, endColor, u);
}

TrailRenderer::~TrailRenderer() { RenderSystem::Instance().Unregister(*this); }

void TrailRenderer::OnEnable()
{
    RenderSystem::Instance().Register(*this);
    // A trail shown again starts where the object is, not with a streak from where it was hidden.
    _points.clear();
}

void TrailRenderer::OnDisable() { RenderSystem::Instance().Unregister(*this); }

void TrailRenderer::OnPostUpdate(float)
{
    const double now = Time::FrameGameTime();
    // Stopping at the first young point is enough because the oldest is in front. This runs before
    // the emitting test, so a stopped trail still runs out.
    while (!_points.empty() && now - _points.front().time > static_cast<double>(time))
        _points.pop_front();
    if (!emitting)
        return;
    const Vector3 position = GetTransform().Position();
    // Measured from the last recorded point, not the last frame, so slow movement adds up until it
    // lays a point.
    if (_points.empty() || glm::distance(position, _points.back().position) >= minVertexDistance)
        _points.push_back(TrailPoint{position, now});
}

} // namespace Engine
