#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace Engine {

/// The sun: a directional light shining along its object's forward axis, plus the soft ambient light of
/// the scene (a sky colour from above blending into a ground colour from below). The first enabled light
/// lights the scene.
class Light : public Behaviour {
    QV_COMPONENT(Light, Behaviour)
public:
    ~Light() override;

    // Lit tops come out near the material's own colour, sides facing away about half as bright.
    static constexpr Color DEFAULT_COLOR = Color::FromBytes(255, 244, 226);
    static constexpr float DEFAULT_INTENSITY = 0.62f;
    static constexpr Color DEFAULT_AMBIENT_SKY = Color::FromBytes(142, 150, 168);
    static constexpr Color DEFAULT_AMBIENT_GROUND = Color::FromBytes(96, 90, 88);

    Color color = DEFAULT_COLOR;
    float intensity = DEFAULT_INTENSITY;
    Color ambientSkyColor = DEFAULT_AMBIENT_SKY;
    Color ambientGroundColor = DEFAULT_AMBIENT_GROUND;
    float ambientIntensity = 1.0f;

    /// The way the light travels (world space).
    Vector3 Direction() const;

    static void Describe(TypeDescription<Light>& d);

    size_t registryIndex = SIZE_MAX;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
