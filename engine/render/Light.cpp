/*
 * Registers an enabled light with the render system and names its fields for content, while its
 * direction follows the object's Transform.
 */
#include "engine/render/Light.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

QV_REGISTER_COMPONENT(Light)

void Light::Describe(TypeDescription<Light>& d)
{
    d.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientSkyColor", &Light::ambientSkyColor)
        .Field("ambientGroundColor", &Light::ambientGroundColor)
        .Field("ambientIntensity", &Light::ambientIntensity);
}

// Runs even after OnDisable has unregistered the light, so Unregister must accept one that is not
// registered.
Light::~Light() { RenderSystem::Instance().Unregister(*this); }

void Light::OnEnable() { RenderSystem::Instance().Register(*this); }

void Light::OnDisable() { RenderSystem::Instance().Unregister(*this); }

Vector3 Light::Direction() const { return GetTransform().Forward(); }

} // namespace Engine
