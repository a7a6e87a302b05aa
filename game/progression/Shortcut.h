#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/TypeDescriptionFwd.h"

namespace Quorvel {

/// A marker other code finds objects by; it has no behaviour of its own.
class Shortcut final : public QVBehaviour {
    QV_COMPONENT(Shortcut, QVBehaviour)
public:
    static void Describe(Engine::TypeDescription<Shortcut>& d);
};

} // namespace Quorvel
