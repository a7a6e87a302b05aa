#pragma once

#include "engine/assets/AssetRef.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// Draws a mesh with its materials: a procedural shape by name ("Box", "Sphere", "Capsule", "Cylinder",
/// "Cone", "Wedge", "Plane", "Quad", "Gem", "SoftCapsule") or a mesh of its own. Each further material draws the mesh again
/// on top. Long shapes are drawn from a more finely cut copy so that they curve smoothly when the world bends.
class MeshRenderer : public Renderer {
    QV_COMPONENT(MeshRenderer, Renderer)
public:
    /// A procedural shape by name; false (and an error line) for an unknown name.
    bool SetMeshName(const std::string& name);
    void SetShape(MeshShape shape);
    /// A mesh of its own (not subdivided further).
    void SetMesh(std::shared_ptr<Engine::Mesh> mesh);
    const std::shared_ptr<Engine::Mesh>& GetMesh() const { return _mesh; }
    bool HasShape() const { return _hasShape; }
    MeshShape Shape() const { return _shape; }

    /// Content fields: a material resource for the first slot, or a list of them.
    void SetMaterialAsset(AssetRef<Engine::Material> material);
    void SetMaterialAssets(std::vector<AssetRef<Engine::Material>> materials);

    const Engine::Mesh* DrawMesh() override;
    /// Built-in shapes never change, so their bounds follow the transform alone; a mesh of its own may be edited.
    bool CanBeFiled() const override { return _hasShape; }

    static void Describe(TypeDescription<MeshRenderer>& d);

    /// Length of world space one subdivision of a long shape may span.
    static constexpr float SEGMENT_LENGTH = 2.0f;

private:
    std::shared_ptr<Engine::Mesh> _mesh = Engine::Mesh::Builtin(MeshShape::Box);
    MeshShape _shape = MeshShape::Box;
    bool _hasShape = true;
    const Engine::Mesh* _drawMesh = nullptr;
    uint32_t _drawMeshVersion = UINT32_MAX;
};

} // namespace Engine
