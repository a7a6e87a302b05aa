#pragma once

#include "game/core/QVBehaviour.h"

#include <string>

namespace Quorvel {

/// The music of the game's screens: one loop on the home screen, another while a level runs, through the
/// framework's sound manager, so the player's music setting and the build's switch decide whether it plays.
/// Music turned on in the settings starts the loop of the screen showing; the pause holds it (MenuPause).
class GameMusic final : public QVBehaviour {
    QV_COMPONENT(GameMusic, QVBehaviour)
public:
    /// The loops, by music clip name, and their volume.
    std::string homeMusic = "Home";
    std::string levelMusic = "Level";
    float volume = 0.45f;

    /// The loop the current screen asks for ("" before the first screen).
    const std::string& Wanted() const { return _wanted; }

    static void Describe(Engine::TypeDescription<GameMusic>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void Want(const std::string& song);

    std::string _wanted;
    std::string _started;
};

} // namespace Quorvel
