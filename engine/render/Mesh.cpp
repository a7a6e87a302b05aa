/*
 * Builds and edits triangle meshes on the CPU and shares the procedural shapes. The shape
 * functions describe a solid either as flat faces cut into grids or as a profile turned around the
 * y axis. Both routes feed a builder that orients each triangle, drops degenerate ones and hands
 * the arrays to SetData, which checks the indices and updates the bounds. Shapes asked for by name
 * or enum value come from one cache, keyed by shape and clamped segment counts, so equal requests
 * get the same mesh object, and editing it changes it for every holder.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

namespace Engine {

Bounds Mesh::TransformBounds(const Bounds& bounds, const Matrix4& m)
{
    // Arvo's method: the new half sizes are the absolute matrix times the old ones.
    Bounds out;
    // With w = 1 the centre picks up the translation. The extents below use only the upper 3x3
    // part, since moving a box does not resize it. There is no division by w, so the matrix has to
    // be affine.
    out.center = Vector3(m * Vector4(bounds.center, 1.0f));
    out.extents = Vector3(0.0f);
    // glm indexes columns first, so m[col][row] walks along one matrix row. Turned 45 degrees
    // around z, half sizes (1, 1, 1) become about (1.41, 1.41, 1).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.extents[row] += std::abs(m[col][row]) * bounds.extents[col];
    return out;
}

bool Mesh::SetData(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
{
    if (indices.size() % 3 != 0)
        return false;
    for (uint32_t index : indices)
        if (index >= vertices.size())
            return false;
    // Nothing is stored until every index has passed, which is what keeps the old geometry intact
    // on failure. Two empty arrays pass as well and clear the mesh.
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    RecalculateBounds();
    Touch();
    return true;
}

// Unrolls the index list: a quad of 4 vertices and 6 indices becomes 6 vertices with indices 0 to
// 5. Texture coordinates and colours are copied along, and vertices that no triangle uses
// disappear. The normal follows the existing winding, which is not corrected here. Bounds stay as
// they were because no position moves.
void Mesh::RecalculateFlatNormals()
{
    std::vector<MeshVertex> flat;
    flat.reserve(_indices.size());
    std::vector<uint32_t> indices;
    indices.reserve(_indices.size());
    for (size_t t = 0; t + 2 < _indices.size(); t += 3) {
        MeshVertex a = _vertices[_indices[t]];
        MeshVertex b = _vertices[_indices[t + 1]];
        MeshVertex c = _vertices[_indices[t + 2]];
        const Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
        const float length = glm::length(n);
        // A triangle without area has no direction, so it gets an upward normal instead of a
        // division by zero. It is kept, unlike in TriangleBuilder::Add.
        const Vector3 normal = length > 1e-12f ? n / length : Vector3(0, 1, 0);
        a.normal = b.normal = c.normal = normal;
        for (const MeshVertex& v : {a, b, c}) {
            indices.push_back(static_cast<uint32_t>(flat.size()));
            flat.push_back(v);
        }
    }
    _vertices = std::move(flat);
    _indices = std::move(indices);
    Touch();
}

void Mesh::RecalculateBounds()
{
    if (_vertices.empty()) {
        _bounds = {};
        return;
    }
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    Vector3 lo = _vertices.front().position;
    Vector3 hi = lo;
    for (const MeshVertex& v : _vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    _bounds = Bounds::FromMinMax(lo, hi);
}

namespace {

/// Collects triangles, each with its own vertices, turned so that they face away from the solid's inside.
class TriangleBuilder {
public:
    explicit TriangleBuilder(bool flat) : _flat(flat) {}

    /// `outward` is any direction on the front side of the triangle. Degenerate triangles are dropped.
    void Add(MeshVertex a, MeshVertex b, MeshVertex c, const Vector3& outward)
    {
        Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
        const float length = glm::length(n);
        // This has to come before the division below. Shapes rely on it: where a profile touches
        // the axis or repeats a point, quads collapse and their empty triangles vanish here.
        if (length < 1e-9f)
            return;
        n /= length;
        // Only the sign matters, so `outward` needs no unit length. Swapping two corners reverses
        // the winding, and n is negated to match. Callers can therefore list corners in either
        // direction.
        if (glm::dot(n, outward) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        // When not flat, the vertices keep the normals the caller gave them, and the swap above
        // does not alter those.
        if (_flat)
            a.normal = b.normal = c.normal = n;
        for (const MeshVertex& v : {a, b, c}) {
            _indices.push_back(static_cast<uint32_t>(_vertices.size()));
            _vertices.push_back(v);
        }
    }

    /// A quad a-b-c-d (in order around its edge) as two triangles.
    void AddQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d,
                 const Vector3& outward)
    {
        // Each triangle is oriented and tested by itself, so a quad with two equal corners still
        // yields the one triangle that has area.
        Add(a, b, c, outward);
        Add(a, c, d, outward);
    }

    // Moves the arrays out, so a builder serves for one mesh. The result of SetData can be ignored
    // because Add appends indices in threes, each pointing at a vertex it has just stored.
    std::shared_ptr<Mesh> Build(const std::string& name)
    {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetData(std::move(_vertices), std::move(_indices));
        return mesh;
    }

private:
    // True: Add overwrites the corner normals with the face normal.
    bool _flat;
    std::vector<MeshVertex> _vertices;
    std::vector<uint32_t> _indices;
};

// The default normal is a placeholder for flat builders, which replace it.
MeshVertex V(const Vector3& p, const Vector2& uv, const Vector3& n = Vector3(0, 1, 0)) { return {p, n, uv, Color::White()}; }

/// A face of a box-like shape: origin corner plus two edges, split into a grid.
void FaceGrid(TriangleBuilder& builder, const Vector3& origin, const Vector3& edgeU, const Vector3& edgeV, int segU,
              int segV, const Vector3& outward)
{
    for (int i = 0; i < segU; ++i)
        for (int j = 0; j < segV; ++j) {
            // Texture coordinates run 0 to 1 over the whole face, not per cell: with segU = 4,
            // cell i = 1 covers u from 0.25 to 0.5. A cell's end uses the same formula as its
            // neighbour's start, so no cracks open between them.
            const float u0 = static_cast<float>(i) / segU, u1 = static_cast<float>(i + 1) / segU;
            const float v0 = static_cast<float>(j) / segV, v1 = static_cast<float>(j + 1) / segV;
            builder.AddQuad(V(origin + edgeU * u0 + edgeV * v0, {u0, v0}, outward),
                            V(origin + edgeU * u1 + edgeV * v0, {u1, v0}, outward),
                            V(origin + edgeU * u1 + edgeV * v1, {u1, v1}, outward),
                            V(origin + edgeU * u0 + edgeV * v1, {u0, v1}, outward), outward);
        }
}

// One ring of a revolved shape; radius 0 shrinks it to a point on the axis.
struct ProfilePoint {
    float radius;
    float y;
};

/// Turns a profile (top to bottom) around the y axis. `normalOf` gives smooth normals when not flat.
template <class NormalOf>
std::shared_ptr<Mesh> Revolve(const std::string& name, const std::vector<ProfilePoint>& profile, int sides, bool flat,
                              NormalOf normalOf)
{
    // The profile needs at least two points: front() is read unchecked and the v coordinate
    // divides by size - 1.
    TriangleBuilder builder(flat);
    sides = std::max(sides, 3);
    float top = profile.front().y, bottom = profile.front().y;
    for (const ProfilePoint& p : profile) {
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    // Reference point for orienting the faces: the direction from here to a quad's centre counts
    // as outward. That holds for convex solids; a profile with a deep notch could get faces turned
    // inward.
    const Vector3 inside(0.0f, (top + bottom) * 0.5f, 0.0f);
    auto at = [&](size_t k, int side) {
        // `side` goes up to and including `sides`, so the last strip ends at u = 1 instead of
        // running back to 0. The v coordinate follows the profile index, not the height: the three
        // points of the cone get 1, 0.5 and 0.
        const float phi = 2.0f * Math::PI * static_cast<float>(side) / static_cast<float>(sides);
        const Vector3 p(profile[k].radius * std::cos(phi), profile[k].y, profile[k].radius * std::sin(phi));
        const Vector2 uv(static_cast<float>(side) / sides,
                         1.0f - static_cast<float>(k) / static_cast<float>(profile.size() - 1));
        return V(p, uv, normalOf(p));
    };
    for (size_t k = 0; k + 1 < profile.size(); ++k)
        for (int s = 0; s < sides; ++s) {
            const MeshVertex a = at(k, s), b = at(k, s + 1), c = at(k + 1, s + 1), d = at(k + 1, s);
            const Vector3 centre = (a.position + b.position + c.position + d.position) * 0.25f;
            builder.AddQuad(a, b, c, d, centre - inside);
        }
    return builder.Build(name);
}

// Points on a circle of radius 0.5, with the angle measured from +y: 0 gives the top (0, centreY +
// 0.5) and half pi the widest point (0.5, centreY). Yields steps + 1 points; steps must be at
// least 1, as it is a divisor.
std::vector<ProfilePoint> Arc(float centreY, float fromAngle, float toAngle, int steps)
{
    std::vector<ProfilePoint> points;
    for (int i = 0; i <= steps; ++i) {
        const float theta = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
        points.push_back({0.5f * std::sin(theta), centreY + 0.5f * std::cos(theta)});
    }
    return points;
}

// The upper limit bounds the cost: a box at 64 segments per axis already has 6 * 64 * 64 * 2 =
// 49152 triangles.
glm::ivec3 ClampSegments(const glm::ivec3& s) { return glm::clamp(s, glm::ivec3(1), glm::ivec3(64)); }

} // namespace

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size, const glm::ivec3& segmentsIn)
{
    const glm::ivec3 s = ClampSegments(segmentsIn);
    TriangleBuilder builder(true);
    const Vector3 h = size * 0.5f;
    const Vector3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    // Each face takes the segment counts of the two axes its edges run along, so neighbouring
    // faces are cut at the same places on their common edge.
    FaceGrid(builder, Vector3(h.x, -h.y, -h.z), z, y, s.z, s.y, {1, 0, 0});
    FaceGrid(builder, Vector3(-h.x, -h.y, h.z), -z, y, s.z, s.y, {-1, 0, 0});
    FaceGrid(builder, Vector3(-h.x, h.y, -h.z), x, z, s.x, s.z, {0, 1, 0});
    FaceGrid(builder, Vector3(-h.x, -h.y, h.z), x, -z, s.x, s.z, {0, -1, 0});
    FaceGrid(builder, Vector3(h.x, -h.y, h.z), -x, y, s.x, s.y, {0, 0, 1});
    FaceGrid(builder, Vector3(-h.x, -h.y, -h.z), x, y, s.x, s.y, {0, 0, -1});
    return builder.Build("Box");
}

std::shared_ptr<Mesh> Mesh::Sphere(int longitude, int latitude, bool smooth)
{
    // Two steps are the least that give a ring between the poles. The default of 10 puts rings 18
    // degrees apart.
    const std::vector<ProfilePoint> profile = Arc(0.0f, 0.0f, Math::PI, std::max(latitude, 2));
    return Revolve("Sphere", profile, longitude, !smooth, [](const Vector3& p) { return glm::normalize(p); });
}

std::shared_ptr<Mesh> Mesh::Capsule(int longitude, int capRings, bool smooth)
{
    capRings = std::max(capRings, 1);
    std::vector<ProfilePoint> profile = Arc(0.5f, 0.0f, Math::PI * 0.5f, capRings);
    const std::vector<ProfilePoint> lower = Arc(-0.5f, Math::PI * 0.5f, Math::PI, capRings);
    // The upper arc ends at y = 0.5 and the lower one starts at y = -0.5, both at radius 0.5, so
    // the strip joining them forms the straight wall.
    profile.insert(profile.end(), lower.begin(), lower.end());
    return Revolve("Capsule", profile, longitude, !smooth, [](const Vector3& p) {
        // Measures from the nearest point of the inner segment between y = -0.5 and 0.5: wall
        // points get a horizontal normal, cap points one away from their cap's centre.
        return glm::normalize(p - Vector3(0.0f, std::clamp(p.y, -0.5f, 0.5f), 0.0f));
    });
}

std::shared_ptr<Mesh> Mesh::Cylinder(int sides, bool smooth)
{
    // The rim appears twice so that smooth sides and flat caps do not share normals.
    const std::vector<ProfilePoint> profile = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, -1.0f},
                                               {0.5f, -1.0f}, {0.0f, -1.0f}};
    return Revolve("Cylinder", profile, sides, !smooth, [](const Vector3& p) {
        // Catches the cap centres, where x = z = 0 would make the normalize below divide by zero.
        // The quads between the two equal rim points have no area and are dropped by the builder.
        if (std::abs(std::abs(p.y) - 1.0f) < 1e-6f && glm::length(Vector2(p.x, p.z)) < 0.4999f)
            return Vector3(0.0f, p.y > 0 ? 1.0f : -1.0f, 0.0f);
        return glm::normalize(Vector3(p.x, 0.0f, p.z));
    });
}

std::shared_ptr<Mesh> Mesh::Cone(int sides)
{
    // Tip, rim, centre of the base. The normal function is a dummy, since the flat builder
    // overwrites its result.
    const std::vector<ProfilePoint> profile = {{0.0f, 0.5f}, {0.5f, -0.5f}, {0.0f, -0.5f}};
    return Revolve("Cone", profile, sides, true, [](const Vector3&) { return Vector3(0, 1, 0); });
}

std::shared_ptr<Mesh> Mesh::Gem(int facets)
{
    // Centre and edge of the table, the widest ring at y = 0.05, then the lower point.
    const std::vector<ProfilePoint> profile = {{0.0f, 0.3f}, {0.3f, 0.3f}, {0.5f, 0.05f}, {0.0f, -0.5f}};
    auto mesh = Revolve("Gem", profile, std::max(facets, 3), true, [](const Vector3&) { return Vector3(0, 1, 0); });
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Wedge(const glm::ivec3& segmentsIn)
{
    const glm::ivec3 s = ClampSegments(segmentsIn);
    TriangleBuilder builder(true);
    FaceGrid(builder, Vector3(-0.5f, -0.5f, 0.5f), Vector3(1, 0, 0), Vector3(0, 0, -1), s.x, s.z, {0, -1, 0});
    FaceGrid(builder, Vector3(0.5f, -0.5f, 0.5f), Vector3(-1, 0, 0), Vector3(0, 1, 0), s.x, s.y, {0, 0, 1});
    // The slope is the plane y = z. Its second edge advances along y and z together and is cut by
    // s.z, so its rows meet the side strips below.
    FaceGrid(builder, Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 0, 0), Vector3(0, 1, 1), s.x, s.z, {0, 1, -1});
    // Sides: right triangles cut in strips along z, so that they bend with the slope.
    for (const float x : {-0.5f, 0.5f})
        for (int k = 0; k < s.z; ++k) {
            // The top of a strip lies at y = z. In the first one z0 is -0.5, so a and d coincide
            // and only the first triangle remains. With s.z = 1 that is the whole side.
            const float z0 = -0.5f + static_cast<float>(k) / s.z, z1 = -0.5f + static_cast<float>(k + 1) / s.z;
            const Vector3 outward(x, 0, 0);
            const MeshVertex a = V({x, -0.5f, z0}, {z0 + 0.5f, 0.0f}), b = V({x, -0.5f, z1}, {z1 + 0.5f, 0.0f}),
                             c = V({x, z1, z1}, {z1 + 0.5f, z1 + 0.5f}), d = V({x, z0, z0}, {z0 + 0.5f, z0 + 0.5f});
            builder.Add(a, b, c, outward);
            builder.Add(a, c, d, outward);
        }
    return builder.Build("Wedge");
}

std::shared_ptr<Mesh> Mesh::Plane(float size, int subdivisionsX, int subdivisionsZ)
{
    TriangleBuilder builder(true);
    const float h = size * 0.5f;
    // The limit of 640 leaves room for the largest request from MakeShape, 10 quads times 64
    // segments.
    FaceGrid(builder, Vector3(-h, 0, -h), Vector3(size, 0, 0), Vector3(0, 0, size), std::clamp(subdivisionsX, 1, 640),
             std::clamp(subdivisionsZ, 1, 640), {0, 1, 0});
    return builder.Build("Plane");
}

std::shared_ptr<Mesh> Mesh::Quad()
{
    TriangleBuilder builder(true);
    FaceGrid(builder, Vector3(-0.5f, -0.5f, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 1, 1, {0, 0, -1});
    return builder.Build("Quad");
}

namespace {
// Indexed by the enum value, so the order must match MeshShape. The assertion below compares only
// the number of entries. A new shape also needs a case in MakeShape and an entry in EnumNames.
constexpr const char* SHAPE_NAMES[] = {"Box",   "Sphere", "Capsule", "Cylinder", "Cone",
                                       "Wedge", "Plane",  "Quad",    "Gem",      "SoftCapsule"};
static_assert(std::size(SHAPE_NAMES) == static_cast<size_t>(MeshShape::Count));

std::shared_ptr<Mesh> MakeShape(MeshShape shape, const glm::ivec3& s)
{
    switch (shape) {
    case MeshShape::Box: return Mesh::Box(Vector3(1.0f), s);
    case MeshShape::Sphere: return Mesh::Sphere();
    case MeshShape::Capsule: return Mesh::Capsule();
    case MeshShape::Cylinder: return Mesh::Cylinder();
    case MeshShape::Cone: return Mesh::Cone();
    case MeshShape::Wedge: return Mesh::Wedge(s);
    case MeshShape::Plane: return Mesh::Plane(10.0f, 10 * s.x, 10 * s.z);
    case MeshShape::Quad: return Mesh::Quad();
    case MeshShape::Gem: return Mesh::Gem();
    case MeshShape::SoftCapsule: {
        std::shared_ptr<Mesh> mesh = Mesh::Capsule(20, 6, true);
        // Revolve has named it "Capsule"; the new name tells the two apart.
        mesh->SetName("SoftCapsule");
        return mesh;
    }
    case MeshShape::Count: break;
    }
    return nullptr;
}
} // namespace

bool Mesh::ShapeFromName(std::string_view name, MeshShape& out)
{
    for (size_t i = 0; i < std::size(SHAPE_NAMES); ++i) {
        const std::string_view candidate = SHAPE_NAMES[i];
        // The sizes are compared first because std::equal reads as many characters from `name` as
        // the candidate has. On failure `out` is left untouched.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values, which a plain char can hold,
                // hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            out = static_cast<MeshShape>(i);
            return true;
        }
    }
    return false;
}

const char* Mesh::ShapeName(MeshShape shape)
{
    const auto i = static_cast<size_t>(shape);
    return i < std::size(SHAPE_NAMES) ? SHAPE_NAMES[i] : "?";
}

std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name)
{
    MeshShape shape;
    return ShapeFromName(name, shape) ? Builtin(shape) : nullptr;
}

std::shared_ptr<Mesh> Mesh::Builtin(MeshShape shape) { return BuiltinSubdivided(shape, glm::ivec3(1)); }

std::shared_ptr<Mesh> Mesh::BuiltinSubdivided(MeshShape shape, const glm::ivec3& segments)
{
    const bool subdivides = shape == MeshShape::Box || shape == MeshShape::Wedge || shape == MeshShape::Plane;
    // Shapes that ignore segments get the key (1, 1, 1), so every request for a sphere finds the
    // same entry. Clamping before the lookup does likewise for counts of 64 and 100.
    const glm::ivec3 s = subdivides ? ClampSegments(segments) : glm::ivec3(1);
    static std::map<std::tuple<int, int, int, int>, std::shared_ptr<Mesh>> cache;
    auto& slot = cache[{static_cast<int>(shape), s.x, s.y, s.z}];
    // The lookup above inserts an empty entry when the key is new. A value that is no shape leaves
    // it null, and nullptr is returned.
    if (!slot) {
        slot = MakeShape(shape, s);
        // Subdivided copies carry their counts in the name, such as "Box#4x1x2"; plain ones keep
        // the shape's name.
        if (slot && s != glm::ivec3(1))
            slot->SetName(std::string(ShapeName(shape)) + "#" + std::to_string(s.x) + "x" + std::to_string(s.y) + "x" +
                          std::to_string(s.z));
    }
    return slot;
}

} // namespace Engine
