#pragma once

#include "game/player/RunnerFixture.h"

#include "game/core/Map.h"
#include "game/core/Score.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/RecordingHapticsBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Pickups and breakables placed in the runner's test level: the runner scene from the player fixtures, then
// the shipped resources, so the game's own templates are what the tests place.
namespace PlacedTesting {

class PlacedObjectTest : public RunnerTesting::RunnerTest {
protected:
    void SetUp() override
    {
        Load();
        Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR);
        Audio().Clear();
        HapticsRecorder().Clear();
    }

    Engine::Transform& MapRoot() { return TheGame().map->GetTransform(); }

    /// A copy of a shipped template at a world position below the placed map, its start step run.
    Engine::GameObject& Place(const std::string& path, const Engine::Vector3& position)
    {
        std::string error;
        std::shared_ptr<Engine::Template> source = Engine::Template::LoadChecked(path, error);
        EXPECT_NE(source, nullptr) << error;
        Engine::GameObject* object = source->Instantiate(position, source->LocalRotation(), &MapRoot());
        EXPECT_NE(object, nullptr) << path;
        scene.Step(FRAME);
        return *object;
    }

    int ScoreValue() { return Quorvel::Score::Instance()->GetScore(); }

    /// Objects of the map, at any depth, that carry a live T (not on its way out).
    template <class T>
    std::vector<T*> InMap()
    {
        std::vector<T*> found;
        for (T* component : MapRoot().GetGameObject().GetComponentsInChildren<T>(true))
            if (!component->GetGameObject().IsDestroyRequested())
                found.push_back(component);
        return found;
    }

    /// Direct children of the map with this name, not on their way out.
    int CountInMap(const std::string& name)
    {
        int count = 0;
        for (Engine::Transform* child : MapRoot().Children())
            if (child->GetGameObject().Name() == name && !child->GetGameObject().IsDestroyRequested())
                ++count;
        return count;
    }

    int CountSounds(const std::string& clip)
    {
        int count = 0;
        for (const auto& sound : Audio().Sounds())
            if (sound.clip == clip)
                ++count;
        return count;
    }

    int CountImpacts(Engine::HapticStrength strength)
    {
        int count = 0;
        for (Engine::HapticStrength recorded : HapticsRecorder().Strengths())
            if (recorded == strength)
                ++count;
        return count;
    }

    /// Steps frames until `done` holds, at most `seconds`; false when it never did.
    template <class F>
    bool StepUntil(F done, double seconds)
    {
        for (double t = 0.0; t < seconds; t += FRAME) {
            if (done())
                return true;
            scene.Step(FRAME);
        }
        return done();
    }

    int ErrorLines()
    {
        int count = 0;
        for (const auto& line : log.Lines())
            if (line.level == Engine::LogLevel::Error || line.level == Engine::LogLevel::Warning)
                ++count;
        return count;
    }
};

} // namespace PlacedTesting
