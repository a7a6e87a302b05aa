#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Bounds.h"
#include "engine/render/GpuResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

/// One vertex as the GPU reads it.
struct MeshVertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector2 uv{0.0f};
    Color color = Color::White();
};

/// The procedural shapes the art is made of.
/// SoftCapsule is the capsule shaded smooth: rounded limbs among the faceted shapes.
enum class MeshShape : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Wedge, Plane, Quad, Gem, SoftCapsule, Count };

/// Triangles with per-vertex position, normal, texture coordinate and colour. Triangles wind clockwise seen
/// from their front (the side their normal points to), as the renderer culls. Procedural shapes are flat
/// shaded by default: every triangle has its own vertices carrying the face normal.
class Mesh : public GpuResource {
public:
    explicit Mesh(std::string name = "Mesh") : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::vector<MeshVertex>& Vertices() const { return _vertices; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    size_t TriangleCount() const { return _indices.size() / 3; }
    const Bounds& LocalBounds() const { return _bounds; }

    /// Replaces the geometry; false (nothing changed) when the index count is not a multiple of three or an
    /// index points past the vertices.
    bool SetData(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
    /// Gives every triangle its own three vertices carrying the face normal (the low-poly look).
    void RecalculateFlatNormals();
    void RecalculateBounds();

    // Unit shapes centred on the origin, sized like the usual primitives. `segments` subdivide along
    // each axis so that long pieces curve smoothly when the world is bent.
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1.0f), const glm::ivec3& segments = glm::ivec3(1));
    /// Radius 0.5.
    static std::shared_ptr<Mesh> Sphere(int longitude = 16, int latitude = 10, bool smooth = false);
    /// Radius 0.5, height 2, along y.
    static std::shared_ptr<Mesh> Capsule(int longitude = 16, int capRings = 4, bool smooth = false);
    /// Radius 0.5, height 2, along y.
    static std::shared_ptr<Mesh> Cylinder(int sides = 16, bool smooth = false);
    /// Base radius 0.5 at y = -0.5, tip at y = +0.5.
    static std::shared_ptr<Mesh> Cone(int sides = 16);
    /// A ramp in a unit box: flat bottom, rising along +z to a vertical back face at z = +0.5.
    static std::shared_ptr<Mesh> Wedge(const glm::ivec3& segments = glm::ivec3(1));
    /// Size x size in the xz plane facing +y, `subdivisions` quads per side.
    static std::shared_ptr<Mesh> Plane(float size = 10.0f, int subdivisionsX = 10, int subdivisionsZ = 10);
    /// 1 x 1 in the xy plane facing -z (toward a camera looking along +z): sprites and billboards.
    static std::shared_ptr<Mesh> Quad();
    /// A cut gemstone of radius 0.5: flat table on top, pointed below.
    static std::shared_ptr<Mesh> Gem(int facets = 8);

    /// The shared mesh of a procedural shape by name ("Box", "Sphere", ...; case-insensitive), created once.
    /// nullptr for names that are not shapes.
    static std::shared_ptr<Mesh> Builtin(std::string_view name);
    static std::shared_ptr<Mesh> Builtin(MeshShape shape);
    /// The shared copy of a shape with extra subdivisions along its local axes (only box, wedge and plane
    /// subdivide; other shapes return their plain mesh).
    static std::shared_ptr<Mesh> BuiltinSubdivided(MeshShape shape, const glm::ivec3& segments);
    static bool ShapeFromName(std::string_view name, MeshShape& out);
    /// The axis-aligned box around `bounds` after a transform.
    static Bounds TransformBounds(const Bounds& bounds, const Matrix4& matrix);
    static const char* ShapeName(MeshShape shape);

private:
    std::string _name;
    std::vector<MeshVertex> _vertices;
    std::vector<uint32_t> _indices;
    Bounds _bounds;
};

/// Shapes by name in content files ("mesh": "Capsule").
template <>
struct EnumNames<MeshShape> {
    static constexpr std::pair<const char*, MeshShape> values[] = {
        {"Box", MeshShape::Box},     {"Sphere", MeshShape::Sphere}, {"Capsule", MeshShape::Capsule},
        {"Cylinder", MeshShape::Cylinder}, {"Cone", MeshShape::Cone}, {"Wedge", MeshShape::Wedge},
        {"Plane", MeshShape::Plane}, {"Quad", MeshShape::Quad},     {"Gem", MeshShape::Gem},
        {"SoftCapsule", MeshShape::SoftCapsule}};
};

} // namespace Engine
