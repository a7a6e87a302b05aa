#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"

namespace Quorvel::GameUtils {

/// Stacks the active children of an interface object from its top edge down, so a panel whose rows come and
/// go (features switched off by the build, a language button that only some builds have) closes up instead of
/// showing holes. Children that stretch vertically (backgrounds, shadows) are left alone and follow the
/// object's size; with `fitHeight` the object itself takes the height of its stack. Nested stacks are laid out
/// inside out in one pass.
class StackLayout final : public Engine::Behaviour {
    QV_COMPONENT(StackLayout, Engine::Behaviour)
public:
    float spacing = 0.0f;       // canvas units between two stacked children
    float paddingTop = 0.0f;    // above the first child
    float paddingBottom = 0.0f; // below the last child (fitHeight only)
    bool fitHeight = true;      // the object's height follows its stack (when it does not stretch itself)

    /// Lays the stack out now (it also does after every frame's updates, and when enabled).
    void Rebuild();

    static void Describe(Engine::TypeDescription<StackLayout>& d);

protected:
    void OnEnable() override;
    void OnPostUpdate(float dt) override;
};

} // namespace Quorvel::GameUtils
