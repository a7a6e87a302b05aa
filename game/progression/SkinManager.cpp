#include "game/progression/SkinManager.h"

#include "game/core/ResourcesManager.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/TypeDescription.h"
#include "engine/render/Texture.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(SkinManager)
QV_REGISTER_CHARACTER_ENTRY(SkinManager)

void SkinManager::Describe(Engine::TypeDescription<SkinManager>& d)
{
    d.Property("sprite", &SkinManager::SetSpriteAsset)
        .Field("label", &SkinManager::label)
        .Field("cost", &SkinManager::cost);
}

void SkinManager::SetSpriteAsset(const Engine::AssetRef<Engine::Texture>& asset)
{
    sprite = asset.Shared();
}

} // namespace Quorvel
