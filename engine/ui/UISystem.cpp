/*
 * Turns the registered canvases into flat lists of placed graphics, and those lists into quads for
 * drawing or answers to pointer queries. Visit walks the object tree, handing layout, alpha,
 * raycast blocking and clip from parent to child; both BuildDrawList and the raycast functions
 * start from its output, so what is on top on screen is also hit first. Emitting text can reset
 * the shared glyph atlas, which is why BuildDrawList may emit a frame twice and scales atlas
 * coordinates only at the end. Objects passed to FadeOut after deactivation are walked separately
 * and appended over their own canvas until their time is up.
 */
#include "engine/ui/UISystem.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

// What an object inherits from its parent. Visit changes its own copy, so a group or mask affects
// the object and its descendants but not its siblings. The clip starts practically unlimited at
// ±1e9 and can only shrink on the way down.
struct UISystem::WalkState {
    RectTransform::Layout layout;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    UIRect clip{Vector2(-1e9f), Vector2(1e9f)};
};

namespace {

Vector2 CurrentScreen()
{
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

template <class T>
const TypeInfo& TypeOf()
{
    // Looked up once per T and then kept, so T has to be registered before the first call.
    static const TypeInfo* type = TypeRegistry::Find(T::TYPE_NAME);
    QV_ASSERT_MSG(type, "an interface component type is not registered");
    return *type;
}

/// The interface components of one object that the walk reads, found in one pass by their registered types
/// (a short walk up the type's bases) instead of a cast per kind and component; the first of each kind counts.
struct InterfaceParts {
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
    const CanvasGroup* group = nullptr;
    const RectMask* mask = nullptr;
    bool hasGraphics = false;

    // Records components whether enabled or not; callers test Enabled() themselves. With a
    // disabled CanvasGroup ahead of an enabled one, the disabled one is kept and no group applies.
    void Sort(const GameObject& object)
    {
        for (const auto& component : object.Components()) {
            const TypeInfo* type = component->Type();
            if (!type || !component->IsAlive())
                continue;
            Component* c = component.get();
            if (type->IsA(TypeOf<Graphic>()))
                hasGraphics = true;
            else if (!rect && type->IsA(TypeOf<RectTransform>()))
                rect = static_cast<const RectTransform*>(c);
            else if (!canvas && type->IsA(TypeOf<Canvas>()))
                canvas = static_cast<const Canvas*>(c);
            else if (!group && type->IsA(TypeOf<CanvasGroup>()))
                group = static_cast<const CanvasGroup*>(c);
            else if (!mask && type->IsA(TypeOf<RectMask>()))
                mask = static_cast<const RectMask*>(c);
        }
    }
};

} // namespace

UISystem& UISystem::Instance()
{
    // Never destroyed: components may unregister from it during static teardown.
    static UISystem* system = new UISystem();
    return *system;
}

UISystem::UISystem() = default;

void UISystem::AddCanvas(Canvas* canvas)
{
    // Removing first keeps a repeated registration from listing the canvas twice, which would draw
    // it twice. The position in the list does not matter, as SortedCanvases orders by its own
    // keys.
    RemoveCanvas(canvas);
    _canvases.emplace_back(canvas);
}

void UISystem::RemoveCanvas(Canvas* canvas)
{
    // Also sweeps out references whose canvas is gone, so the list does not collect dead entries.
    std::erase_if(_canvases, [canvas](const Ref<Canvas>& c) { return !c || c.Get() == canvas; });
}

void UISystem::AddButton(Button* button)
{
    RemoveButton(button);
    _buttons.emplace_back(button);
}

void UISystem::RemoveButton(Button* button)
{
    std::erase_if(_buttons, [button](const Ref<Button>& b) { return !b || b.Get() == button; });
}

std::vector<Canvas*> UISystem::SortedCanvases() const
{
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : _canvases)
        if (Canvas* canvas = ref.Get(); canvas && canvas->IsActiveAndEnabled())
            out.push_back(canvas);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // The creation index settles equal sorting orders, so overlapping canvases keep the same
        // order from frame to frame, however often they were re-registered.
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        return a->CreationIndex() < b->CreationIndex();
    });
    return out;
}

