/*
 * Turns a chosen shape or a custom mesh into the geometry and materials a renderer draws. Setting
 * a shape or mesh resets the version of the cached draw mesh, and DrawMesh then picks a finer copy
 * the next time it is asked. That copy is tied to the transform's world version, so it is picked
 * again only when that version changes.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/scene/Transform.h"
#include "engine/render/Material.h"

#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::Describe(TypeDescription<MeshRenderer>& d)
{
    d.Property("mesh", &MeshRenderer::SetShape)
        .Property("material", &MeshRenderer::SetMaterialAsset)
        .Property("materials", &MeshRenderer::SetMaterialAssets);
}

bool MeshRenderer::SetMeshName(const std::string& name)
{
    MeshShape shape;
    if (!Engine::Mesh::ShapeFromName(name, shape)) {
        Log::Error("MeshRenderer: unknown mesh \"" + name +
                   "\" (expected Box, Sphere, Capsule, Cylinder, Cone, Wedge, Plane, Quad or Gem)");
        return false;
    }
    SetShape(shape);
    return true;
}

void MeshRenderer::SetShape(MeshShape shape)
{
    _shape = shape;
    _hasShape = true;
    _mesh = Engine::Mesh::Builtin(shape);
    // No cached version matches any more, so DrawMesh picks a copy of the new shape even if the
    // object stands still.
    _drawMeshVersion = UINT32_MAX;
    BoundsChanged();
}

void MeshRenderer::SetMesh(std::shared_ptr<Engine::Mesh> mesh)
{
    _mesh = std::move(mesh);
    _hasShape = false;
    _drawMeshVersion = UINT32_MAX;
    BoundsChanged();
}

void MeshRenderer::SetMaterialAsset(AssetRef<Engine::Material> material) { SetSharedMaterial(material.Shared()); }

void MeshRenderer::SetMaterialAssets(std::vector<AssetRef<Engine::Material>> materials)
{
    std::vector<std::shared_ptr<Engine::Material>> shared;
    for (const auto& m : materials)
        shared.push_back(m.Shared());
    SetSharedMaterials(std::move(shared));
}

namespace {
// Powers of two keep the number of distinct copies (and so of batches) small.
int SegmentsFor(float worldLength)
{
    // A side 9 units long at 2 units a segment wants ceil(4.5) = 5 pieces and gets 8; the doubling
    // stops at 64, however long the side is.
    const int wanted = static_cast<int>(std::ceil(worldLength / MeshRenderer::SEGMENT_LENGTH));
    int segments = 1;
    while (segments < wanted && segments < 64)
        segments *= 2;
    return segments;
}
} // namespace

const Engine::Mesh* MeshRenderer::DrawMesh()
{
    if (!_mesh)
        return nullptr;
    if (!_hasShape || (_shape != MeshShape::Box && _shape != MeshShape::Wedge && _shape != MeshShape::Plane))
        return _mesh.get();
    const uint32_t version = GetTransform().WorldVersion();
    if (version != _drawMeshVersion) {
        // The bend only depends on world z, so only the z span of each local axis needs cutting.
        const Matrix4& m = GetTransform().LocalToWorldMatrix();
        const Vector3 size = _mesh->LocalBounds().extents * 2.0f;
        const float perCut = _shape == MeshShape::Plane ? 10.0f : 1.0f; // a plane is already cut ten times a side
        // The third component of a matrix column tells how far that local axis runs along world z.
        // An axis square to z gives 0 and stays in one piece.
        const glm::ivec3 segments(SegmentsFor(std::abs(m[0][2]) * size.x / perCut),
                                  SegmentsFor(std::abs(m[1][2]) * size.y),
                                  SegmentsFor(std::abs(m[2][2]) * size.z / perCut));
        _drawMesh = Engine::Mesh::BuiltinSubdivided(_shape, segments).get();
        _drawMeshVersion = version;
    }
    return _drawMesh;
}

} // namespace Engine
