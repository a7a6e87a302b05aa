/*
 * Swaps an intact wall for loose pieces when a character with breaker set enters its trigger.
 * OnTriggerEnter filters the contacts, and Break hides the model, spawns and throws the pieces,
 * destroys the blocking part and raises OnBreak last, so listeners run after the rest of the
 * break.
 */
#include "game/obstacles/BreakableObject.h"

#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"

#include <vector>

namespace Quorvel {

QV_REGISTER_COMPONENT(BreakableObject)

void BreakableObject::Describe(Engine::TypeDescription<BreakableObject>& d)
{
    d.Field("fracturesPrefab", &BreakableObject::fracturesPrefab)
        .Field("fractureMesh", &BreakableObject::fractureMesh)
        .Field("wallObstacle", &BreakableObject::wallObstacle)
        .Field("_isActivated", &BreakableObject::_isActivated);
}

void BreakableObject::OnStart()
{
    fractureMesh->SetActive(true);
}

void BreakableObject::OnTriggerEnter(Engine::Collider& other)
{
    const Character* character = other.GetGameObject().GetComponentInParent<Character>();
    // The flag is also a scene field, so a wall that starts with it set does not break.
    if (!character || !character->breaker || _isActivated)
        return;
    Break();
}

void BreakableObject::Break()
{
    _isActivated = true;
    fractureMesh->SetActive(false);

    Engine::GameObject* fractures = fracturesPrefab->Instantiate(&GetTransform());

    QVMANAGER->soundManager->PlayEffect("WallBreak", 1.0f, Engine::Random::Range(0.8f, 1.2f), "", 0.03f);
    QVMANAGER->vibrationManager->HeavyImpact(0.03f, "");
    CAM->CamShakeHeavy();

    // With no instance only the pieces are skipped; the wall still opens and OnBreak is still
    // raised.
    if (fractures) {
        const std::vector<Engine::Transform*> pieces = fractures->GetTransform().Children();
        for (Engine::Transform* piece : pieces) {
            if (Engine::Rigidbody* body = piece->GetGameObject().GetComponent<Engine::Rigidbody>()) {
                // A kinematic body does not react to forces, so this has to come before the
                // pushes.
                body->SetIsKinematic(false);
                // World axes: the pieces fly along the run whatever their own orientation.
                const float forward = static_cast<float>(Engine::Random::Range(350, 1500));
                const float up = static_cast<float>(Engine::Random::Range(150, 450));
                // At most 60 to either side against at least 350 forward, so a piece is pushed far
                // more ahead than aside.
                const float side = static_cast<float>(Engine::Random::Range(-60, 60));
                body->AddForce(Engine::Vector3(0.0f, 0.0f, forward));
                body->AddForce(Engine::Vector3(0.0f, up, 0.0f));
                body->AddForce(Engine::Vector3(side, 0.0f, 0.0f));
            }
            // The piece may be destroyed before its tween ends; the Ref then reads unset and the
            // callback does nothing. Pieces without a body shrink and go the same way.
            Engine::Ref<Engine::GameObject> pieceObject = &piece->GetGameObject();
            Engine::Tweens::Scale(*piece, Engine::Vector3(PIECE_END_SCALE), PIECE_LIFETIME)
                .OnComplete([pieceObject] {
                    if (pieceObject)
                        Engine::Object::Destroy(pieceObject.Get());
                });
        }
    }

    if (wallObstacle)
        Engine::Object::Destroy(wallObstacle.Get());
    OnBreak.Raise();
}

} // namespace Quorvel