// Depth first, appending an object's own graphics before going into its children, which makes the
// order of `out` the drawing order. `parent` holds the state above this object; `isRoot` marks the
// object carrying the canvas itself.
void UISystem::Visit(const GameObject& object, const Canvas& canvas, Vector2 screenPixels, bool isRoot,
                     const WalkState& parent, std::vector<Element>& out, bool leaving) const
{
    // The walk only goes down from objects it drew, so being active itself is being active in the hierarchy
    // (a leaving object is walked although it is not).
    if (!leaving && !object.ActiveSelf())
        return;
    WalkState here = parent;
    InterfaceParts parts;
    parts.Sort(object);
    if (!isRoot) {
        // A canvas further down is drawn on its own, by its own sorting order.
        if (parts.canvas && parts.canvas->Enabled())
            return;
        // The root skips this because its layout is already the whole canvas area. An object
        // without a RectTransform hands its parent's layout on unchanged.
        if (parts.rect)
            here.layout = parts.rect->LayoutIn(parent.layout);
    }
    // Nested groups multiply: a group of 0.5 inside another of 0.5 draws at 0.25, but at 0.5 when
    // it ignores its parents. Blocking works as a logical and, so once it is off it stays off
    // further down until a group ignores its parents.
    if (const CanvasGroup* group = parts.group; group && group->Enabled()) {
        if (group->ignoreParentGroups) {
            here.alpha = group->alpha;
            here.blocksRaycasts = group->blocksRaycasts;
        } else {
            here.alpha *= group->alpha;
            here.blocksRaycasts = here.blocksRaycasts && group->blocksRaycasts;
        }
    }
    const float canvasScale = canvas.ScaleFactor(screenPixels);
    // FromCorners sorts the mapped corners again, so min <= max holds even if the mapping to the
    // screen flips an axis.
    const UIRect pixelRect = UIRect::FromCorners(canvas.CanvasToScreen(here.layout.rect.min, screenPixels),
                                                 canvas.CanvasToScreen(here.layout.rect.max, screenPixels));
    // Narrowed before the graphics are collected, so a mask also clips graphics on its own object.
    // Nested masks leave only their common area; an empty one has zero size, which EmitElements
    // skips.
    if (parts.mask && parts.mask->Enabled())
        here.clip = here.clip.Intersect(pixelRect);

    for (const auto& component : object.Components()) {
        if (!parts.hasGraphics)
            break;
        const TypeInfo* type = component->Type();
        if (!type || !type->IsA(TypeOf<Graphic>()))
            continue;
        auto* graphic = static_cast<Graphic*>(component.get());
        if (!graphic->IsAlive() || !graphic->Enabled())
            continue;
        Element element;
        element.graphic = graphic;
        element.placement.rect = pixelRect;
        // Combines the scale gathered through the layouts with that of the canvas: 0.5 in a canvas
        // scaled by 2 gives 1 pixel per unit.
        element.placement.pixelScale = here.layout.scale * canvasScale;
        element.placement.canvasScale = canvasScale;
        element.placement.alpha = here.alpha;
        element.placement.clip = here.clip;
        element.blocksRaycasts = here.blocksRaycasts;
        out.push_back(element);
    }
    // `leaving` is not passed on: it excuses only the topmost object from being active, and
    // children that are inactive themselves stay out.
    for (const Transform* child : object.GetTransform().Children())
        Visit(child->GetGameObject(), canvas, screenPixels, false, here, out);
}

void UISystem::CollectCanvas(const Canvas& canvas, Vector2 screenPixels, std::vector<Element>& out) const
{
    WalkState root;
    root.layout = {canvas.CanvasRect(screenPixels), Vector2(1.0f)};
    Visit(canvas.GetGameObject(), canvas, screenPixels, true, root, out);
}

std::vector<UISystem::Element> UISystem::CollectElements(Vector2 screenPixels) const
{
    std::vector<Element> out;
    // World-space canvases are left out here, and since the raycasts work on this list, they can
    // never be hit.
    for (const Canvas* canvas : SortedCanvases())
        if (!canvas->IsWorldSpace())
            CollectCanvas(*canvas, screenPixels, out);
    return out;
}

namespace {

/// Appends the quads of the elements, leaving out those nobody would see.
void EmitElements(const std::vector<UISystem::Element>& elements, std::vector<UIQuad>& quads)
{
    for (const UISystem::Element& element : elements) {
        if (element.placement.clip.Width() <= 0.0f || element.placement.clip.Height() <= 0.0f)
            continue;
        const size_t first = quads.size();
        element.graphic->Emit(element.placement, quads);
        // Looks only at quads appended by this element. The element itself stays in its list, so a
        // fully transparent graphic can still take pointer hits.
        quads.erase(std::remove_if(quads.begin() + static_cast<std::ptrdiff_t>(first), quads.end(),
                                   [](const UIQuad& q) { return q.color.a <= 0.0f; }),
                    quads.end());
    }
}

} // namespace

