#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"

#include <vector>

namespace Engine {

class Button;
class Canvas;
class GameObject;
enum class ButtonShortcut : uint8_t;

/// Walks the interface: lays out the canvases, builds the renderer's draw lists and answers pointer hits.
/// Drawing and hit testing share the walk but nothing else, so menus can be pressed in tests without a GPU.
/// In the Input stage (after the input router) it brings every button's tint up to date.
/// World-space canvases are drawn by the renderer with the scene, from a list of their own, and are never hit.
class UISystem : public FrameSystem {
public:

    static UISystem& Instance();

    /// Every active screen-space canvas (lowest sorting order first, ties by creation), its objects in
    /// hierarchy order (parents before children, siblings in order), as quads in window pixels. Valid until
    /// the next call, which also rebuilds the world-space canvases' list (WorldDrawList) from the same atlas.
    const UIDrawList& BuildDrawList(Vector2 screenPixels);

    /// One world-space canvas of the last BuildDrawList: its quads, in its drawing plane, are
    /// WorldDrawList().quads[firstQuad, firstQuad + quadCount).
    struct WorldCanvasDraw {
        const Canvas* canvas = nullptr; // valid for the frame the list was built in
        Matrix4 planeToWorld{1.0f};     // Canvas::PlaneToWorldMatrix
        UIRect planeRect;               // the canvas's area in its plane, for culling
        int sortingOrder = 0;
        size_t firstQuad = 0;
        size_t quadCount = 0;
    };
    /// The quads of all world-space canvases (each in its own plane) and the atlas they sample.
    const UIDrawList& WorldDrawList() const { return _worldDrawList; }
    /// The world-space canvases that have something to draw, by sorting order, then creation.
    const std::vector<WorldCanvasDraw>& WorldCanvases() const { return _worldCanvases; }

    /// A graphic as the walk placed it.
    struct Element {
        Graphic* graphic = nullptr;
        GraphicPlacement placement;
        bool blocksRaycasts = true;
    };
    /// Every enabled graphic under an active screen-space canvas, in drawing order.
    std::vector<Element> CollectElements(Vector2 screenPixels) const;

    /// The topmost graphic taking pointer hits at a window point (origin top left), or nullptr.
    Graphic* RaycastGraphic(Vector2 screenPoint) const;
    Graphic* RaycastGraphic(Vector2 screenPoint, Vector2 screenPixels) const;
    /// The button that a press at this point goes to: the one owning the topmost hit graphic, when it is
    /// interactable. nullptr when the topmost hit is anything else or nothing is hit.
    Button* RaycastButton(Vector2 screenPoint) const;
    /// The topmost interactable button with this shortcut whose centre a press would reach, or nullptr.
    Button* FindShortcutButton(ButtonShortcut shortcut) const;

    /// Active and enabled canvases (both kinds) by sorting order, then creation: how the screen-space ones draw.
    std::vector<Canvas*> SortedCanvases() const;
    /// Keeps drawing an object's interface for `duration` seconds of real time after it was deactivated,
    /// shrinking toward `toScale` about its centre and fading out, so a screen or popup leaves instead of
    /// vanishing. What leaves takes no pointer hits and runs no steps (it is inactive); it is dropped early when
    /// the object is active again, removed, or its canvas is no longer drawn. An object of a world-space canvas
    /// just goes.
    void FadeOut(GameObject& root, float duration, float toScale);
    /// Whether an object is still leaving the screen.
    bool IsFadingOut(const GameObject& root) const;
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
    /// `leaving`: the object is walked although it is inactive itself (its parents must be active).
    void Visit(const GameObject& object, const Canvas& canvas, Vector2 screenPixels, bool isRoot,
               const WalkState& parent, std::vector<Element>& out, bool leaving = false) const;
    void CollectCanvas(const Canvas& canvas, Vector2 screenPixels, std::vector<Element>& out) const;
    static Graphic* Raycast(const std::vector<Element>& elements, Vector2 screenPoint);
    static Button* ButtonFor(Graphic* hit);

    struct Leaving {
        Ref<GameObject> root;
        Ref<Canvas> canvas;
        double start = 0.0;
        float duration = 0.0f;
        float toScale = 1.0f;
    };
    /// Appends the quads of the objects leaving from this canvas, shrunk and faded for the time gone.
    void EmitLeaving(const Canvas& canvas, Vector2 screenPixels, std::vector<UIQuad>& quads);
    std::vector<Leaving> _leaving;
    std::vector<Ref<Canvas>> _canvases;
    std::vector<Ref<Button>> _buttons;
    UIDrawList _drawList;
    UIDrawList _worldDrawList;
    std::vector<WorldCanvasDraw> _worldCanvases;
    FontAtlas _atlas;
    bool _atlasOverflowReported = false;
};

} // namespace Engine
