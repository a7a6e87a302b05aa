#pragma once

#include "engine/assets/AssetRef.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace Engine {

class Texture;

/// A flat picture standing in the world, facing -z like a quad, sized by its texture and pixelsPerUnit.
/// Drawn unlit and alpha blended in the transparent pass; `color` (with alpha) tints it and sortingOrder puts
/// it above or below other transparent things of its queue.
class SpriteRenderer : public Renderer {
    QV_COMPONENT(SpriteRenderer, Renderer)
public:
    SpriteRenderer();

    void SetSprite(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& Sprite() const { return _sprite; }
    /// Content field: a texture resource.
    void SetSpriteAsset(AssetRef<Texture> texture) { SetSprite(texture.Shared()); }
    /// World size: texture pixels / pixelsPerUnit (1 x 1 without a texture).
    Vector2 Size() const;

    Color color = Color::White();
    float pixelsPerUnit = 100.0f;
    bool flipX = false;
    bool flipY = false;

    const Mesh* DrawMesh() override;
    Matrix4 DrawMatrix() const override;
    Color DrawTint() const override { return color; }
    Vector4 DrawShapeKey() const override;

    static void Describe(TypeDescription<SpriteRenderer>& d);

private:
    std::shared_ptr<Texture> _sprite;
};

} // namespace Engine