void UISystem::FadeOut(GameObject& root, float duration, float toScale)
{
    // A repeated call replaces the earlier entry, so the fade starts over. Since this comes before
    // the checks, a call with a duration of zero cancels a running fade.
    std::erase_if(_leaving, [&root](const Leaving& l) { return l.root.Get() == &root; });
    // Written as a negation so that a NaN duration is rejected too. The object must already be
    // inactive when this is called, otherwise nothing is recorded.
    if (!(duration > 0.0f) || root.ActiveSelf())
        return;
    Canvas* canvas = nullptr;
    // Starts at the parent and stops at the nearest canvas above, so an object with no canvas over
    // it does not fade.
    for (Transform* t = root.GetTransform().Parent(); t && !canvas; t = t->Parent())
        canvas = t->GetGameObject().GetComponent<Canvas>();
    if (!canvas || canvas->IsWorldSpace())
        return;
    _leaving.push_back({&root, canvas, Time::RealtimeSinceStartup(), duration, toScale});
}

bool UISystem::IsFadingOut(const GameObject& root) const
{
    const double now = Time::RealtimeSinceStartup();
    // Finished entries can remain listed until the next cleanup, so time and active state are
    // tested here as well.
    for (const Leaving& l : _leaving)
        if (l.root.Get() == &root && !root.ActiveSelf() && now - l.start < l.duration)
            return true;
    return false;
}

void UISystem::EmitLeaving(const Canvas& canvas, Vector2 screenPixels, std::vector<UIQuad>& quads)
{
    const double now = Time::RealtimeSinceStartup();
    for (const Leaving& l : _leaving) {
        const GameObject* root = l.root.Get();
        if (l.canvas.Get() != &canvas || !root || root->ActiveSelf() || now - l.start >= l.duration)
            continue;
        const Transform* parent = root->GetTransform().Parent();
        if (!parent || !parent->GetGameObject().ActiveInHierarchy())
            continue;
        // Where the object's parent lays it out, as the walk from the canvas would.
        WalkState state;
        state.layout = {canvas.CanvasRect(screenPixels), Vector2(1.0f)};
        std::vector<const GameObject*> chain;
        // Collected from the parent upward and then read in reverse, because each layout needs the
        // one above it. The canvas object is left out, as its area is the starting layout.
        for (const Transform* t = parent; t && &t->GetGameObject() != &canvas.GetGameObject(); t = t->Parent())
            chain.push_back(&t->GetGameObject());
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            InterfaceParts parts;
            parts.Sort(**it);
            if (parts.rect)
                state.layout = parts.rect->LayoutIn(state.layout);
            if (parts.group && parts.group->Enabled())
                state.alpha = parts.group->ignoreParentGroups ? parts.group->alpha : state.alpha * parts.group->alpha;
        }
        std::vector<Element> elements;
        // Not treated as a root, so the object's own RectTransform is applied on top of its
        // parent's layout. The elements stay local and never reach a raycast.
        Visit(*root, canvas, screenPixels, false, state, elements, true);
        const size_t first = quads.size();
        EmitElements(elements, quads);
        // Without quads the bounds below would stay infinite and the centre would be NaN.
        if (quads.size() == first)
            continue;
        // Eased out: quick at first, settling as it goes.
        const float u = Math::Clamp01(static_cast<float>((now - l.start) / l.duration));
        // Halfway through, u = 0.5 gives eased = 0.75; with toScale 0.9 that is a scale of 0.925
        // and an alpha of 0.25.
        const float eased = u * (2.0f - u);
        const float scale = 1.0f + (l.toScale - 1.0f) * eased;
        const float alpha = 1.0f - eased;
        Vector2 lo(INFINITY), hi(-INFINITY);
        // The centre comes from the quads really emitted, not from the object's rectangle, so
        // children reaching outside it count too.
        for (size_t i = first; i < quads.size(); ++i) {
            lo = glm::min(lo, quads[i].min);
            hi = glm::max(hi, quads[i].max);
        }
        const Vector2 centre = (lo + hi) * 0.5f;
        auto shrink = [&](Vector2 p) { return centre + (p - centre) * scale; };
        for (size_t i = first; i < quads.size(); ++i) {
            UIQuad& q = quads[i];
            q.min = shrink(q.min);
            q.max = shrink(q.max);
            // A real clip has to shrink with the quads or it would no longer line up with them.
            // The unlimited default is left as it is; x decides for both axes.
            if (q.clipMin.x > -1e8f)
                q.clipMin = shrink(q.clipMin);
            if (q.clipMax.x < 1e8f)
                q.clipMax = shrink(q.clipMax);
            q.cornerRadius *= scale;
            q.color.a *= alpha;
        }
    }
    // Done after the loop, which is still iterating the list, and covers entries of other canvases
    // too. An entry whose parent is merely inactive is kept, undrawn, until its time runs out.
    std::erase_if(_leaving, [now](const Leaving& l) {
        const GameObject* root = l.root.Get();
        return !root || root->ActiveSelf() || !l.canvas.Get() || now - l.start >= l.duration;
    });
}

