#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIRect.h"

#include <vector>

namespace Engine {

template <class T>
class TypeDescription;

/// Where a graphic lands this frame, as the interface walk worked it out. Window pixels, origin top left.
struct GraphicPlacement {
    UIRect rect;                                 // the object's rectangle
    Vector2 pixelScale{1.0f, 1.0f};              // window pixels per canvas unit here, transform scales included
    float canvasScale = 1.0f;                    // window pixels per canvas unit of the canvas alone
    float alpha = 1.0f;                          // product of the canvas groups above
    UIRect clip{Vector2(-1e9f), Vector2(1e9f)}; // masks above
};

/// Something drawn on a canvas: a colour that tweens fade, a button tint on top of it, and whether it takes
/// pointer hits. Kept apart from the press logic so the interface can be tested without any GPU.
class Graphic : public Behaviour {
    QV_COMPONENT(Graphic, Behaviour)
public:
    Color color = Color::White();
    bool raycastTarget = true; // pointer hits stop here (and go to the button above, if any)

    /// Tween hooks: the authored colour, without the button tint.
    Color GetColor() const { return color; }
    void SetColor(const Color& value) { color = value; }
    float GetAlpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }

    /// Multiplied over the colour; buttons set it for their states, fading over `duration` seconds of real time.
    void CrossFadeTint(const Color& target, float duration);
    /// The tint at this moment of the fade.
    Color Tint() const;
    const Color& TintTarget() const { return _tintTo; }
    /// Colour times tint, with the canvas groups' alpha applied.
    Color DrawColor(float groupAlpha = 1.0f) const;

    /// Appends this graphic's quads. Text quads carry their atlas coordinates in atlas pixels; the interface
    /// system turns them into 0..1 once the atlas has its final size for the frame.
    virtual void Emit(const GraphicPlacement& placement, std::vector<UIQuad>& out) const = 0;
    /// Whether a window point hits this graphic (its rectangle unless the shape says otherwise).
    virtual bool HitTest(Vector2 screenPoint, const GraphicPlacement& placement) const;

    static void Describe(TypeDescription<Graphic>& d);

    static Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

protected:
    Graphic() = default;

private:
    Color _tintFrom = Color::White();
    Color _tintTo = Color::White();
    double _tintStart = 0.0;
    float _tintDuration = 0.0f;
};

} // namespace Engine
