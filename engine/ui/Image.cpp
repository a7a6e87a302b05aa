/*
 * Turns the picture's settings into a single quad per frame, leaving shape and partial fill as
 * parameters on the quad instead of cutting geometry. Drawing and hit testing share
 * CornerRadiusPixels, so the clickable outline of a rounded rectangle follows the drawn one.
 */
#include "engine/ui/Image.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/TypeDescription.h"

#include <algorithm>
#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(Image)

void Image::Describe(TypeDescription<Image>& d)
{
    d.Property("sprite", &Image::SetSpriteAsset)
        .Field("shape", &Image::shape)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("imageType", &Image::imageType)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Property("fillAmount", &Image::SetFillAmount)
        .Field("fillClockwise", &Image::fillClockwise);
}

void Image::SetSpriteAsset(const AssetRef<Texture>& asset)
{
    sprite = asset.Shared();
}

void Image::SetFillAmount(float amount)
{
    fillAmount = Math::Clamp01(amount);
}

float Image::CornerRadiusPixels(const GraphicPlacement& placement) const
{
    if (shape != UIShape::RoundedRectangle)
        return 0.0f;
    // The smaller axis scale is used for both directions, so corners stay circular under uneven
    // scaling.
    const float scale = std::min(std::abs(placement.pixelScale.x), std::abs(placement.pixelScale.y));
    const Vector2 size = placement.rect.Size();
    // At half the short side neighbouring arcs meet: a 40 by 100 pixel rectangle gets a radius of
    // 20 at most.
    return std::clamp(cornerRadius * scale, 0.0f, std::min(size.x, size.y) * 0.5f);
}

void Image::Emit(const GraphicPlacement& placement, std::vector<UIQuad>& out) const
{
    // Clamped again because fillAmount is a public field that can be written without
    // SetFillAmount.
    const float amount = Math::Clamp01(fillAmount);
    if (imageType == ImageType::Filled && amount <= 0.0f)
        return;
    UIQuad quad;
    quad.min = placement.rect.min;
    quad.max = placement.rect.max;
    quad.color = DrawColor(placement.alpha);
    // The quad gets no share in ownership, so the sprite has to outlive the draw list.
    quad.texture = sprite.get();
    quad.shape = shape;
    quad.cornerRadius = CornerRadiusPixels(placement);
    quad.clipMin = placement.clip.min;
    quad.clipMax = placement.clip.max;
    if (imageType == ImageType::Filled) {
        switch (fillMethod) {
        case FillMethod::Horizontal:
            quad.fill = UIFill::Horizontal;
            // Straight fills have two possible ends, the radial one four sides; an origin outside
            // the range goes to the nearest valid one.
            quad.fillOrigin = std::clamp(fillOrigin, 0, 1);
            break;
        case FillMethod::Vertical:
            quad.fill = UIFill::Vertical;
            quad.fillOrigin = std::clamp(fillOrigin, 0, 1);
            break;
        case FillMethod::Radial360:
            quad.fill = UIFill::Radial360;
            quad.fillOrigin = std::clamp(fillOrigin, 0, 3);
            break;
        }
        quad.fillAmount = amount;
        quad.fillClockwise = fillClockwise;
    }
    out.push_back(quad);
}

bool Image::HitTest(Vector2 screenPoint, const GraphicPlacement& placement) const
{
    const UIRect& r = placement.rect;
    if (!r.Contains(screenPoint))
        return false;
    if (shape == UIShape::Circle) {
        // The circle drawn fits the short side, centred.
        const float radius = std::min(r.Width(), r.Height()) * 0.5f;
        const Vector2 d = screenPoint - r.Center();
        return d.x * d.x + d.y * d.y <= radius * radius;
    }
    if (shape == UIShape::RoundedRectangle) {
        const float radius = CornerRadiusPixels(placement);
        // Distance from the inner rectangle whose corners are the centres of the rounding arcs.
        const Vector2 inner = glm::clamp(screenPoint, r.min + Vector2(radius), r.max - Vector2(radius));
        // In a 100 by 100 rectangle with radius 20, the point (5, 5) clamps to (20, 20); the
        // squared distance 450 exceeds 400, so it misses.
        const Vector2 d = screenPoint - inner;
        return d.x * d.x + d.y * d.y <= radius * radius + 1e-3f;
    }
    // The fill is not consulted, so the empty part of a bar takes hits too.
    return true;
}

} // namespace Engine