const UIDrawList& UISystem::BuildDrawList(Vector2 screenPixels)
{
    struct WorldCanvas { // a canvas and its elements (either kind)
        const Canvas* canvas;
        std::vector<Element> elements;
    };
    std::vector<WorldCanvas> screen;
    std::vector<WorldCanvas> world;
    for (const Canvas* canvas : SortedCanvases()) {
        std::vector<WorldCanvas>& kind = canvas->IsWorldSpace() ? world : screen;
        kind.push_back({canvas, {}});
        // The walk happens once, outside the retry loop: an atlas reset spoils emitted quads but
        // not the placements.
        CollectCanvas(*canvas, screenPixels, kind.back().elements);
    }
    // An atlas that had to start over mid-frame invalidates the text quads made before: lay out once more.
    for (int attempt = 0;; ++attempt) {
        // If the count goes from 3 to 4 during the first pass, everything is emitted again; if it
        // then reaches 5, the text is dropped. An unchanged count means the quads agree with the
        // atlas.
        const uint32_t resets = _atlas.ResetCount();
        _drawList.quads.clear();
        for (const WorldCanvas& entry : screen) {
            EmitElements(entry.elements, _drawList.quads);
            // What leaves this canvas goes over the rest of it, as it did while it was shown.
            if (!_leaving.empty())
                EmitLeaving(*entry.canvas, screenPixels, _drawList.quads);
        }
        _worldDrawList.quads.clear();
        _worldCanvases.clear();
        for (const WorldCanvas& entry : world) {
            WorldCanvasDraw draw;
            draw.canvas = entry.canvas;
            draw.planeToWorld = entry.canvas->PlaneToWorldMatrix();
            const UIRect area = entry.canvas->CanvasRect(screenPixels);
            draw.planeRect = UIRect::FromCorners(entry.canvas->CanvasToScreen(area.min, screenPixels),
                                                 entry.canvas->CanvasToScreen(area.max, screenPixels));
            draw.sortingOrder = entry.canvas->sortingOrder;
            // An index rather than a pointer, since the shared vector may reallocate as it grows.
            // If the first canvas emits 10 quads, the second starts at 10.
            draw.firstQuad = _worldDrawList.quads.size();
            EmitElements(entry.elements, _worldDrawList.quads);
            draw.quadCount = _worldDrawList.quads.size() - draw.firstQuad;
            if (draw.quadCount > 0)
                _worldCanvases.push_back(draw);
        }
        if (_atlas.ResetCount() == resets)
            break;
        if (attempt == 1) {
            // Even an empty atlas cannot hold one frame's glyphs: drop the text rather than draw garbage.
            if (!_atlasOverflowReported)
                Log::Error("UISystem: the text of one frame does not fit the glyph atlas (" +
                           std::to_string(_atlas.MaxSize()) + " pixels square); text is not drawn");
            // Limits the error to one report until OnEngineReset clears the flag, instead of one
            // per frame.
            _atlasOverflowReported = true;
            std::erase_if(_drawList.quads, [](const UIQuad& q) { return q.fontAtlas; });
            std::vector<UIQuad> kept;
            // Removing quads shifts the ones after them, so the ranges are rebuilt along with the
            // list. Ranges 0+5 and 5+4, with two text quads in the first, become 0+3 and 3+4.
            for (WorldCanvasDraw& draw : _worldCanvases) {
                const size_t first = kept.size();
                for (size_t i = draw.firstQuad; i < draw.firstQuad + draw.quadCount; ++i)
                    if (!_worldDrawList.quads[i].fontAtlas)
                        kept.push_back(_worldDrawList.quads[i]);
                draw.firstQuad = first;
                draw.quadCount = kept.size() - first;
            }
            _worldDrawList.quads = std::move(kept);
            std::erase_if(_worldCanvases, [](const WorldCanvasDraw& draw) { return draw.quadCount == 0; });
            break;
        }
    }
    const Vector2 atlasSize(static_cast<float>(_atlas.Width()), static_cast<float>(_atlas.Height()));
    for (UIDrawList* list : {&_drawList, &_worldDrawList}) {
        for (UIQuad& quad : list->quads)
            if (quad.fontAtlas) {
                // Text quads carry atlas pixels up to here; 256 in an atlas 1024 wide becomes
                // 0.25. Dividing after the last glyph is added gives all quads the same final
                // size.
                quad.uvMin /= atlasSize;
                quad.uvMax /= atlasSize;
            }
        list->fontAtlas = &_atlas.Pixels();
        list->fontAtlasWidth = _atlas.Width();
        list->fontAtlasHeight = _atlas.Height();
        list->fontAtlasVersion = _atlas.Version();
    }
    return _drawList;
}

