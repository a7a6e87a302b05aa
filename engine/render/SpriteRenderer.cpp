/*
 * Draws a texture as a scaled quad through the common renderer interface. SpriteMaterialFor keeps
 * one material per texture, and SetSprite decides whether the renderer moves to another shared
 * material or changes its own copy. Size turns pixels into world units for both the draw matrix
 * and the shape key.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

namespace Engine {

QV_REGISTER_COMPONENT(SpriteRenderer)

void SpriteRenderer::Describe(TypeDescription<SpriteRenderer>& d)
{
    d.Property("sprite", &SpriteRenderer::SetSpriteAsset)
        .Field("color", &SpriteRenderer::color)
        .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
}

namespace {
// Sprites of one texture share one material, so they are drawn together.
std::shared_ptr<Material> SpriteMaterialFor(const std::shared_ptr<Texture>& texture)
{
    // Weak pointers let a material go once nothing holds it; the next request then makes a new
    // one.
    static std::unordered_map<uint64_t, std::weak_ptr<Material>> materials;
    const uint64_t key = texture ? texture->Uid() : 0;
    if (auto existing = materials[key].lock())
        return existing;
    auto material = std::make_shared<Material>("Sprite");
    material->SetName(std::string("Sprite ") + (texture ? texture->Name() : "(none)"));
    material->EnableKeyword("_ALPHABLEND_ON");
    if (texture)
        material->SetTexture("_MainTex", texture);
    materials[key] = material;
    return material;
}
} // namespace

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(SpriteMaterialFor(nullptr)); }

void SpriteRenderer::SetSprite(std::shared_ptr<Texture> texture)
{
    // Looked up before _sprite changes: a material is swapped for the new texture's default only
    // if it is still the old texture's default, not one set from elsewhere.
    const std::shared_ptr<Engine::Material> defaultBefore = SpriteMaterialFor(_sprite);
    _sprite = std::move(texture);
    if (!_ownsMaterial.empty() && _ownsMaterial[0])
        SharedMaterial()->SetTexture("_MainTex", _sprite);
    else if (!SharedMaterial() || SharedMaterial() == defaultBefore)
        SetSharedMaterial(SpriteMaterialFor(_sprite));
    else
        Material()->SetTexture("_MainTex", _sprite); // a content material stays untouched: take a copy
}

Vector2 SpriteRenderer::Size() const
{
    // Also keeps a zero or negative pixelsPerUnit out of the division.
    if (!_sprite || pixelsPerUnit <= 0.0f)
        return Vector2(1.0f);
    return Vector2(static_cast<float>(_sprite->Width()), static_cast<float>(_sprite->Height())) / pixelsPerUnit;
}

const Mesh* SpriteRenderer::DrawMesh() { return Mesh::Builtin(MeshShape::Quad).get(); }

Vector4 SpriteRenderer::DrawShapeKey() const
{
    const Vector2 size = Size();
    return {size.x, size.y, flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f};
}

Matrix4 SpriteRenderer::DrawMatrix() const
{
    const Vector2 size = Size();
    // A 200 x 100 texture at 100 pixels per unit scales the quad to 2 x 1; a flip negates its axis
    // and so mirrors it.
    return glm::scale(GetTransform().LocalToWorldMatrix(),
                      Vector3(size.x * (flipX ? -1.0f : 1.0f), size.y * (flipY ? -1.0f : 1.0f), 1.0f));
}

} // namespace Engine
