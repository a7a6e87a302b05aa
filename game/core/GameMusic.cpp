#include "game/core/GameMusic.h"

#include "game/core/Game.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/audio/AudioSource.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(GameMusic)

void GameMusic::Describe(Engine::TypeDescription<GameMusic>& d)
{
    d.Field("homeMusic", &GameMusic::homeMusic).Field("levelMusic", &GameMusic::levelMusic).Field("volume", &GameMusic::volume);
}

void GameMusic::OnStart()
{
    GAME->onStateChange.Subscribe(this, [this](Game::States state) {
        if (state == Game::States::Home)
            Want(homeMusic);
        else if (state == Game::States::Playing)
            Want(levelMusic);
        // The end screens keep the level's loop under their own jingles.
    });
}

void GameMusic::Want(const std::string& song)
{
    _wanted = song;
    OnUpdate(0.0f);
}

void GameMusic::OnUpdate(float)
{
    GameUtils::SoundManager* sound = QVMANAGER ? QVMANAGER->soundManager.Get() : nullptr;
    if (!sound || _wanted.empty())
        return;
    const Engine::AudioSource* player = sound->MusicSource();
    // Started already: the settings' switch pauses and resumes that player itself.
    if (player && _started == _wanted)
        return;
    // The sound manager makes its player only when music may play; until then (music off in the settings, or
    // the loops still being fetched), ask again each frame, so the loop of the screen showing starts then.
    sound->PlayMusic(_wanted, volume);
    if (sound->MusicSource())
        _started = _wanted;
}

} // namespace Quorvel
