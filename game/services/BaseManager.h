#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
}

namespace Quorvel::GameUtils {

class CrossPromoManager;
class QVConfig;
class QVManager;

/// Base of the framework manager and of every framework sub-manager: finds the framework manager (and the
/// cross-promotion component) once, and tells ordinary destruction apart from destruction at shutdown.
class BaseManager : public Engine::Behaviour {
    QV_COMPONENT(BaseManager, Engine::Behaviour)
public:
    /// The framework manager, found by the first creation step among the active scene's roots.
    static Engine::Ref<QVManager> QVMANAGER;
    /// The cross-promotion component, found the same way (unset while the game has none).
    static Engine::Ref<CrossPromoManager> CROSSPROMO;

    /// How the search recognises a cross-promotion component: sets CROSSPROMO to the first one in `root`'s
    /// hierarchy, inactive objects included, when there is one. Registered by the cross-promotion class's .cpp;
    /// none by default (the game has no cross-promotion).
    using CrossPromoFinder = void (*)(Engine::GameObject& root);
    static bool RegisterCrossPromoFinder(CrossPromoFinder finder);

    /// The framework's build configuration, through the framework manager (QVMANAGER, else the registered
    /// instance). Asserts when there is no framework manager.
    QVConfig& Config() const;

    bool isQuitting = false;

protected:
    void OnCreate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    /// Called when the component is destroyed while the application is not quitting.
    virtual void OnDestroyNotQuitting() {}
};

} // namespace Quorvel::GameUtils
