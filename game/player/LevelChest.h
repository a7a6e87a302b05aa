#pragma once

#include "engine/scene/Scene.h"

namespace Engine {
class Behaviour;
class Transform;
} // namespace Engine

namespace Quorvel {

/// How the character and the camera rig reach the level's end chest without depending on the pickups: the
/// chest's class makes itself known with one line in its .cpp, inside namespace Quorvel:
///     QV_REGISTER_LEVEL_CHEST(Chest)
/// (the class needs a public Open()). Until one is registered no level has a chest.
class LevelChest {
public:
    using Finder = Engine::Behaviour* (*)();
    using Opener = void (*)(Engine::Behaviour& chest);
    struct Binding {
        Finder find = nullptr;  // the scene's chest (active ones), or nullptr
        Opener open = nullptr;
    };

    LevelChest() = delete;

    static bool Register(Binding binding);
    /// The registered binding, so a test can put its own in and restore it after.
    static Binding Registered();

    /// The chest of the loaded scene, or nullptr.
    static Engine::Behaviour* Find();
    /// Opens `chest` (one that Find answered).
    static void Open(Engine::Behaviour& chest);
};

} // namespace Quorvel

#define QV_REGISTER_LEVEL_CHEST(Class)                                                                         \
    static const bool g_registerLevelChest##Class = ::Quorvel::LevelChest::Register(                           \
        {[]() -> ::Engine::Behaviour* { return ::Engine::Scene::FindObjectOfType<Class>(); },                  \
         [](::Engine::Behaviour& chest) { static_cast<Class&>(chest).Open(); }});
