#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"

#include <memory>
#include <string>

namespace Engine {
class Texture;
template <class T>
class AssetRef;
} // namespace Engine

namespace Quorvel {

/// A playable character's shop entry, on the root of its template in the catalogue: the icon its shop button
/// shows, the label it is saved under (selection and unlock flag) and its price in diamonds. A price of 0 means
/// it is not for sale: only the rewarded unlock can give it.
class SkinManager final : public QVBehaviour {
    QV_COMPONENT(SkinManager, QVBehaviour)
public:
    std::shared_ptr<Engine::Texture> sprite; // "sprite" in content is a texture's resource path
    std::string label;
    int cost = 0;

    bool IsForSale() const { return cost != 0; }

    static void Describe(Engine::TypeDescription<SkinManager>& d);

private:
    void SetSpriteAsset(const Engine::AssetRef<Engine::Texture>& asset);
};

} // namespace Quorvel
