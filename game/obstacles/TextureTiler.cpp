/*
 * Scales the main texture with the object's size, so that one material can serve geometry of many
 * sizes. The work is done once in OnStart, on a copy of the renderer's material; without a
 * renderer or a material it logs an error and changes nothing.
 */
#include "game/obstacles/TextureTiler.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/scene/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <memory>

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(TextureTiler)

void TextureTiler::Describe(TypeDescription<TextureTiler>& d)
{
    d.Field("tileMultiplier", &TextureTiler::tileMultiplier);
}

void TextureTiler::OnStart()
{
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) {
        Log::Error("TextureTiler on \"" + GetGameObject().Name() + "\": no MeshRenderer on the object");
        return;
    }
    const std::shared_ptr<Material>& current = renderer->SharedMaterial();
    if (!current) {
        Log::Error("TextureTiler on \"" + GetGameObject().Name() + "\": the MeshRenderer has no material");
        return;
    }
    // A copy of its own: the material asset is shared by every piece of geometry of other sizes.
    auto tiled = std::make_shared<Material>(*current);
    const Vector3 scale = renderer->GetTransform().LocalScale();
    // With a local scale of (4, 1, 10) and a multiplier of (0.5, 1) the texture scale becomes (2,
    // 10). The y scale and the scale of parents play no part.
    tiled->SetTextureScale(MAIN_TEXTURE, Vector2(scale.x * tileMultiplier.x, scale.z * tileMultiplier.y));
    renderer->SetSharedMaterial(std::move(tiled));
}

} // namespace Quorvel
