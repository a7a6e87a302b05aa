/*
 * Pays out a chest: Pop switches on a child particle system, plays it and adds ten to the score.
 */
#include "game/pickups/ChestDiamond.h"

#include "game/core/Score.h"

#include "engine/assets/TypeDescription.h"
#include "engine/render/ParticleSystem.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(ChestDiamond)

void ChestDiamond::Describe(Engine::TypeDescription<ChestDiamond>&) {}

void ChestDiamond::OnStart()
{
    particle = GetComponentInChildren<Engine::ParticleSystem>(true);
}

void ChestDiamond::Pop()
{
    // Covers a Pop that comes before OnStart has filled the reference.
    if (!particle)
        particle = GetComponentInChildren<Engine::ParticleSystem>(true);
    if (particle) {
        // The effect may sit on an inactive object.
        particle->GetGameObject().SetActive(true);
        particle->Play();
    }
    if (Score* score = Score::Instance().Get())
        score->AddScore(DIAMONDS);
}

} // namespace Quorvel
