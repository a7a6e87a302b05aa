#pragma once

#include "game/core/QVSingleton.h"

#include "engine/scene/Ref.h"

#include <string>

namespace Engine {
class Image;
} // namespace Engine

namespace Quorvel {

/// How far the current run has gone and how many of the level's diamonds it took: the bar of the running level,
/// the stars and tally of the win screen and the share of the lose screen. A run starts when the game enters
/// Playing, with the map placed; its figures stay as they were at the win or the loss until the next run starts.
class LevelProgress final : public QVSingleton<LevelProgress> {
    QV_COMPONENT(LevelProgress, QVSingleton<LevelProgress>)
public:
    /// Set in the scene (optional): a filled image showing the share of the way done while the level runs.
    Engine::Ref<Engine::Image> bar;

    /// The share of the way from the start to the level's end, 0 to 1.
    float GetProgress() const { return _progress; }
    /// Diamonds taken in this run (a gold one counts once, like any other) and the diamonds the map had.
    int DiamondsTaken() const { return _taken; }
    int DiamondsTotal() const { return _total; }

    /// A collected diamond; counts only while a run is on.
    void CountDiamond();

    /// Stars for a won level from the share of its diamonds taken: one for finishing, two from half of them,
    /// three from nine in ten. A level without diamonds gives three.
    static int Stars(int taken, int total);
    /// What the lose screen says about a run that went `progress` of the way.
    static std::string LoseMessage(float progress);
    /// "62%": the share as the screens print it, never rounded up to 100 before the end.
    static std::string PercentLabel(float progress);

    static void Describe(Engine::TypeDescription<LevelProgress>& d);

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    void Begin();
    void Measure();
    void ShowBar();

    bool _running = false;
    float _startZ = 0.0f;
    float _endZ = 0.0f;
    float _progress = 0.0f;
    int _taken = 0;
    int _total = 0;
};

} // namespace Quorvel
