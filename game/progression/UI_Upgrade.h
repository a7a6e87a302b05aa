#pragma once

#include "game/core/QVBehaviour.h"
#include "game/progression/UpgradeType.h"

#include "engine/scene/Ref.h"

#include <functional>

namespace Engine {
class Button;
class Text;
} // namespace Engine

namespace Quorvel {

/// One card of the upgrade panel: the upgrade's level and price, a button that buys the next level with
/// diamonds and one that gets it for a rewarded video. It always shows exactly one of the two: the diamond
/// button while the player can pay the price, else the video button.
class UI_Upgrade final : public QVBehaviour {
    QV_COMPONENT(UI_Upgrade, QVBehaviour)
public:
    using Action = std::function<void(UpgradeType)>;

    UpgradeType _UpgradeType() const { return _upgradeType; }

    /// The diamond button calls `gemAction`, the video button `videoAction`, each with this card's type.
    /// A second Init replaces the first one's handlers.
    void Init(Action gemAction, Action videoAction);
    void SetLevel(int level);
    /// Shows the price and picks the button the player can use at it.
    void SetPrice(int price);

    Engine::Button* GemButton() const { return _gemButton.Get(); }
    Engine::Button* VideoButton() const { return _videoButton.Get(); }

    static void Describe(Engine::TypeDescription<UI_Upgrade>& d);

private:
    void EnableGem(bool enable);

    UpgradeType _upgradeType = UpgradeType::Speed;
    Engine::Ref<Engine::Text> _gemText;
    Engine::Ref<Engine::Text> _levelText;
    Engine::Ref<Engine::Button> _gemButton;
    Engine::Ref<Engine::Button> _videoButton;
};

} // namespace Quorvel
