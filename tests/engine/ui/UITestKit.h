#pragma once

#include "support/TestScene.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <string>

/// Builders for interface tests. On the reference screen (1248 x 2688) a canvas unit is one pixel, so
/// expected rectangles can be written down directly.
namespace UITestKit {

inline void UseReferenceScreen()
{
    Engine::Screen::SetSize(1248, 2688);
}

inline Engine::Canvas& MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas")
{
    Engine::GameObject* object = Engine::GameObject::Create(name);
    auto* canvas = object->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return *canvas;
}

struct RectPlacement {
    Engine::Vector2 anchorMin{0.5f, 0.5f};
    Engine::Vector2 anchorMax{0.5f, 0.5f};
    Engine::Vector2 pivot{0.5f, 0.5f};
    Engine::Vector2 anchoredPosition{0.0f, 0.0f};
    Engine::Vector2 sizeDelta{100.0f, 100.0f};
};

inline Engine::RectTransform& MakeRect(Engine::Component& parent, const RectPlacement& placement, const std::string& name = "Rect")
{
    Engine::GameObject* object = Engine::GameObject::Create(name, &parent.GetTransform());
    auto* rect = object->AddComponent<Engine::RectTransform>();
    rect->anchorMin = placement.anchorMin;
    rect->anchorMax = placement.anchorMax;
    rect->pivot = placement.pivot;
    rect->anchoredPosition = placement.anchoredPosition;
    rect->sizeDelta = placement.sizeDelta;
    return *rect;
}

/// A fixed-size coloured rectangle centred on a point given in canvas units from the canvas's centre.
inline Engine::Image& MakeImage(Engine::Component& parent, Engine::Vector2 offset, Engine::Vector2 size,
                                const std::string& name = "Image", Engine::Color color = Engine::Color::White())
{
    RectPlacement placement;
    placement.anchoredPosition = offset;
    placement.sizeDelta = size;
    Engine::RectTransform& rect = MakeRect(parent, placement, name);
    auto* image = rect.GetGameObject().AddComponent<Engine::Image>();
    image->color = color;
    return *image;
}

/// An image with a button on it; tint changes are instant so states read directly.
inline Engine::Button& MakeButton(Engine::Component& parent, Engine::Vector2 offset, Engine::Vector2 size,
                                  const std::string& name = "Button")
{
    Engine::Image& image = MakeImage(parent, offset, size, name);
    auto* button = image.GetGameObject().AddComponent<Engine::Button>();
    button->fadeDuration = 0.0f;
    return *button;
}

inline Engine::Vector2 ScreenCenter(const Engine::Component& component)
{
    const Engine::RectTransform* rect = component.GetComponent<Engine::RectTransform>();
    return rect->ScreenRect().Center();
}

} // namespace UITestKit
