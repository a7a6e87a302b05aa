/*
 * Builds a short-lived object of star glyphs over a parent and animates it by hand. Spawn gives
 * every star its own random velocity, and OnUpdate applies gravity, movement and a shared fade
 * until the whole object destroys itself.
 */
#include "game/ui/UiBurst.h"

#include "game/services/sdk/HouseAdLayout.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Color.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace Quorvel {

QV_REGISTER_COMPONENT(UiBurst)

void UiBurst::Describe(Engine::TypeDescription<UiBurst>&) {}

namespace {
const Engine::Color COLOURS[] = {{1.0f, 0.78f, 0.16f, 1.0f}, {1.0f, 0.36f, 0.54f, 1.0f}, {0.3f, 0.85f, 0.39f, 1.0f},
                                 {1.0f, 1.0f, 1.0f, 1.0f}};
} // namespace

UiBurst* UiBurst::Spawn(Engine::GameObject& parent)
{
    using Layout = GameUtils::HouseAdLayout;
    Engine::RectTransform& root = Layout::MakeRect(parent, "Burst", Layout::Place::Fill());
    auto* burst = root.GetGameObject().AddComponent<UiBurst>();
    for (int i = 0; i < COUNT; ++i) {
        // Sizes cycle through 64, 78 and 92 and colours through the four above, so neighbouring
        // stars differ.
        Engine::Text& star = Layout::MakeText(root.GetGameObject(), "Star", Layout::Place::At(Engine::Vector2(0.5f),
                                              Engine::Vector2(0.0f), Engine::Vector2(90.0f)),
                                              "\u2605", 64 + (i % 3) * 14, COLOURS[i % 4], true);
        star.outlineWidth = 3.0f;
        // Thrown out all round, mostly upwards, then falling.
        const float angle = 6.2831853f * (static_cast<float>(i) + Engine::Random::Range(0.0f, 0.6f)) / COUNT;
        const float speed = Engine::Random::Range(500.0f, 900.0f);
        // A star keeps to its own fourteenth of the circle, shifted by up to 0.6 of that slice.
        // The added 0.5 makes the vertical share run from -0.3 to 1.3 of the speed.
        burst->_stars.push_back({star.GetComponent<Engine::RectTransform>(), &star,
                                 Engine::Vector2(std::cos(angle), std::sin(angle) * 0.8f + 0.5f) * speed});
    }
    return burst;
}

void UiBurst::OnUpdate(float)
{
    const float dt = Engine::Time::UnscaledDeltaTime();
    _age += dt;
    // Tested before the fade is computed, so alpha stays above zero for a burst that is still
    // drawn.
    if (_age >= LIFETIME) {
        Engine::Object::Destroy(&GetGameObject());
        return;
    }
    const float fade = 1.0f - _age / LIFETIME;
    for (Star& star : _stars) {
        // A star leaving upwards at 900 peaks after 0.5 s and is already falling when the burst
        // ends.
        star.velocity.y -= 1800.0f * dt;
        star.rect->anchoredPosition += star.velocity * dt;
        star.text->color.a = fade;
    }
}

} // namespace Quorvel
