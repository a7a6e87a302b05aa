#pragma once

#include "engine/ui/Graphic.h"

#include <memory>
#include <utility>

namespace Engine {

class Texture;
template <class T>
class AssetRef;
template <class E>
struct EnumNames;

enum class ImageType : uint8_t {
    Simple, // the whole rectangle
    Filled, // a part of it, by fillMethod and fillAmount
};

enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

/// A picture on a canvas: a texture (sprite) or a plain colour, as a rectangle, rounded rectangle or circle,
/// whole or partly filled (progress bars, radial timers).
class Image final : public Graphic {
    QV_COMPONENT(Image, Graphic)
public:
    std::shared_ptr<Texture> sprite; // nullptr: plain colour; "sprite" in content is a texture's resource path
    UIShape shape = UIShape::Rectangle;
    float cornerRadius = 0.0f; // canvas units, rounded rectangles only
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f; // 0..1, Filled only
    bool fillClockwise = true;

    const Texture* GetSprite() const { return sprite.get(); }
    void SetSprite(std::shared_ptr<Texture> texture) { sprite = std::move(texture); }
    void SetSpriteAsset(const AssetRef<Texture>& asset);
    float GetFillAmount() const { return fillAmount; }
    /// Clamped to 0..1.
    void SetFillAmount(float amount);

    void Emit(const GraphicPlacement& placement, std::vector<UIQuad>& out) const override;
    /// Circles (fitting the short side) take hits inside the circle, rounded rectangles inside the outline.
    bool HitTest(Vector2 screenPoint, const GraphicPlacement& placement) const override;

    static void Describe(TypeDescription<Image>& d);

private:
    float CornerRadiusPixels(const GraphicPlacement& placement) const;
};

template <>
struct EnumNames<UIShape> {
    static constexpr std::pair<const char*, UIShape> values[] = {
        {"Rectangle", UIShape::Rectangle},
        {"RoundedRectangle", UIShape::RoundedRectangle},
        {"Circle", UIShape::Circle},
    };
};

template <>
struct EnumNames<ImageType> {
    static constexpr std::pair<const char*, ImageType> values[] = {
        {"Simple", ImageType::Simple},
        {"Filled", ImageType::Filled},
    };
};

template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<const char*, FillMethod> values[] = {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
        {"Radial360", FillMethod::Radial360},
    };
};

} // namespace Engine
