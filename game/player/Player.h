#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <memory>

namespace Engine {
class PanGestureRecognizer;
}

namespace Quorvel {

class Character;

/// Owns the character of the current level attempt and the sideways steering. Every level reset replaces
/// the character with a fresh one from the chosen template, points the world bending and the camera rig at
/// it and centres the steering; while the game is playing, horizontal drags move it sideways within the
/// track.
///
/// The character instance sits under the side pivot (`_moveSidePivot`, a child of the player): the pivot's
/// local x is the steering offset, the character's own local x stays 0 and it runs forward along world z.
class Player : public QVBehaviour {
    QV_COMPONENT(Player, QVBehaviour)
public:
    static constexpr float MAX_X = 1.25f;                // largest sideways offset to each side, world units
    static constexpr float MAX_ANGLE = 25.0f;            // turning variant: largest yaw, degrees
    static constexpr float LERP_DELTA_FACTOR = 15.0f;    // turning variant: smoothing rate per second
    static constexpr float ANGLE_FACTOR = 10.0f;         // turning variant: degrees per smoothed pixel
    static constexpr float CHARACTER_SPEED_FACTOR = 0.2f; // turning variant: how much speed damps the yaw
    static constexpr float SLOW_TIME_SCALE = 0.75f;      // slow-start variant: time scale at reset
    static constexpr float FAST_ANIM_SPEED = 1.25f;      // slow-start variant: animation speed 0.5 s later
    /// World units per pixel of drag on a screen of the reference height.
    static constexpr float DRAG_FACTOR = 0.003f;

    static float GET_MAX_X() { return MAX_X; }

    Player();
    ~Player() override;

    Character* GetCurrentCharacter() const { return _currentCharacter.Get(); }
    /// One more instance of the chosen character under the side pivot, not kept by the player (the ghost
    /// bonus's clones); nullptr when the template cannot be played.
    Character* CloneCharacter();
    /// Replaces the character (subscribed to the game's reset event).
    void Reset();

    /// The side pivot; its local x is the steering offset.
    Engine::Transform* SidePivot() const { return _moveSidePivot.Get(); }
    /// The root object of the current character instance.
    Engine::GameObject* CharacterObject() const { return _character.Get(); }

    static void Describe(Engine::TypeDescription<Player>& d);

protected:
    void OnStart() override;

private:
    /// A new instance of the chosen character below the side pivot, or nullptr (logged) when it is unplayable.
    Engine::GameObject* BuildCharacter();
    void OnDragUpdate(Engine::PanGestureRecognizer& pan);
    void MoveSide(float dx);
    void TurnCharacter();

    // The catalogue's character entry type is the shop's; the player keeps the instance's root object.
    Engine::Ref<Engine::GameObject> _character;
    Engine::Ref<Engine::Transform> _moveSidePivot; // set in the scene
    std::unique_ptr<Engine::PanGestureRecognizer> _pan;
    Engine::Ref<Character> _currentCharacter;
    Engine::Vector3 _camLocalPos{0.0f};
    float _angleDeltaX = 0.0f;
    float _customDeltaX = 0.0f;
};

} // namespace Quorvel
