/*
 * Checks the geometry of the built-in meshes by measuring it instead of comparing stored vertices.
 * Two helpers integrate over the triangles to get a volume and a centre of mass, and a table of
 * expected bounds and volumes drives one parameterised test across the listed shapes. That test
 * ties winding, normals, bounds and volume together, so a flipped triangle shows up in more than
 * one check. The remaining tests cover smooth normals, subdivision, sharing of built-in meshes by
 * pointer, rejection of bad index data and the transforming of bounds.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

/// Signed volume by the divergence theorem: positive only for a closed surface wound outward.
float SignedVolume(const Mesh& mesh)
{
    float volume = 0.0f;
    const auto& v = mesh.Vertices();
    const auto& i = mesh.Indices();
    // Each triangle and the origin span a tetrahedron of signed volume a . (b x c) / 6; parts
    // outside the solid cancel out. The bound t + 2 < size skips an incomplete last triangle
    // instead of reading past the end.
    for (size_t t = 0; t + 2 < i.size(); t += 3)
        volume += glm::dot(v[i[t]].position, glm::cross(v[i[t + 1]].position, v[i[t + 2]].position)) / 6.0f;
    return volume;
}

/// Centre of mass of a closed mesh (tetrahedra from the origin, weighted by their signed volumes); always
/// inside a convex solid, unlike the centre of its bounds (which lies on a wedge's slope).
Vector3 Centroid(const Mesh& mesh)
{
    Vector3 sum(0.0f);
    float volume = 0.0f;
    const auto& v = mesh.Vertices();
    const auto& i = mesh.Indices();
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        const Vector3 a = v[i[t]].position, b = v[i[t + 1]].position, c = v[i[t + 2]].position;
        const float tetra = glm::dot(a, glm::cross(b, c)) / 6.0f;
        // The fourth corner is the origin, so the tetrahedron's centre is (a + b + c + 0) / 4,
        // weighted here by its signed volume.
        sum += tetra * (a + b + c) / 4.0f;
        volume += tetra;
    }
    // The plane and the quad lie in planes through the origin, so their volume sums to zero and
    // the division would fail; the centre of the bounds stands in.
    return volume != 0.0f ? sum / volume : mesh.LocalBounds().center;
}

// Expected measurements of one shape. A volume of 0 skips the comparison with a number but not the
// sign check, which is how the gem is still tested for closure. The capsule's figure is a cylinder
// of height 1 plus one sphere: 0.7654 + 0.48 = 1.2454.
struct ShapeCase {
    MeshShape shape;
    Vector3 min;
    Vector3 max;
    float volume; // 0 for open shapes
    float volumeTolerance;
};

// Polygon areas: a 16-sided circle of radius 0.5 covers 8 x 0.25 x sin(22.5 deg) = 0.7654.
const ShapeCase SHAPES[] = {
    {MeshShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f, 1e-4f},
    {MeshShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.48f, 0.04f},
    {MeshShape::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, 0.7654f + 0.48f, 0.06f},
    {MeshShape::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, 2.0f * 0.7654f, 1e-3f},
    {MeshShape::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.7654f / 3.0f, 1e-3f},
    {MeshShape::Wedge, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.5f, 1e-4f},
    {MeshShape::Gem, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.3f, 0.5f}, 0.0f, 0.0f},
    {MeshShape::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, 0.0f, 0.0f},
    {MeshShape::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, 0.0f, 0.0f},
};

class MeshShapes : public testing::TestWithParam<ShapeCase> {};

} // namespace

TEST_P(MeshShapes, FlatShadedWithUnitOutwardNormalsMatchingTheWinding)
{
    const ShapeCase& c = GetParam();
    const std::shared_ptr<Mesh> mesh = Mesh::Builtin(c.shape);
    ASSERT_NE(mesh, nullptr);
    const auto& v = mesh->Vertices();
    const auto& idx = mesh->Indices();
    // An empty mesh must stop here, since v.front() is read further down.
    ASSERT_GT(idx.size(), 0u);
    const Vector3 centre = Centroid(*mesh);
    EXPECT_EQ(idx.size() % 3, 0u);
    // Flat shading: every triangle has vertices of its own.
    EXPECT_EQ(v.size(), idx.size());

    const bool open = c.shape == MeshShape::Plane || c.shape == MeshShape::Quad;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const MeshVertex& a = v[idx[t]];
        const MeshVertex& b = v[idx[t + 1]];
        const MeshVertex& d = v[idx[t + 2]];
        // A triangle without area has a zero cross product, which normalises to NaN; the
        // comparison below then fails, so degenerate triangles are caught too.
        const Vector3 face = glm::normalize(glm::cross(b.position - a.position, d.position - a.position));
        for (const MeshVertex* p : {&a, &b, &d}) {
            EXPECT_NEAR(glm::length(p->normal), 1.0f, 1e-4f) << Mesh::ShapeName(c.shape) << " triangle " << t / 3;
            // A dot product above 0.999 allows about 2.5 degrees between the stored normal and the
            // one the winding gives.
            EXPECT_GT(glm::dot(p->normal, face), 0.999f) << "normal and winding disagree, triangle " << t / 3;
        }
        if (!open) {
            const Vector3 middle = (a.position + b.position + d.position) / 3.0f;
            // Seen from a point inside a convex solid, each face's middle lies on the side its
            // outward normal points to. Open shapes have no inside and are left out.
            EXPECT_GT(glm::dot(face, middle - centre), 0.0f) << Mesh::ShapeName(c.shape) << " faces inward, triangle " << t / 3;
        }
    }
    if (c.shape == MeshShape::Plane) {
        EXPECT_EQ(v.front().normal, Vector3(0, 1, 0));
    }
    if (c.shape == MeshShape::Quad) {
        EXPECT_EQ(v.front().normal, Vector3(0, 0, -1)); // toward a camera looking along +z
    }

    const Bounds& bounds = mesh->LocalBounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds.Min()[axis], c.min[axis], 1e-4f) << Mesh::ShapeName(c.shape) << " axis " << axis;
        EXPECT_NEAR(bounds.Max()[axis], c.max[axis], 1e-4f) << Mesh::ShapeName(c.shape) << " axis " << axis;
    }
    if (!open) {
        const float volume = SignedVolume(*mesh);
        EXPECT_GT(volume, 0.0f) << "not closed or wound inward";
        if (c.volume > 0.0f) {
            EXPECT_NEAR(volume, c.volume, c.volumeTolerance) << Mesh::ShapeName(c.shape);
        }
    }
}

// The shape's name becomes part of the test's name, so it must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(AllShapes, MeshShapes, testing::ValuesIn(SHAPES),
                         [](const testing::TestParamInfo<ShapeCase>& shapeCase) { return Mesh::ShapeName(shapeCase.param.shape); });

TEST(Mesh, SmoothShapesPointNormalsAwayFromTheirAxis)
{
    for (const std::shared_ptr<Mesh>& mesh :
         {Mesh::Sphere(12, 8, true), Mesh::Capsule(12, 4, true), Mesh::Builtin(MeshShape::SoftCapsule)}) {
        for (const MeshVertex& v : mesh->Vertices()) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            // The capsule's axis segment runs from y = -0.5 to 0.5. A vertex at y = 0.9 is
            // measured from (0, 0.5, 0), the centre of its cap, and one on the straight side from
            // the axis at its own height.
            const Vector3 axisPoint(0.0f, std::clamp(v.position.y, -0.5f, 0.5f), 0.0f);
            const Vector3 out = mesh->Name() == "Sphere" ? v.position : v.position - axisPoint;
            EXPECT_GT(glm::dot(v.normal, out), 0.0f) << mesh->Name();
        }
        EXPECT_GT(SignedVolume(*mesh), 0.0f);
    }
    const Bounds soft = Mesh::Builtin("softcapsule")->LocalBounds();
    EXPECT_NEAR(soft.Size().y, 2.0f, 1e-4f) << "the capsule's size, so a limb can swap one for the other";
    EXPECT_NEAR(soft.Size().x, 1.0f, 1e-3f);
}

TEST(Mesh, SubdividedBoxKeepsItsShapeWithMoreTriangles)
{
    const auto plain = Mesh::Builtin(MeshShape::Box);
    const auto cut = Mesh::BuiltinSubdivided(MeshShape::Box, {1, 1, 8});
    EXPECT_NE(plain, cut);
    EXPECT_EQ(cut, Mesh::BuiltinSubdivided(MeshShape::Box, {1, 1, 8})); // shared, so it batches
    // Four faces run along z and are cut in eight; the two ends are not.
    EXPECT_EQ(cut->TriangleCount(), 2u * (4 * 8 + 2));
    EXPECT_NEAR(SignedVolume(*cut), 1.0f, 1e-4f);
    EXPECT_EQ(cut->LocalBounds().extents, plain->LocalBounds().extents);
    // Shapes that are not cut return their plain mesh.
    EXPECT_EQ(Mesh::BuiltinSubdivided(MeshShape::Sphere, {4, 4, 4}), Mesh::Builtin(MeshShape::Sphere));
}

TEST(Mesh, BuiltinShapesByNameAreSharedAndUnknownNamesGiveNone)
{
    EXPECT_EQ(Mesh::Builtin("capsule"), Mesh::Builtin(MeshShape::Capsule));
    EXPECT_EQ(Mesh::Builtin("Gem"), Mesh::Builtin(MeshShape::Gem));
    EXPECT_EQ(Mesh::Builtin("Teapot"), nullptr);
}

TEST(Mesh, SetDataRefusesBrokenIndicesAndKeepsTheOldGeometry)
{
    Mesh mesh;
    ASSERT_TRUE(mesh.SetData({{}, {}, {}}, {0, 1, 2}));
    // Taken after the successful call, so an unchanged number later means the refused calls left
    // no trace.
    const uint32_t version = mesh.Version();
    EXPECT_FALSE(mesh.SetData({{}, {}}, {0, 1, 2}));    // index past the vertices
    EXPECT_FALSE(mesh.SetData({{}, {}, {}}, {0, 1})); // not whole triangles
    EXPECT_EQ(mesh.Vertices().size(), 3u);
    EXPECT_EQ(mesh.Version(), version);
}

TEST(Mesh, TransformedBoundsContainTheTurnedBox)
{
    Bounds unit;
    unit.extents = Vector3(0.5f);
    const Matrix4 m = Math::TRS(Vector3(10, 0, 0), Math::Euler(0, 45, 0), Vector3(2, 1, 1));
    // The scaled half sizes are 1 and 0.5 on x and z; turned by 45 degrees each axis reaches (1 +
    // 0.5) / sqrt(2) = 1.06.
    const Bounds b = Mesh::TransformBounds(unit, m);
    EXPECT_NEAR(b.center.x, 10.0f, 1e-5f);
    // A 2 x 1 footprint turned 45 degrees spans (2 + 1) / sqrt(2) on x and z.
    EXPECT_NEAR(b.extents.x, 1.5f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.5f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
}
