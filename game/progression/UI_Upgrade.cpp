#include "game/progression/UI_Upgrade.h"

#include "game/core/Score.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quorvel {

QV_REGISTER_COMPONENT(UI_Upgrade)

void UI_Upgrade::Describe(Engine::TypeDescription<UI_Upgrade>& d)
{
    d.Field("_upgradeType", &UI_Upgrade::_upgradeType)
        .Field("_gemText", &UI_Upgrade::_gemText)
        .Field("_levelText", &UI_Upgrade::_levelText)
        .Field("_gemButton", &UI_Upgrade::_gemButton)
        .Field("_videoButton", &UI_Upgrade::_videoButton);
}

void UI_Upgrade::Init(Action gemAction, Action videoAction)
{
    const UpgradeType type = _upgradeType;
    if (_gemButton) {
        _gemButton->onClick.UnsubscribeAll(this);
        _gemButton->onClick.Subscribe(this, [gemAction, type] {
            if (gemAction)
                gemAction(type);
        });
    }
    if (_videoButton) {
        _videoButton->onClick.UnsubscribeAll(this);
        _videoButton->onClick.Subscribe(this, [videoAction, type] {
            if (videoAction)
                videoAction(type);
        });
    }
}

void UI_Upgrade::SetLevel(int level)
{
    if (_levelText)
        _levelText->SetText(std::to_string(level));
}

void UI_Upgrade::SetPrice(int price)
{
    if (_gemText)
        _gemText->SetText(std::to_string(price));
    const Score* score = Score::Instance().Get();
    EnableGem(score && score->GetScore() >= price);
}

void UI_Upgrade::EnableGem(bool enable)
{
    if (_gemButton)
        _gemButton->GetGameObject().SetActive(enable);
    if (_videoButton)
        _videoButton->GetGameObject().SetActive(!enable);
}

} // namespace Quorvel
