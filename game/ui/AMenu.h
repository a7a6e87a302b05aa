#pragma once

#include "game/core/QVBehaviour.h"

namespace Quorvel {

/// Base of every screen (home, in-level, win, lose, skin shop). The game shows one per state by activating its
/// object and hides the others; a screen that needs more on display overrides Display.
class AMenu : public QVBehaviour {
    QV_COMPONENT(AMenu, QVBehaviour)
public:
    /// Activates the menu's object: it becomes visible and receives its steps.
    virtual void Display();
    /// Deactivates the menu's object.
    virtual void Hide();

protected:
    AMenu() = default;
};

} // namespace Quorvel
