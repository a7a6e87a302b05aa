#pragma once

#include "game/powers/Power.h"

#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

namespace Quorvel {

/// The dragon: leaps 5 up and 15 ahead, hovers there breathing fire that collects every diamond within 1.5 of
/// the flame's end, and comes down in its last second, so it stands on the track when its time is up.
class DragonPower : public Power {
    QV_COMPONENT(DragonPower, Power)
public:
    static constexpr float LEAP_UP = 5.0f;
    static constexpr float LEAP_AHEAD = 15.0f;
    static constexpr float LEAP_HEIGHT = 1.0f;
    static constexpr float LEAP_TIME = 1.0f;
    static constexpr float LANDING_TIME = 1.0f;  // before the end
    static constexpr float FIRE_RADIUS = 1.5f;
    static constexpr float AIM_AHEAD = 5.0f;

    // Set per object.
    Engine::Ref<Engine::Transform> fireStart; // the flame's origin, aimed every frame
    Engine::Ref<Engine::Transform> fireHit;   // centre of the collecting sphere
    Engine::TemplateRef fxAction;             // spawned when the hover begins
    Engine::Ref<Engine::GameObject> fxFire;   // the flame, shown while hovering
    float moveDownSpeed = 5.0f;               // landing, units per second
    // The use under way.
    float startTime = 0.0f;    // game time of the last use
    bool stopMoveDown = false; // the landing has reached the track

    void Use() override;
    void Clear() override;

    static void Describe(Engine::TypeDescription<DragonPower>& d);

protected:
    void OnUpdate(float dt) override;

private:
    void StartHover();
    void Land(float dt);
    void Aim();
    void BurnDiamonds();
    void ShowFire(bool show);
    void SetHeight(float height);

    Engine::Tween _leap;
};

} // namespace Quorvel
