#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
class Image;
class RectTransform;
} // namespace Engine

namespace Quorvel::GameUtils {

/// The look of an on/off switch: a pill-shaped track that turns green when on and a round knob that slides
/// to the side. Only a display: whoever owns the setting decides the state and calls SetOn. The slide runs on
/// real time, since panels are used while the game stands still.
class SwitchView final : public Engine::Behaviour {
    QV_COMPONENT(SwitchView, Engine::Behaviour)
public:
    Engine::Ref<Engine::Image> track;
    Engine::Ref<Engine::RectTransform> knob;
    Engine::Color onColor{0.29f, 0.82f, 0.40f, 1.0f};
    Engine::Color offColor{0.76f, 0.79f, 0.83f, 1.0f};
    float knobTravel = 45.0f;   // canvas units from the middle to either end
    float slideSeconds = 0.12f; // real time for a whole slide; 0 snaps
    /// Optional: the setting's icon badge, greyed while off, and a mark shown over it while off (a muted
    /// speaker must not look like a loud one).
    Engine::Ref<Engine::Image> badge;
    Engine::Ref<Engine::GameObject> offMark;
    Engine::Color badgeOffColor{0.6f, 0.63f, 0.69f, 1.0f};

    /// Shows the state; `instant` skips the slide (a panel opening shows the stored state at once).
    void SetOn(bool on, bool instant = false);
    bool IsOn() const { return _on; }
    /// Where the knob is: 0 fully off, 1 fully on.
    float Position() const { return _position; }

    static void Describe(Engine::TypeDescription<SwitchView>& d);

protected:
    void OnEnable() override;
    void OnUpdate(float dt) override;

private:
    void Apply();

    bool _on = true;
    float _position = 1.0f;
    bool _badgeKnown = false;
    Engine::Color _badgeOnColor;
};

} // namespace Quorvel::GameUtils
