/*
 * Turns the character's position along z into a share of the level. Entering Playing makes Begin
 * clear the figures and fix the start and end; each frame then measures and redraws the bar, until
 * a change to another state takes a last measurement and freezes the figures. The static helpers
 * turn such figures into stars and text and touch no run state.
 */
#include "game/core/LevelProgress.h"

#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/pickups/Diamond.h"
#include "game/player/Character.h"
#include "game/player/Player.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Quorvel {

QV_REGISTER_COMPONENT(LevelProgress)

void LevelProgress::Describe(Engine::TypeDescription<LevelProgress>& d)
{
    d.Field("bar", &LevelProgress::bar);
}

namespace {

/// The nearest level end ahead of `fromZ` under `root`: colliders tagged "End" or "Victory" are where a run wins.
float FindEndZ(const Engine::Transform& root, float fromZ)
{
    // Stays infinite when no tagged object lies ahead, which Begin detects with isfinite.
    float best = std::numeric_limits<float>::infinity();
    std::vector<const Engine::Transform*> open{&root};
    while (!open.empty()) {
        const Engine::Transform* at = open.back();
        open.pop_back();
        const Engine::GameObject& object = at->GetGameObject();
        if (object.CompareTag("End") || object.CompareTag("Victory")) {
            const float z = at->Position().z;
            if (z > fromZ && z < best)
                best = z;
        }
        for (const Engine::Transform* child : at->Children())
            open.push_back(child);
    }
    return best;
}

} // namespace

void LevelProgress::OnStart()
{
    GAME->onStateChange.Subscribe(this, [this](Game::States state) {
        if (state == Game::States::Playing) {
            Begin();
            return;
        }
        // Once a run has ended, later changes such as the return to Home stop here, so the frozen
        // figures survive until the next Begin.
        if (!_running)
            return;
        // The figures of the run as it ended; the screens that follow read them.
        Measure();
        // Touching the end collider can win before the character's z reaches _endZ, so the share
        // is set to full.
        if (state == Game::States::Win)
            _progress = 1.0f;
        _running = false;
    });
}

void LevelProgress::Begin()
{
    _running = true;
    _progress = 0.0f;
    _taken = 0;
    _total = 0;
    const Character* character = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr;
    _startZ = character ? character->GetTransform().Position().z : 0.0f;
    // An end equal to the start marks the length as unknown: Measure then leaves the progress at
    // 0, and a win still sets it to 1.
    _endZ = _startZ;
    if (const Map* map = GAME->map.Get()) {
        _total = static_cast<int>(map->GetGameObject().GetComponentsInChildren<Diamond>().size());
        const float end = FindEndZ(map->GetTransform(), _startZ);
        if (std::isfinite(end))
            _endZ = end;
    }
    ShowBar();
}

void LevelProgress::CountDiamond()
{
    if (_running)
        ++_taken;
}

void LevelProgress::OnUpdate(float)
{
    if (!_running)
        return;
    Measure();
    ShowBar();
}

void LevelProgress::Measure()
{
    const Character* character = PLAYER ? PLAYER->GetCurrentCharacter() : nullptr;
    if (!character || _endZ <= _startZ)
        return;
    // Start 10, end 210 and a character at 60 give 50 / 200 = 0.25.
    const float share = (character->GetTransform().Position().z - _startZ) / (_endZ - _startZ);
    // Never backwards: a knock-back or a fall does not undo the way done.
    _progress = std::max(_progress, Engine::Math::Clamp01(share));
}

void LevelProgress::ShowBar()
{
    if (Engine::Image* image = bar.Get())
        image->fillAmount = _progress;
}

int LevelProgress::Stars(int taken, int total)
{
    if (total <= 0)
        return 3;
    // Whole numbers: 9 of 10 is exactly nine tenths, not a float a hair below it.
    const long long t = taken < 0 ? 0 : taken;
    // Of 7 diamonds, 6 give 60 against 63, so three stars need all 7.
    if (t * 10 >= static_cast<long long>(total) * 9)
        return 3;
    // An odd total rounds the half up: 5 diamonds need 3, since 2 * 2 is below 5.
    if (t * 2 >= total)
        return 2;
    return 1;
}

std::string LevelProgress::LoseMessage(float progress)
{
    if (progress >= 0.85f)
        return "So close! Give it another go.";
    if (progress >= 0.5f)
        return "More than halfway! Try again.";
    if (progress >= 0.2f)
        return "Nice start! You can go further.";
    return "Shake it off and try again!";
}

std::string LevelProgress::PercentLabel(float progress)
{
    int percent = static_cast<int>(std::lround(Engine::Math::Clamp01(progress) * 100.0f));
    // 0.996 rounds to 100 but is shown as 99.
    if (percent >= 100 && progress < 1.0f)
        percent = 99;
    return std::to_string(percent) + "%";
}

} // namespace Quorvel
