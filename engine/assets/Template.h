#pragma once

#include "engine/assets/AssetRef.h"
#include "engine/assets/TemplateTree.h"
#include "engine/base/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Component;
class GameObject;
class Transform;

/// A template (prefab): a tree of objects with their components and field values, loaded from a JSON file
/// under the resource folder ("Prefabs/Diamond", "Maps/Map3") and checked once at load. Each Instantiate
/// makes an independent copy; docs/content-format.md describes the file format.
class Template {
public:
    /// The template at a resource path, cached; null (with an error line) when missing or damaged.
    [[nodiscard]] static std::shared_ptr<Template> Load(const std::string& path);
    /// As Load, with the problem in `error` instead of the log.
    [[nodiscard]] static std::shared_ptr<Template> LoadChecked(const std::string& path, std::string& error);
    /// A template from text rather than a file (tools, benchmarks); it is not cached. Nested instances and
    /// resource paths inside still load through Resources. `resourcePath` names it in messages.
    [[nodiscard]] static std::shared_ptr<Template> Parse(const std::string& text, const std::string& resourcePath,
                                                         std::string& error);

    /// A copy placed by the template's own local pose below `parent`, or as a root of the active scene.
    /// Creation and enable steps of its active components have run when this returns. Null when one of
    /// them destroyed the copy at once.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    /// A copy put at `position` and `rotation` in world space, then parented (its local scale is the template's).
    GameObject* Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) const;

    const std::string& Path() const { return _path; }
    const std::string& Name() const { return Root().name; }
    const Vector3& LocalPosition() const { return Root().position; }
    const Quaternion& LocalRotation() const { return Root().rotation; }
    const Vector3& LocalScale() const { return Root().scale; }
    bool IsActive() const { return Root().active; }
    /// Objects in one copy, nested instances included.
    size_t ObjectCount() const { return _tree.nodes.size(); }
    const TemplateTree& Tree() const { return _tree; }

    /// The first component of the root that is a T, with the template's values, without making a copy: for
    /// reading catalogue data (a character's price, a map's power). It is not attached to any object and never
    /// runs a step; its object and component references stay unset. Null when the root has no T.
    template <class T>
    const T* Peek() const
    {
        for (const std::unique_ptr<Component>& component : PeekComponents())
            if (const T* typed = dynamic_cast<const T*>(component.get()))
                return typed;
        return nullptr;
    }

    Template(std::string path, TemplateTree tree);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

private:
    const TemplateNode& Root() const { return _tree.nodes.front(); }
    const std::vector<std::unique_ptr<Component>>& PeekComponents() const;
    GameObject* Build(Transform* parent, bool worldPose, const Vector3& position, const Quaternion& rotation) const;

    std::string _path;
    TemplateTree _tree;
    mutable std::vector<std::unique_ptr<Component>> _peeked;
    mutable bool _peekBuilt = false;
};

/// A field that names a template by resource path.
using TemplateRef = AssetRef<Template>;

} // namespace Engine
