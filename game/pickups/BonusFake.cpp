/*
 * Sets off a one-time pickup effect on contact: the colour read from the object in OnStart is kept
 * until something enters the trigger, then a sound plays, Bonus::SpawnEffects makes the burst and
 * the object is destroyed.
 */
#include "game/pickups/BonusFake.h"

#include "game/pickups/Bonus.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/physics/Collider.h"

namespace Quorvel {

using namespace Engine;

QV_REGISTER_COMPONENT(BonusFake)

void BonusFake::Describe(TypeDescription<BonusFake>& d)
{
    d.Field("fxTaken", &BonusFake::fxTaken).Field("fxUpgrade", &BonusFake::fxUpgrade);
}

void BonusFake::OnStart()
{
    _color = Bonus::ReadColor(GetGameObject());
}

void BonusFake::OnTriggerEnter(Collider& other)
{
    // Destroy only requests the removal, so a second collider may still enter before the object is
    // gone; without this check sound and effects would play twice.
    if (GetGameObject().IsDestroyRequested())
        return;
    GameObject& object = other.GetGameObject();
    // Anything that runs in sets it off; the effect on the runner needs a character to ride with.
    _character = object.GetComponentInParent<Character>();
    QVMANAGER->soundManager->PlayEffect("Bonus", 1.0f, "", 0.03f);
    Bonus::SpawnEffects(GetGameObject(), fxTaken, fxUpgrade, _color, _character.Get(), object.GetTransform().Position());
    Object::Destroy(&GetGameObject());
}

} // namespace Quorvel
