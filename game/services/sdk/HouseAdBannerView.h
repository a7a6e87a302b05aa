#pragma once

#include "game/services/sdk/HouseAdCreative.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <functional>

namespace Engine {
class Button;
} // namespace Engine

namespace Quorvel::GameUtils {

/// The house banner: a strip across the bottom (or top) of the screen advertising one of the game's
/// features; a press anywhere on it counts as a click. Built by the house-ad service on its own canvas, above
/// the game's menus and below full-screen ads, kept across scene loads. Starts hidden.
class HouseAdBannerView final : public Engine::Behaviour {
    QV_COMPONENT(HouseAdBannerView, Engine::Behaviour)
public:
    static constexpr int SORTING_ORDER = 900;
    static constexpr float HEIGHT = 190.0f; // canvas units

    static HouseAdBannerView* Create(const HouseAdCreative& creative, bool atTop, bool personalised);

    /// The strip was pressed.
    std::function<void()> onClicked;

    void SetVisible(bool visible);
    bool IsVisible() const;
    const HouseAdCreative& Creative() const { return _creative; }
    Engine::Button* StripButton() const { return _strip.Get(); }

private:
    HouseAdCreative _creative;
    Engine::Ref<Engine::Button> _strip;
};

} // namespace Quorvel::GameUtils
