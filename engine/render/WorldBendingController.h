#pragma once

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"
#include "engine/scene/Ref.h"

#include <utility>

namespace Engine {

class Transform;

/// The numbers the vertex shaders bend the world with.
struct BendParameters {
    Vector3 pivot{0.0f};
    float size = 0.0f;     // curvature: its sign picks the side (+ curves toward +x)
    float offset = 0.0f;   // distance along z from the pivot that stays straight
    float sideways = 0.0f; // strength of the sideways part
    float downward = 0.0f; // strength of the downward part

    bool IsBending() const { return size != 0.0f && (sideways != 0.0f || downward != 0.0f); }
};

enum class BendType : uint8_t { SidewaysAndDown, Sideways, Down };

/// Bends the drawn world around a pivot (the running character): nothing within `curvatureOffset` of the
/// pivot along z moves; farther away the world slides to one side (by the sign of `curvatureSize`) and down,
/// by the square of the distance past the offset, like a track curving over the horizon. Only drawing is bent:
/// positions, collisions and game logic stay straight. The first enabled controller is used.
class WorldBendingController : public Behaviour {
    QV_COMPONENT(WorldBendingController, Behaviour)
public:
    ~WorldBendingController() override;

    /// The point the bend is measured from; unset: the controller's own object.
    Ref<Transform> pivot;
    float curvatureSize = 0.0f;
    float curvatureOffset = 0.0f;
    BendType bendType = BendType::SidewaysAndDown;
    /// Scale of the curve: at size 0.35 and 30 units past the offset the world has moved
    /// 0.35 x 900 x sidewaysStrength to the side.
    float sidewaysStrength = 0.012f;
    float downwardStrength = 0.006f;

    void SetPivot(Transform* transform) { pivot = transform; }
    BendParameters Parameters() const;
    Vector3 Bend(const Vector3& world) const { return Bend(world, Parameters()); }

    /// The shader's bend, on the CPU (tests, placing screen elements over bent things, culling).
    static Vector3 Bend(const Vector3& world, const BendParameters& p);
    /// The controller in use, or nullptr.
    static WorldBendingController* Active();

    static void Describe(TypeDescription<WorldBendingController>& d);

    size_t registryIndex = SIZE_MAX;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

template <>
struct EnumNames<BendType> {
    static constexpr std::pair<const char*, BendType> values[] = {
        {"SidewaysAndDown", BendType::SidewaysAndDown}, {"Sideways", BendType::Sideways}, {"Down", BendType::Down}};
};

} // namespace Engine
