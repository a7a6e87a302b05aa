#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

#include <functional>

namespace Engine {
class Image;
class Material;
} // namespace Engine

namespace Quorvel {

/// What the chest reveals: the pickup of the next power a coming level introduces, with a gauge of how far
/// the player has come from the last power level towards it, or (no power ahead) ten diamonds. It ends the
/// reveal by setting the game's win.
class ChestBonus final : public QVBehaviour {
    QV_COMPONENT(ChestBonus, QVBehaviour)
public:
    /// The choice for saved level `level` with `mapCount` authored maps; `hasPower(index)` says whether the
    /// map in catalogue slot `index` introduces a power (false outside the catalogue).
    struct Plan {
        bool diamonds = true;     // a diamond chest
        int powerSlot = -1;       // the slot of the map whose power is revealed
        bool nextHasPower = false; // the very next level introduces it
        bool showPercentage = false;
        float percentage = 0.0f;
        float lastPercentage = 0.0f;
    };
    static Plan Choose(int level, int mapCount, const std::function<bool(int)>& hasPower);

    // Set per object.
    Engine::Ref<Engine::GameObject> container; // holds the revealed pickup; scaled, moved and spun
    Engine::TemplateRef powerFill;             // the gauge: holds an image whose fill shows progress
    Engine::AssetRef<Engine::Material> fadeMat; // the darkened silhouette of the pickup
    Engine::TemplateRef fxTakeBonus;           // burst when a new power is revealed

    /// Picks and plays the reveal; the chest calls it once it has shaken.
    void Pop();

    bool ShowsPercentage() const { return _showPercentage; }
    float Percentage() const { return _percentage; }
    float LastPercentage() const { return _lastPercentage; }
    bool Turning() const { return _turn; }
    /// The copy of the revealed pickup, once Pop made one.
    Engine::GameObject* Revealed() const { return _revealed.Get(); }
    /// The gauge's image, once Pop made one.
    Engine::Image* Gauge() const { return _gauge.Get(); }

    static void Describe(Engine::TypeDescription<ChestBonus>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void MakeDiamonds();
    void PlayPower(const Engine::TemplateRef& pickup, bool nextHasPower);
    void SetWin();
    Engine::Routine Fill(Engine::Ref<Engine::Image> image, float start, Engine::Color color, float duration,
                         float delay);
    Engine::Routine Move(Engine::Vector3 offset, float duration);

    bool _showPercentage = false;
    float _percentage = 0.0f;
    float _lastPercentage = 0.0f;
    bool _turn = false;
    Engine::Ref<Engine::GameObject> _revealed;
    Engine::Ref<Engine::Image> _gauge;
    Engine::Ref<Engine::GameObject> _particleObject;
};

} // namespace Quorvel
