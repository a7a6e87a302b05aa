/*
 * Keeps a renderer listed with the render system while it is enabled, and manages the materials
 * and world box it is drawn with. Shared materials are copied per slot on the first request for an
 * own one, with a flag per slot recording which are copies. The world box is cached against the
 * transform, mesh and shape it was measured from.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

QV_REGISTER_COMPONENT(Renderer)

void Renderer::Describe(TypeDescription<Renderer>& d)
{
    d.Field("castBlobShadow", &Renderer::castBlobShadow)
        .Field("blobShadowSize", &Renderer::blobShadowSize)
        .Field("sortingOrder", &Renderer::sortingOrder);
}

// The render system holds plain pointers, so the renderer must leave its list before the memory
// goes.
Renderer::~Renderer() { RenderSystem::Instance().Unregister(*this); }

void Renderer::OnEnable() { RenderSystem::Instance().Register(*this); }

void Renderer::OnDisable() { RenderSystem::Instance().Unregister(*this); }

void Renderer::MakeOwn(size_t slot)
{
    // Material() and SetSharedMaterial() can add a slot without adding a flag, so missing flags
    // are filled in here as not owned.
    if (_ownsMaterial.size() < _materials.size())
        _ownsMaterial.resize(_materials.size(), false);
    if (_ownsMaterial[slot])
        return;
    // An empty slot gets a default material, so callers never receive null.
    auto copy = std::make_shared<Engine::Material>(_materials[slot] ? *_materials[slot] : Engine::Material());
    copy->SetName(copy->Name() + " (Instance)");
    _materials[slot] = std::move(copy);
    _ownsMaterial[slot] = true;
}

Engine::Material* Renderer::Material()
{
    if (_materials.empty())
        _materials.push_back(nullptr);
    MakeOwn(0);
    return _materials[0].get();
}

std::vector<Engine::Material*> Renderer::Materials()
{
    std::vector<Engine::Material*> out;
    for (size_t i = 0; i < _materials.size(); ++i) {
        MakeOwn(i);
        out.push_back(_materials[i].get());
    }
    return out;
}

const std::shared_ptr<Engine::Material>& Renderer::SharedMaterial() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::shared_ptr<Engine::Material> none;
    return _materials.empty() ? none : _materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Engine::Material> material)
{
    if (_materials.empty())
        _materials.push_back(nullptr);
    _materials[0] = std::move(material);
    // With no flags yet, the slot already counts as shared.
    if (!_ownsMaterial.empty())
        _ownsMaterial[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> materials)
{
    _materials = std::move(materials);
    _ownsMaterial.assign(_materials.size(), false);
}

Matrix4 Renderer::DrawMatrix() const { return GetTransform().LocalToWorldMatrix(); }

Bounds Renderer::LocalBounds()
{
    const Mesh* mesh = DrawMesh();
    return mesh ? mesh->LocalBounds() : Bounds();
}

Bounds Renderer::WorldBounds()
{
    const Mesh* mesh = DrawMesh();
    const uint64_t meshUid = mesh ? mesh->Uid() : 0;
    const uint32_t meshVersion = mesh ? mesh->Version() : 0;
    const uint32_t version = GetTransform().WorldVersion();
    const Vector4 shape = DrawShapeKey();
    // Without a mesh the stored uid is 0, so the box is measured again on every call.
    if (_boundsMesh != 0 && meshUid == _boundsMesh && meshVersion == _boundsMeshVersion && version == _boundsVersion &&
        shape == _boundsShape)
        return _worldBounds;
    _worldBounds = Mesh::TransformBounds(mesh ? mesh->LocalBounds() : LocalBounds(), DrawMatrix());
    _boundsMesh = meshUid;
    _boundsMeshVersion = meshVersion;
    _boundsVersion = version;
    _boundsShape = shape;
    return _worldBounds;
}

void Renderer::BoundsChanged()
{
    // Zero matches no cached mesh, which forces the next WorldBounds() to measure.
    _boundsMesh = 0;
    RenderSystem::Instance().Unfile(*this);
}

} // namespace Engine
