#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"

namespace Quorvel {

/// Tiles the main texture of level geometry by the object's size: at start the mesh renderer on this object
/// gets its own copy of its material with the texture scale (scale x, scale z) x tileMultiplier. Computed
/// once; later changes of scale are not followed.
class TextureTiler : public Engine::Behaviour {
    QV_COMPONENT(TextureTiler, Engine::Behaviour)
public:
    static constexpr const char* MAIN_TEXTURE = "_MainTex";

    Engine::Vector2 tileMultiplier{1.0f, 1.0f};

    static void Describe(Engine::TypeDescription<TextureTiler>& d);

protected:
    void OnStart() override;
};

} // namespace Quorvel
