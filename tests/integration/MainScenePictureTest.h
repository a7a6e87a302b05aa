#pragma once

#include "support/PictureTest.h"
#include "game/services/FrameworkFixture.h"

#include "game/core/Game.h"
#include "game/core/QVBehaviour.h"
#include "game/player/Cam.h"
#include "game/player/Character.h"
#include "game/player/Player.h"

#include "engine/assets/SceneLoader.h"
#include "engine/base/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <string>

/// The shipped main scene in a phone-sized hidden window, the world only (the menus would cover what the suite
/// looks at), with the game, the player and the camera rig up.
class MainScenePictureTest : public PictureTest<540, 960, ServicesTesting::ServicesTest> {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        if (IsSkipped())
            return;
        Engine::RenderSystem::Instance().drawInterface = false;
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::LoadSceneChecked("Scenes/Main", error)) << error;
        scene.StepFrames(3);
        ASSERT_TRUE(Quorvel::QVBehaviour::GAME && Quorvel::QVBehaviour::PLAYER && Quorvel::QVBehaviour::CAM);
    }
    void TearDown() override
    {
        Engine::Time::SetTimeScale(1.0f);
        PictureTest::TearDown();
    }

    Quorvel::Character& Runner() { return *Quorvel::QVBehaviour::PLAYER->GetCurrentCharacter(); }
    Engine::Camera& Camera() { return *Quorvel::QVBehaviour::CAM->qvCamera; }
};
