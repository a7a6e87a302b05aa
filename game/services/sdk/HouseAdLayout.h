#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIDrawList.h"

#include <string>

namespace Engine {
class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Quorvel::GameUtils {

/// Small builders for the house ads' interface objects, so the views read as a list of their parts.
class HouseAdLayout {
public:
    /// Where an object sits in its parent: anchors and pivot as fractions, position and size in canvas units.
    struct Place {
        Engine::Vector2 anchorMin{0.5f, 0.5f};
        Engine::Vector2 anchorMax{0.5f, 0.5f};
        Engine::Vector2 pivot{0.5f, 0.5f};
        Engine::Vector2 position{0.0f, 0.0f};
        Engine::Vector2 size{100.0f, 100.0f};

        /// Fixed size at a point of the parent, `anchor` also being the pivot (so (1, 1) hugs the top right).
        static Place At(Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size);
        /// The whole parent, less `margin` on every side.
        static Place Fill(float margin = 0.0f);
    };

    /// A root object with a canvas drawn above the game's menus, kept across scene loads.
    static Engine::Canvas& MakeCanvas(const std::string& name, int sortingOrder);
    static Engine::RectTransform& MakeRect(Engine::GameObject& parent, const std::string& name, const Place& place);
    static Engine::Image& MakeImage(Engine::GameObject& parent, const std::string& name, const Place& place,
                                    Engine::Color color, Engine::UIShape shape = Engine::UIShape::Rectangle,
                                    float cornerRadius = 0.0f);
    /// A label that takes no pointer hits, so presses reach the button under it.
    static Engine::Text& MakeText(Engine::GameObject& parent, const std::string& name, const Place& place,
                                  const std::string& text, int fontSize, Engine::Color color, bool bold = false,
                                  Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
    /// A button on a shape with a centred label.
    static Engine::Button& MakeButton(Engine::GameObject& parent, const std::string& name, const Place& place,
                                      Engine::Color color, Engine::UIShape shape, float cornerRadius,
                                      const std::string& label, int fontSize, Engine::Color labelColor);
};

} // namespace Quorvel::GameUtils
