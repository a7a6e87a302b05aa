/*
 * Builds a strip-shaped ad from plain interface objects and turns presses on it into one callback.
 * Create makes the canvas, the strip with its button and the parts on top, then hands the button
 * to a view component and leaves the tree inactive. SetVisible and IsVisible act on that root
 * object, so hiding the view hides the canvas and its parts together.
 */
#include "game/services/sdk/HouseAdBannerView.h"

#include "game/services/sdk/HouseAdLayout.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(HouseAdBannerView)

namespace {
using Engine::Color;
using Engine::UIShape;
using Engine::Vector2;
using Place = HouseAdLayout::Place;

constexpr Color INK{0.12f, 0.09f, 0.18f, 1.0f};
} // namespace

HouseAdBannerView* HouseAdBannerView::Create(const HouseAdCreative& creative, bool atTop, bool personalised)
{
    Engine::Canvas& canvas = HouseAdLayout::MakeCanvas("HouseAdBanner", SORTING_ORDER);
    Engine::GameObject& root = canvas.GetGameObject();

    // The edge serves as both anchor and pivot: at 1 the strip hangs from the top, at 0 it stands
    // on the bottom. The x anchors 0 and 1 stretch it across the canvas, so its size needs only a
    // height.
    const float edge = atTop ? 1.0f : 0.0f;
    Place stripPlace{Vector2(0.0f, edge), Vector2(1.0f, edge), Vector2(0.5f, edge), Vector2(0.0f), Vector2(0.0f, HEIGHT)};
    Engine::Image& stripImage = HouseAdLayout::MakeImage(root, "Strip", stripPlace, creative.color);
    Engine::GameObject& strip = stripImage.GetGameObject();
    auto* button = strip.AddComponent<Engine::Button>();
    button->fadeDuration = 0.05f;

    Engine::Image& badge = HouseAdLayout::MakeImage(strip, "Badge", Place::At(Vector2(0.0f, 0.5f), Vector2(40.0f, 0.0f),
                                                                             Vector2(140.0f)),
                                                    creative.accent, UIShape::Circle);
    // The badge lies over the strip, so taking pointer hits here would keep presses from the
    // strip's button.
    badge.raycastTarget = false;
    HouseAdLayout::MakeText(badge.GetGameObject(), "Glyph", Place::Fill(), creative.badge, 90, creative.color);
    // The text starts 260 - 40 = 220 units in, past the badge's end at 40 + 140 = 180, and stops
    // 260 + 40 = 300 short of the right edge, where the action shape begins at 280.
    Place headline{Vector2(0.0f), Vector2(1.0f), Vector2(0.5f), Vector2(-40.0f, -8.0f), Vector2(-520.0f, -40.0f)};
    HouseAdLayout::MakeText(strip, "Headline", headline, creative.headline, 50, Color::White(), true,
                            Engine::TextAnchor::MiddleLeft);
    Engine::Image& action = HouseAdLayout::MakeImage(
        strip, "Action", Place::At(Vector2(1.0f, 0.5f), Vector2(-40.0f, 0.0f), Vector2(240.0f, 110.0f)),
        creative.accent, UIShape::RoundedRectangle, 55.0f);
    action.raycastTarget = false;
    HouseAdLayout::MakeText(action.GetGameObject(), "Label", Place::Fill(8.0f), creative.action, 48, INK, true);
    HouseAdLayout::MakeText(strip, "AdLabel", Place::At(Vector2(0.0f, 1.0f), Vector2(200.0f, -6.0f), Vector2(500.0f, 36.0f)),
                            personalised ? "Ad" : "Ad \u00B7 not personalised", 28, Color(1.0f, 1.0f, 1.0f, 0.8f),
                            false, Engine::TextAnchor::UpperLeft);

    auto* view = root.AddComponent<HouseAdBannerView>();
    view->_creative = creative;
    view->_strip = button;
    // The callback is read at press time, so the owner may set it after Create returns; while it
    // is unset, a press does nothing.
    button->onClick.Subscribe(&root, [view] {
        if (view->onClicked)
            view->onClicked();
    });
    root.SetActive(false);
    return view;
}

void HouseAdBannerView::SetVisible(bool visible)
{
    GetGameObject().SetActive(visible);
}

bool HouseAdBannerView::IsVisible() const
{
    return GetGameObject().ActiveSelf();
}

} // namespace Quorvel::GameUtils
