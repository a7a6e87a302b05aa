#pragma once

#include "engine/base/Math.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct FieldInfo;
class TypeInfo;

/// One field value to apply to a new copy: the registered field, its JSON value and, once the file has been
/// checked, the objects its references point to.
struct TemplateField {
    const FieldInfo* field = nullptr;
    const nlohmann::json* value = nullptr; // inside a document the tree keeps alive
    int scope = -1;                        // object that paths in the value start from; -1: the scene's roots
    bool resolved = false;                 // references checked and turned into object indices
    std::vector<int> targets;              // objects of the references, in the order the field reads them
    std::string location;                  // JSON location, for messages until resolved
};

struct TemplateComponent {
    const TypeInfo* type = nullptr;
    std::optional<bool> enabled; // unset: the type's default
    std::string location;
    std::vector<TemplateField> fields; // applied in order: the template's values, then overrides
};

struct TemplateNode {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position{0.0f};
    Quaternion rotation = Math::Identity();
    Vector3 scale{1.0f};
    int parent = -1;
    std::vector<int> children;
    std::vector<TemplateComponent> components;
};

/// A content file made ready to instantiate: every object of the file, nested template instances expanded
/// and overridden, in depth-first order (parents before children), with resolved component types.
class TemplateTree {
public:
    std::string file;             // "Prefabs/Diamond.json", for messages
    std::vector<TemplateNode> nodes;
    std::vector<int> roots;       // a template has one root, a scene any number
    std::vector<std::shared_ptr<const void>> keepAlive; // documents and templates that field values point into

    /// The object at `path` (names separated by '/') below `from`, or below the roots when `from` is -1.
    /// "" and "." are `from` itself. The first child with a matching name wins, as in Transform::Find.
    int Find(int from, std::string_view path) const;
    /// Appends a copy of a one-root tree below `parent` (-1: as a new root); returns the copy's root index.
    int Append(const TemplateTree& other, int parent);
};

} // namespace Engine
