#pragma once

#include "engine/scene/Behaviour.h"

namespace Engine {

template <class T>
class TypeDescription;

/// Settings for a whole branch of the interface: fade a menu with alpha, switch its buttons off, or let
/// pointers through it. Nested groups multiply their alpha and combine their flags, unless a group ignores
/// the groups above it.
class CanvasGroup final : public Behaviour {
    QV_COMPONENT(CanvasGroup, Behaviour)
public:
    float alpha = 1.0f;
    bool interactable = true;   // buttons below take presses
    bool blocksRaycasts = true; // graphics below take pointer hits at all
    bool ignoreParentGroups = false;

    /// Tween hooks.
    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }

    static void Describe(TypeDescription<CanvasGroup>& d);
};

} // namespace Engine
