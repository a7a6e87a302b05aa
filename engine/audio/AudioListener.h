#pragma once

#include "engine/scene/Behaviour.h"

namespace Engine {

/// The ears of the scene, usually on the camera: 3D sounds are panned and faded relative to its pose.
/// With several enabled, the first one enabled is heard. Also silences the output while the application is
/// paused.
class AudioListener : public Behaviour {
    QV_COMPONENT(AudioListener, Behaviour)

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
};

} // namespace Engine
