#pragma once

#include "engine/app/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/base/Time.h"

#include <string>

/// A fresh engine for one test: the scene starts empty and the clocks at zero; everything is torn down after.
class TestScene {
public:
    TestScene() { Engine::Application::Instance().ResetEngine(); }
    ~TestScene() { Engine::Application::Instance().ResetEngine(); }
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    Engine::GameObject* Create(std::string name = "Object", Engine::Transform* parent = nullptr)
    {
        return Engine::GameObject::Create(std::move(name), parent);
    }
    template <class T>
    T& Add(std::string name = "Object")
    {
        return *Create(std::move(name))->AddComponent<T>();
    }

    void Step(double realDelta = 1.0 / 60.0) { Engine::Application::Instance().Frame(realDelta); }
    void StepFrames(int frames, double realDelta = 1.0 / 60.0)
    {
        for (int i = 0; i < frames; ++i)
            Step(realDelta);
    }
    /// Steps until `seconds` of real time have passed.
    void StepSeconds(double seconds, double realDelta = 1.0 / 60.0)
    {
        const double end = Engine::Time::RealtimeSinceStartup() + seconds - 1e-9;
        while (Engine::Time::RealtimeSinceStartup() < end)
            Step(realDelta);
    }
};
