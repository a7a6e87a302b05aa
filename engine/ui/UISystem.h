#pragma once

#include "engine/app/FrameSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"

#include <vector>

namespace Engine {

class Button;
class Canvas;
class GameObject;
enum class ButtonShortcut : uint8_t;

/// Walks the interface: lays out the canvases, builds the renderer's draw list and answers pointer hits.
/// Drawing and hit testing share the walk but nothing else, so menus can be pressed in tests without a GPU.
/// In the Input stage (after the input router) it brings every button's tint up to date.
class UISystem : public FrameSystem {
public:
    static constexpr int SYSTEM_ORDER = -80; // Input stage: after Input and GestureSystem

    static UISystem& Instance();

    /// Every active canvas (lowest sorting order first, ties by creation), its objects in hierarchy order
    /// (parents before children, siblings in order), as quads in window pixels. Valid until the next call.
    const UIDrawList& BuildDrawList(Vector2 screenPixels);

    /// A graphic as the walk placed it.
    struct Element {
        Graphic* graphic = nullptr;
        GraphicPlacement placement;
        bool blocksRaycasts = true;
    };
    /// Every enabled graphic under an active canvas, in drawing order.
    std::vector<Element> CollectElements(Vector2 screenPixels) const;

    /// The topmost graphic taking pointer hits at a window point (origin top left), or nullptr.
    Graphic* RaycastGraphic(Vector2 screenPoint) const;
    Graphic* RaycastGraphic(Vector2 screenPoint, Vector2 screenPixels) const;
    /// The button that a press at this point goes to: the one owning the topmost hit graphic, when it is
    /// interactable. nullptr when the topmost hit is anything else or nothing is hit.
    Button* RaycastButton(Vector2 screenPoint) const;
    /// The topmost interactable button with this shortcut whose centre a press would reach, or nullptr.
    Button* FindShortcutButton(ButtonShortcut shortcut) const;

    /// Active and enabled canvases in drawing order.
    std::vector<Canvas*> SortedCanvases() const;
    /// The glyph atlas that text quads sample.
    FontAtlas& Atlas() { return _atlas; }

    /// Kept by the components themselves from their enable and disable steps.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    void AddButton(Button* button);
    void RemoveButton(Button* button);

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    struct WalkState;
    UISystem();
    void Visit(const GameObject& object, const Canvas& canvas, Vector2 screenPixels, bool isRoot,
               const WalkState& parent, std::vector<Element>& out) const;
    static Graphic* Raycast(const std::vector<Element>& elements, Vector2 screenPoint);
    static Button* ButtonFor(Graphic* hit);

    std::vector<Ref<Canvas>> _canvases;
    std::vector<Ref<Button>> _buttons;
    UIDrawList _drawList;
    FontAtlas _atlas;
    bool _atlasOverflowReported = false;
};

} // namespace Engine
