#pragma once

#include "game/services/BaseManager.h"

#include "engine/base/Color.h"
#include "engine/scene/Ref.h"

#include <vector>

namespace Engine {
class Button;
class GameObject;
} // namespace Engine

namespace Quorvel::GameUtils {

/// The framework's rating popup: five stars to tap, "Rate" to send the rating and "Not now" to close. A sent
/// rating is kept in the framework's data store ("RATE_STARS"). The ads manager never starts an interstitial
/// while the popup is on screen (IsShow).
class RateManager final : public BaseManager {
    QV_COMPONENT(RateManager, BaseManager)
public:
    static constexpr const char* RATE_STARS = "RATE_STARS";
    static constexpr int MAX_STARS = 5;

    /// The popup, hidden until Show().
    Engine::Ref<Engine::GameObject> panel;
    /// The stars, lowest first; the image on each star's object is tinted by the rating picked.
    std::vector<Engine::Ref<Engine::Button>> bStars;
    Engine::Ref<Engine::Button> bRate;
    Engine::Ref<Engine::Button> bLater;
    Engine::Color starOnColor{1.0f, 0.78f, 0.13f, 1.0f};
    Engine::Color starOffColor{0.82f, 0.85f, 0.9f, 1.0f};

    /// Opens the popup with no star picked.
    void Show();
    /// Closes it without rating ("Not now").
    void Hide();
    /// Whether the popup is on screen.
    bool IsShow() const;

    /// Picks a rating of 1 to MAX_STARS on screen (a star's button); other values are ignored.
    void SelectStars(int stars);
    int SelectedStars() const { return _selected; }
    /// Stores the picked rating and closes; nothing happens before a star is picked.
    void Submit();
    /// The rating the player sent, 0 before any.
    int GetRating() const;
    bool HasRated() const { return GetRating() > 0; }

    static void Describe(Engine::TypeDescription<RateManager>& d);

protected:
    void OnCreate() override;

private:
    void RefreshStars();

    int _selected = 0;
};

} // namespace Quorvel::GameUtils
