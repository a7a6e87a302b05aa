#pragma once

#include "engine/assets/TemplateTree.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

/// A scene file ("Scenes/Main"): the template format with several root objects, {"name": ..., "objects": [...]}.
/// Checked once at load like a template; SceneLoader puts it in place of the active scene.
class SceneAsset {
public:
    /// A scene from text rather than a file; not cached. `resourcePath` names it in messages.
    [[nodiscard]] static std::shared_ptr<SceneAsset> Parse(const std::string& text, const std::string& resourcePath,
                                                           std::string& error);

    /// Makes every root object in the active scene, in file order, resolves references between all of them,
    /// then runs the creation and enable steps below each root in turn. Returns the roots still alive then;
    /// on a failure nothing is left behind and the list is empty (with an error line).
    std::vector<GameObject*> Instantiate() const;

    const std::string& Name() const { return _name; }
    const std::string& Path() const { return _path; }
    const TemplateTree& Tree() const { return _tree; }

    SceneAsset(std::string path, std::string name, TemplateTree tree);

private:
    std::string _path;
    std::string _name;
    TemplateTree _tree;
};

} // namespace Engine
