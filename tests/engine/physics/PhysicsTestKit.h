/*
 * Builds the physical objects that the physics tests work on. An object is placed in a TestScene
 * first, and the Add helpers then attach a collider or body to the pointer that comes back. They
 * return references to components that belong to the object, so a test can go on tuning them but
 * must not use them once the object is destroyed.
 */
#pragma once

#include "support/TestScene.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <string>

// Small builders for physics scenes in tests: an object placed in the world with one collider.
namespace PhysicsTestKit {

// Nested braces fill the members in this order: {{0, 3, 0}, {0, 30, 0}} sets position and rotation
// and leaves the scale at 1. Reordering them would silently change what such calls mean.
struct Pose {
    Engine::Vector3 position{0.0f};
    Engine::Vector3 euler{0.0f};
    Engine::Vector3 scale{1.0f};
};

inline Engine::GameObject* Place(TestScene& scene, const std::string& name, const Pose& pose,
                                 Engine::Transform* parent = nullptr)
{
    Engine::GameObject* object = scene.Create(name, parent);
    Engine::Transform& t = object->GetTransform();
    t.SetLocalScale(pose.scale);
    t.SetEulerAngles(pose.euler);
    t.SetPosition(pose.position);
    return object;
}

inline Engine::BoxCollider& AddBox(Engine::GameObject* object, const Engine::Vector3& size = Engine::Vector3(1.0f),
                                   bool trigger = false)
{
    auto* box = object->AddComponent<Engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return *box;
}

inline Engine::SphereCollider& AddSphere(Engine::GameObject* object, float radius = 0.5f, bool trigger = false)
{
    auto* sphere = object->AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(trigger);
    return *sphere;
}

// A direction of 0 lays the capsule along x.
inline Engine::CapsuleCollider& AddCapsule(Engine::GameObject* object, float radius, float height, int direction,
                                           bool trigger = false)
{
    auto* capsule = object->AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    capsule->SetDirection(direction);
    capsule->SetIsTrigger(trigger);
    return *capsule;
}

inline Engine::Rigidbody& AddBody(Engine::GameObject* object, bool kinematic)
{
    auto* body = object->AddComponent<Engine::Rigidbody>();
    body->SetIsKinematic(kinematic);
    return *body;
}

} // namespace PhysicsTestKit
