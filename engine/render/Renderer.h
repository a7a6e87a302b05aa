#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Bounds.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Material;
class Mesh;

/// Base of everything drawn in the world with meshes and materials. Disabling the component (or deactivating
/// its object) hides it. Materials are shared assets; Material() / Materials() give the renderer its own
/// copies, made on first use, which the renderer then draws with (and which SharedMaterial() then returns,
/// since they are what it uses); the assets themselves are never changed through them.
class Renderer : public Behaviour {
    QV_COMPONENT(Renderer, Behaviour)
public:
    ~Renderer() override;

    /// The renderer's own copy of its first material, made on first use.
    Engine::Material* Material();
    /// Own copies of all its materials, made on first use, in order.
    std::vector<Engine::Material*> Materials();
    /// The first material in use (shared asset or own copy), or nullptr.
    const std::shared_ptr<Engine::Material>& SharedMaterial() const;
    const std::vector<std::shared_ptr<Engine::Material>>& SharedMaterials() const { return _materials; }
    /// Uses a shared material in the first slot (dropping an own copy there).
    void SetSharedMaterial(std::shared_ptr<Engine::Material> material);
    void SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> materials);
    size_t MaterialCount() const { return _materials.size(); }

    /// Enabled and on an active object.
    bool IsVisible() const { return IsActiveAndEnabled(); }

    /// The mesh drawn this frame (the renderer may pick a more finely cut copy for long pieces), or nullptr.
    virtual const Mesh* DrawMesh() = 0;
    /// Matrix from the mesh's space to the world.
    virtual Matrix4 DrawMatrix() const;
    /// Per-renderer tint multiplied into the material colour (sprites use it for their colour).
    virtual Color DrawTint() const { return Color::White(); }
    /// World box around what is drawn, kept until the transform (or a parent), the mesh or the drawn shape change.
    Bounds WorldBounds();
    /// Whether the render system may file this renderer among the still things it does not visit each frame:
    /// then its bounds must follow only its transform, its mesh's identity and BoundsChanged().
    virtual bool CanBeFiled() const { return false; }

    /// A soft round shadow on the ground beneath (characters, pickups).
    bool castBlobShadow = false;
    /// Diameter of that shadow in world units; 0 takes the width of the bounds.
    float blobShadowSize = 0.0f;
    /// Order among transparent things of the same queue: higher draws later (on top).
    int sortingOrder = 0;

    static void Describe(TypeDescription<Renderer>& d);

    /// Index in the render system's list while registered, for O(1) removal.
    size_t registryIndex = SIZE_MAX;
    /// The render system's culling bookkeeping: where it is filed (or its place among the moving ones), the
    /// transform version it last saw and for how many looks it has stood still.
    struct CullEntry {
        static constexpr int32_t MOVING = INT32_MIN;
        static constexpr int32_t LARGE = INT32_MAX;
        int32_t bin = MOVING;
        uint32_t slot = UINT32_MAX;
        uint32_t version = 0;
        uint32_t still = 0;
    };
    CullEntry cull;

protected:
    Renderer() = default;
    void OnEnable() override;
    void OnDisable() override;
    /// Box of the drawn mesh in its own space.
    virtual Bounds LocalBounds();
    /// What besides the transform and the mesh shapes DrawMatrix() (a sprite's size and flips); a change of it
    /// makes WorldBounds() measure again.
    virtual Vector4 DrawShapeKey() const { return Vector4(0.0f); }
    /// Tells the render system the drawn shape changed in a way the transform does not show (another mesh).
    void BoundsChanged();

    std::vector<std::shared_ptr<Engine::Material>> _materials;
    std::vector<bool> _ownsMaterial;

private:
    void MakeOwn(size_t slot);

    Bounds _worldBounds;
    uint64_t _boundsMesh = 0; // uid of the mesh measured, 0: not measured
    uint32_t _boundsMeshVersion = 0;
    uint32_t _boundsVersion = 0;
    Vector4 _boundsShape{0.0f};
};

} // namespace Engine
