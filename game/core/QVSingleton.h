#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Quorvel {

/// Base of a component kind that exists once in the scene (the score, the level timer). The first one created
/// registers as Instance; a later one destroys its whole object. A removed instance reads unset by itself,
/// after which the next one created may register.
template <class T>
class QVSingleton : public QVBehaviour {
    QV_COMPONENT(QVSingleton, QVBehaviour)
public:
    static const Engine::Ref<T>& Instance() { return _instance; }
    static void ResetInstance() { _instance = nullptr; }

protected:
    QVSingleton() = default;

    void OnCreate() override
    {
        QVBehaviour::OnCreate();
        if (_instance) {
            Engine::Object::Destroy(&GetGameObject());
            return;
        }
        _instance = static_cast<T*>(this);
    }

    /// Whether this component is the registered instance (false for an extra one about to be removed).
    bool IsInstance() const { return _instance.Get() == static_cast<const T*>(this); }

private:
    static inline Engine::Ref<T> _instance;
};

} // namespace Quorvel
