#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeDescriptionFwd.h"

#include <string>

namespace Engine {
class Collider;
class Material;
} // namespace Engine

namespace Quorvel {

/// A diamond on the track: the game's currency. Running into it collects it (1, or 2 once gold); the
/// diamond-pop bonus makes it burst into five ordinary diamonds.
class Diamond : public QVBehaviour {
    QV_COMPONENT(Diamond, QVBehaviour)
public:
    static constexpr int BURST_COUNT = 5;
    static constexpr float BURST_DELAY = 0.5f;

    // Set per object.
    Engine::TemplateRef fxTakeDiam;          // collect effect; its rotation is used for every diamond effect
    Engine::TemplateRef fxGold;              // collect effect of a gold diamond
    Engine::AssetRef<Engine::Material> goldMat;
    /// Resource path of the template a burst copies. A template cannot name itself in a resource field, so
    /// the path is kept as text and loaded only when a burst happens.
    std::string copyTemplate = "Prefabs/Pickups/Diamond";

    bool IsGold() const { return _isGold; }
    bool IsMultiplied() const { return _isMultiplied; }

    void SetMultiplied() { _isMultiplied = true; }
    /// Worth 2 from now on, drawn with `goldMat`.
    void SetGold();
    /// Shakes, then bursts into five diamonds 0.5 s later; once per diamond, never for a burst's product.
    void Multiply();
    /// Collected: sound, effect, haptic, score; the diamond object goes.
    void Consume();

    static void Describe(Engine::TypeDescription<Diamond>& d);

protected:
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void Burst();
    /// The collect effect of this diamond's kind at `position`, below the current level map.
    void SpawnEffect(const Engine::Vector3& position) const;
    Engine::Transform* MapTransform() const;

    // Run-time state, never read from content.
    bool _isGold = false;
    bool _isMultiplied = false;
};

} // namespace Quorvel
