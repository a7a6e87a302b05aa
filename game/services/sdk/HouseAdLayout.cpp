/*
 * Creates the scene objects that house ads are made of. MakeCanvas makes a root, and MakeRect
 * makes a child and copies a Place onto its rectangle. MakeImage and MakeText add their component
 * to such a child, and MakeButton combines the two. The references returned point at components
 * held by the new objects, so they are good only as long as those objects live.
 */
#include "game/services/sdk/HouseAdLayout.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Quorvel::GameUtils {

// Equal anchors mean no stretching, so the size given is the real size. As the pivot is the same
// point, position (-40, 0) at anchor (1, 0.5) puts the object's right edge 40 units inside the
// parent's.
HouseAdLayout::Place HouseAdLayout::Place::At(Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size)
{
    return Place{anchor, anchor, anchor, position, size};
}

// With the anchors on opposite corners, the size is added to the parent's, hence the minus sign. A
// margin of 8 gives -16, so a 240 by 110 parent holds a 224 by 94 child, and the middle pivot
// keeps it centred.
HouseAdLayout::Place HouseAdLayout::Place::Fill(float margin)
{
    return Place{Engine::Vector2(0.0f), Engine::Vector2(1.0f), Engine::Vector2(0.5f), Engine::Vector2(0.0f),
                 Engine::Vector2(-2.0f * margin)};
}

Engine::Canvas& HouseAdLayout::MakeCanvas(const std::string& name, int sortingOrder)
{
    Engine::GameObject* root = Engine::GameObject::Create(name);
    // Ads belong to the service, not to a scene: a scene change must not take one off the screen.
    Engine::Scene::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return *canvas;
}

Engine::RectTransform& HouseAdLayout::MakeRect(Engine::GameObject& parent, const std::string& name, const Place& place)
{
    Engine::GameObject* object = Engine::GameObject::Create(name, &parent.GetTransform());
    auto* rect = object->AddComponent<Engine::RectTransform>();
    rect->anchorMin = place.anchorMin;
    rect->anchorMax = place.anchorMax;
    rect->pivot = place.pivot;
    rect->anchoredPosition = place.position;
    rect->sizeDelta = place.size;
    return *rect;
}

Engine::Image& HouseAdLayout::MakeImage(Engine::GameObject& parent, const std::string& name, const Place& place,
                                        Engine::Color color, Engine::UIShape shape, float cornerRadius)
{
    Engine::RectTransform& rect = MakeRect(parent, name, place);
    auto* image = rect.GetGameObject().AddComponent<Engine::Image>();
    image->color = color;
    image->shape = shape;
    image->cornerRadius = cornerRadius;
    return *image;
}

Engine::Text& HouseAdLayout::MakeText(Engine::GameObject& parent, const std::string& name, const Place& place,
                                      const std::string& text, int fontSize, Engine::Color color, bool bold,
                                      Engine::TextAnchor alignment)
{
    Engine::RectTransform& rect = MakeRect(parent, name, place);
    auto* label = rect.GetGameObject().AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    label->alignment = alignment;
    label->raycastTarget = false;
    // Long headlines shrink instead of running out of the card.
    label->bestFit = true;
    // The requested size is the ceiling, so short text does not grow beyond it, and half of it is
    // the floor: a 50 headline may shrink to 25.
    label->bestFitMaxSize = fontSize;
    label->bestFitMinSize = fontSize / 2;
    return *label;
}

Engine::Button& HouseAdLayout::MakeButton(Engine::GameObject& parent, const std::string& name, const Place& place,
                                          Engine::Color color, Engine::UIShape shape, float cornerRadius,
                                          const std::string& label, int fontSize, Engine::Color labelColor)
{
    Engine::Image& image = MakeImage(parent, name, place, color, shape, cornerRadius);
    // The button goes on the image's own object and the label on a child, inset by 8 units to keep
    // the text off the shape's edge.
    auto* button = image.GetGameObject().AddComponent<Engine::Button>();
    button->fadeDuration = 0.05f;
    MakeText(image.GetGameObject(), "Label", Place::Fill(8.0f), label, fontSize, labelColor, true);
    return *button;
}

} // namespace Quorvel::GameUtils
