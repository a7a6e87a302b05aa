#pragma once

#include "engine/assets/TemplateTree.h"
#include "engine/base/Math.h"

#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Transform;

/// Makes scene objects from a TemplateTree. The whole tree is built while the lifecycle holds creation steps
/// back; fields are applied and every reference resolved before the first creation step runs.
class TemplateBuilder {
public:
    /// Where the roots go. By default below `parent` (or as roots of the active scene) at their local pose;
    /// with `worldPose` the (single) root is put at `position` and `rotation` in world space.
    struct Placement {
        Transform* parent = nullptr;
        bool worldPose = false;
        Vector3 position{0.0f};
        Quaternion rotation = Math::Identity();
    };

    /// Builds the objects, then runs the creation and enable steps of the active components below each root,
    /// depth first, in component order. False (and no object left behind) when something could not be applied.
    /// `roots` receives the roots still alive afterwards (a creation step may destroy its own object at once).
    [[nodiscard]] static bool Instantiate(const TemplateTree& tree, const Placement& placement, std::vector<GameObject*>& roots,
                                          std::string& error);

    /// The load-time check, on the tree alone (it builds no object): reads every field value not yet checked,
    /// checks each reference (the path exists, the object has the component the field holds) and records its
    /// target in the tree. The messages are those building the tree would give.
    [[nodiscard]] static bool Validate(TemplateTree& tree, std::string& error);
};

} // namespace Engine
