/*
 * Builds a small scene of plain coloured boxes for picture tests to draw. BuildPictureStage sets
 * up a camera and a light, then has PlacePictureBox make the boxes. Everything comes from
 * TestScene::Create, so it lives in the engine that the TestScene resets at its end.
 */
#pragma once

#include "support/TestScene.h"

#include "engine/base/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <memory>

/// A plain coloured box for picture tests.
inline Engine::MeshRenderer& PlacePictureBox(TestScene& scene, const Engine::Vector3& position,
                                             const Engine::Vector3& scale, const Engine::Color& color)
{
    Engine::GameObject* object = scene.Create("Box");
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetLocalScale(scale);
    // Each box gets a material of its own, so colouring one leaves the others as they are.
    auto material = std::make_shared<Engine::Material>();
    material->SetColor(color);
    auto* renderer = object->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    return *renderer;
}

/// A bit of the game behind interface pictures: a camera behind the runner's place, the sun, a green track and
/// two blocks on it.
inline void BuildPictureStage(TestScene& scene)
{
    Engine::GameObject* cam = scene.Create("Camera");
    cam->GetTransform().SetPosition({0, 4, -7});
    cam->GetTransform().SetEulerAngles({20, 0, 0});
    cam->AddComponent<Engine::Camera>();
    Engine::GameObject* sun = scene.Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Engine::Light>();
    // For a unit box centred on its origin, height 1 at y -0.5 puts the track's top at y 0, and
    // the 1.2 blocks at y 0.6 stand exactly on it.
    PlacePictureBox(scene, {0, -0.5f, 40}, {4, 1, 100}, Engine::Color::FromBytes(120, 200, 110));
    PlacePictureBox(scene, {-1, 0.6f, 8}, Engine::Vector3(1.2f), Engine::Color::FromBytes(250, 120, 60));
    PlacePictureBox(scene, {1.2f, 0.6f, 14}, Engine::Vector3(1.2f), Engine::Color::FromBytes(90, 140, 250));
}
