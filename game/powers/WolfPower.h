#pragma once

#include "game/powers/Power.h"

#include "engine/physics/LayerMask.h"
#include "engine/scene/Routine.h"

#include <cstdint>

namespace Engine {
class Collider;
}

namespace Quorvel {

/// The wolf: it looks ahead every physics step and leaps the first obstacle it sees by its own jump clip (it
/// is not invincible: the clip's arc is what carries it over). A component with `isGold` is the gold wolf,
/// which also hunts the level's sheep: every one it runs into is killed for score and makes it faster, bigger
/// and the view a little wider, until the wolf ends and all of that is put back.
class WolfPower : public Power {
    QV_COMPONENT(WolfPower, Power)
public:
    static constexpr float BOOST_SPEED = 0.5f; // added to the character's speed per sheep
    static constexpr float BOOST_FOV = 2.5f;   // degrees added to the view per sheep
    static constexpr float BOOST_SCALE = 0.15f;
    static constexpr float LOOK_DISTANCE = 6.0f;
    static constexpr float JUMP_TIME = 1.0f;   // one leap; sightings meanwhile are ignored
    static constexpr float CATCH_DISTANCE = 1.0f;
    static constexpr float CATCH_DELAY = 0.5f; // between two catch animations
    static constexpr float LAND_TIME = 0.3f;   // down to the track when ended mid-leap

    // Set per object.
    Engine::LayerMask mask; // layers the obstacle look-ahead sees
    bool isGold = false;

    void Use() override;
    void Clear() override;
    /// While the gold wolf is in use, listening to the character's trigger contacts: a sheep is caught.
    void CheckSheep(Engine::Collider& other);
    /// The leap's end ("EndJump", 1 s after a sighting).
    void EndJump();

    bool IsJumping() const { return _isJumping; }

    static void Describe(Engine::TypeDescription<WolfPower>& d);

protected:
    void OnFixedUpdate(float dt) override;

private:
    void LookForObstacle();
    void LookForSheep();

    bool _isJumping = false;
    float _startFOV = 0.0f;  // the view when the gold wolf was used
    float _fovTarget = 0.0f; // where the widenings so far take the view
    float _catchTime = -CATCH_DELAY; // game time of the last catch animation
    uint64_t _contactListener = 0;
    Engine::RoutineHandle _widening; // the view's latest widening
};

} // namespace Quorvel
