#pragma once

#include "game/pickups/PlacedObjectFixture.h"

#include "game/core/ResourcesManager.h"
#include "game/powers/Power.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <string>

// The runner's test level with the fixture runner that carries the real charging animals (Skins/Animals). The
// resource folder stays the fixtures' (copies resolve their files when made); a test that places shipped
// templates switches to the shipped folder first.
namespace AnimalTesting {

class AnimalRunnerTest : public PlacedTesting::PlacedObjectTest {
protected:
    void SetUp() override { UseRunner("Skins/Animals"); }
    static void UseShippedResources() { Engine::Resources::SetRoot(RUNNER_RESOURCES_DIR); }

    /// Loads the scene with the fixture runner `skin`; the pickup fixtures are loaded on the way.
    void UseRunner(const std::string& skin)
    {
        Load();
        Engine::TemplateRef animals = Engine::TemplateRef::Load(skin);
        ASSERT_TRUE(animals) << skin;
        pickup = Engine::TemplateRef::Load("Prefabs/Pickup");
        decoy = Engine::TemplateRef::Load("Prefabs/Decoy");
        ASSERT_TRUE(pickup && decoy);
        Quorvel::QVBehaviour::RESOURCESMANAGER->characters = {animals};
        TheGame().SetState(Quorvel::Game::States::Playing);
        TheGame().SetState(Quorvel::Game::States::Home);
        ASSERT_NE(ThePlayer().GetCurrentCharacter(), nullptr) << log.TextOf(Engine::LogLevel::Info);
        scene.Step(FRAME); // the new character's start step
        Audio().Clear();
        HapticsRecorder().Clear();
        log.Clear();
    }

    template <class T>
    T& Animal(Quorvel::PowerType kind)
    {
        for (const Engine::Ref<Quorvel::Power>& power : Runner().powers)
            if (power && power->_PowerType() == kind)
                if (T* typed = dynamic_cast<T*>(power.Get()))
                    return *typed;
        ADD_FAILURE() << "no such animal: " << Quorvel::PowerTypeName(kind);
        return *dynamic_cast<T*>(Runner().powers.front().Get());
    }

    Engine::TemplateRef pickup; // a bull pickup in orange
    Engine::TemplateRef decoy;  // looks the same, gives nothing

    float Z() { return Runner().GetTransform().Position().z; }
    float Height() { return Runner().GetTransform().Position().y; }
    float Scale() { return Runner().GetTransform().LocalScale().x; }
    bool TriggerSet(const char* name) { return Runner()._Animator()->IsTriggerSet(name); }
    bool SpeedLines() { return Rig().speedEffect->ActiveSelf(); }
    float FieldOfView() { return Rig().qvCamera->fieldOfView; }
};

} // namespace AnimalTesting