Graphic* UISystem::Raycast(const std::vector<Element>& elements, Vector2 screenPoint)
{
    // Backwards through the drawing order, so the topmost graphic is asked first. Graphics that
    // are no raycast target or lie in a non-blocking group let the point through to what is below.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->blocksRaycasts || !it->graphic->raycastTarget)
            continue;
        if (!it->placement.clip.Contains(screenPoint))
            continue;
        if (it->graphic->HitTest(screenPoint, it->placement))
            return it->graphic;
    }
    return nullptr;
}

Button* UISystem::ButtonFor(Graphic* hit)
{
    if (!hit)
        return nullptr;
    Button* button = hit->GetComponentInParent<Button>();
    // A hit on a button that is not interactable ends in nullptr; the press is not handed to
    // anything behind it.
    return button && button->IsInteractable() ? button : nullptr;
}

Graphic* UISystem::RaycastGraphic(Vector2 screenPoint) const
{
    return RaycastGraphic(screenPoint, CurrentScreen());
}

Graphic* UISystem::RaycastGraphic(Vector2 screenPoint, Vector2 screenPixels) const
{
    // Lays the canvases out anew on each call, so the answer follows the current scene and needs
    // no earlier BuildDrawList.
    return Raycast(CollectElements(screenPixels), screenPoint);
}

Button* UISystem::RaycastButton(Vector2 screenPoint) const
{
    return ButtonFor(RaycastGraphic(screenPoint));
}

Button* UISystem::FindShortcutButton(ButtonShortcut shortcut) const
{
    const std::vector<Element> elements = CollectElements(CurrentScreen());
    // Tries each graphic's centre in turn, so a button with several graphics is found if one of
    // them is reachable. Owners are compared, not graphics: a label covering its own button's
    // background does not block it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        Button* button = ButtonFor(it->graphic);
        if (!button || button->keyboardShortcut != shortcut)
            continue;
        // Only a button the player could also tap: not hidden under a panel drawn over it.
        if (ButtonFor(Raycast(elements, it->placement.rect.Center())) == button)
            return button;
    }
    return nullptr;
}

void UISystem::OnStage(FrameStage stage)
{
    if (stage != FrameStage::Input)
        return;
    // Interactable flags change from game code at any time; tints follow once per frame.
    const std::vector<Ref<Button>> buttons = _buttons;
    // Runs over a copy, so a button registering or unregistering during the refresh cannot
    // invalidate the loop.
    for (const Ref<Button>& ref : buttons)
        if (Button* button = ref.Get())
            button->RefreshTint();
}

void UISystem::OnEngineReset()
{
    // Drops what refers to scene objects, including raw canvas pointers in the world list. The
    // glyph atlas is kept.
    _canvases.clear();
    _buttons.clear();
    _leaving.clear();
    _drawList.quads.clear();
    _worldDrawList.quads.clear();
    _worldCanvases.clear();
    _atlasOverflowReported = false;
}

} // namespace Engine
