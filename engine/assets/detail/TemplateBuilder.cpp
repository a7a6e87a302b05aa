/*
 * Checks a TemplateTree without building anything, and builds live objects from a checked one.
 * Validate turns references into node indices and marks fields resolved; Construct refuses a field
 * without that mark, so Validate has to come first. Instantiate calls Construct, which creates all
 * objects, then reads field values, then assigns references, and only afterwards activates the
 * roots, so creation steps meet a complete tree. Errors are held by a FieldReader, and its
 * HasError ends the loops.
 */
#include "engine/assets/detail/TemplateBuilder.h"

#include "engine/assets/FieldReader.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/base/TypeInfo.h"
#include "engine/scene/Lifecycle.h"

namespace Engine {

namespace {

// Destroys in reverse order of creation. Only roots are listed, so this relies on children going
// with their root.
void RemoveRoots(const std::vector<GameObject*>& roots)
{
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        Object::DestroyImmediate(*it);
}

/// Builds every object of a checked `tree` with the lifecycle holding creation steps back.
bool Construct(const TemplateTree& tree, const TemplateBuilder::Placement& placement, std::vector<GameObject*>& roots,
               std::string& error)
{
    const size_t count = tree.nodes.size();
    std::vector<GameObject*> objects(count, nullptr);
    std::vector<Component*> components;
    FieldReader reader(tree.file);
    Lifecycle& lifecycle = Lifecycle::Instance();
    lifecycle.BeginConstruction();

    // Nodes are stored parents before children, so the parent's entry in objects is already filled
    // when a child looks it up.
    for (size_t i = 0; i < count && !reader.HasError(); ++i) {
        const TemplateNode& node = tree.nodes[i];
        Transform* parent = node.parent >= 0 ? &objects[static_cast<size_t>(node.parent)]->GetTransform()
                                             : placement.parent;
        GameObject* object = GameObject::Create(node.name, parent);
        objects[i] = object;
        if (node.parent < 0)
            roots.push_back(object);
        // Values equal to the node defaults are not set, which relies on a new GameObject starting
        // untagged, on layer 0, active and with scale one.
        if (node.tag != "Untagged")
            object->SetTag(node.tag);
        if (node.layer != 0)
            object->SetLayer(node.layer);
        if (!node.active)
            object->SetActive(false);

        Transform& transform = object->GetTransform();
        if (node.parent < 0 && placement.worldPose) {
            // World pose first, then parented: the local pose is whatever puts it there under the parent.
            Vector3 position = placement.position;
            Quaternion rotation = placement.rotation;
            if (parent) {
                position = parent->InverseTransformPoint(position);
                // Removes the parent's rotation from the wanted one: under a parent turned 30
                // degrees, a world rotation of 90 degrees about the same axis becomes a local 60.
                rotation = glm::inverse(parent->Rotation()) * rotation;
            }
            transform.SetLocalPositionAndRotation(position, rotation);
        } else {
            transform.SetLocalPositionAndRotation(node.position, node.rotation);
        }
        if (node.scale != Vector3(1.0f))
            transform.SetLocalScale(node.scale);

        for (const TemplateComponent& description : node.components) {
            Component* component = object->AddComponent(description.type->create());
            // This flat list follows node order, then component order; the field pass below walks
            // it with a single index and must keep the same order.
            components.push_back(component);
            if (description.enabled) {
                auto* behaviour = dynamic_cast<Behaviour*>(component);
                if (!behaviour) {
                    reader.ErrorAt(description.location,
                                   description.type->name + " has no enabled flag (only behaviours have one)");
                    break;
                }
                behaviour->SetEnabled(*description.enabled);
            }
        }
    }

    // Field values, in the order of the file; references are collected, then resolved in a second pass.
    std::vector<int> targets;
    auto& pending = reader.PendingReferences();
    size_t componentIndex = 0;
    for (size_t i = 0; i < count && !reader.HasError(); ++i) {
        for (size_t c = 0; c < tree.nodes[i].components.size() && !reader.HasError(); ++c, ++componentIndex) {
            const TemplateComponent& description = tree.nodes[i].components[c];
            Component& component = *components[componentIndex];
            for (const TemplateField& field : description.fields) {
                const size_t before = pending.size();
                field.field->read(component, *field.value, reader);
                if (reader.HasError())
                    break;
                // The indices found by Validate are matched to references by count and order
                // alone. A field checked with two targets must therefore record exactly two
                // pending references now, or every later pairing would shift.
                if (!field.resolved || pending.size() - before != field.targets.size()) {
                    reader.ErrorAt(field.location, "the references of field \"" + field.field->name +
                                                       "\" changed after the file was checked");
                } else {
                    // Keeps targets parallel to pending: fields with targets {3} and {5, 2} give
                    // {3, 5, 2}, so pending[1] is assigned object 5.
                    targets.insert(targets.end(), field.targets.begin(), field.targets.end());
                }
                if (reader.HasError())
                    break;
            }
        }
    }

    // Runs after all fields are read, since a reference may point to an object or component that
    // comes later in the tree. Assigning in read order lets an override's reference land after the
    // one it replaces.
    for (size_t p = 0; p < pending.size() && !reader.HasError(); ++p) {
        GameObject& target = *objects[static_cast<size_t>(targets[p])];
        if (!pending[p].assign(target))
            reader.ErrorAt(pending[p].location,
                           "reference \"" + pending[p].path + "\": the object \"" + target.Name() +
                               "\" has no component of the type the field holds (or not that many)");
    }
    // Errors end the loops above instead of returning, so a failed build also reaches this call
    // before its roots are removed.
    lifecycle.EndConstruction();

    if (reader.HasError()) {
        error = reader.ErrorMessage();
        RemoveRoots(roots);
        roots.clear();
        return false;
    }
    return true;
}

} // namespace

// Returns true even when creation steps destroyed every root; the list is then empty, so callers
// must check it as well as the result.
bool TemplateBuilder::Instantiate(const TemplateTree& tree, const Placement& placement,
                                  std::vector<GameObject*>& roots, std::string& error)
{
    roots.clear();
    if (!Construct(tree, placement, roots, error))
        return false;
    // Creation steps may destroy or deactivate what comes later; ActivateTree checks each object again.
    std::vector<ObjectId> ids;
    // Ids are taken before any step runs, because a step of one root may destroy another and leave
    // its pointer in roots dangling. The id is tested before the pointer is used.
    ids.reserve(roots.size());
    for (GameObject* root : roots)
        ids.push_back(root->Id());
    Lifecycle& lifecycle = Lifecycle::Instance();
    for (size_t i = 0; i < roots.size(); ++i)
        if (ObjectTable::IsAlive(ids[i]))
            lifecycle.ActivateTree(*roots[i]);
    // Hand back only the roots that are still there.
    size_t kept = 0;
    // A second pass over all roots, since a later root's steps may destroy an earlier one.
    // Survivors move forward in order: if the second of three is gone, the third moves to slot 1
    // and kept ends at 2.
    for (size_t i = 0; i < roots.size(); ++i)
        if (ObjectTable::IsAlive(ids[i]))
            roots[kept++] = roots[i];
    roots.resize(kept);
    return true;
}

// Changes the tree only by filling targets and, once everything has passed, marking fields
// resolved and dropping locations. On failure no field is newly marked, so Construct still refuses
// those it checked.
bool TemplateBuilder::Validate(TemplateTree& tree, std::string& error)
{
    // The same checks, in the same order, as building the tree would meet them, on the tree alone: flags, then
    // field values in the order of the file (with dangling paths), then the components references need.
    FieldReader reader(tree.file);
    for (size_t i = 0; i < tree.nodes.size() && !reader.HasError(); ++i)
        for (const TemplateComponent& description : tree.nodes[i].components)
            if (description.enabled && !description.type->behaviour) {
                reader.ErrorAt(description.location,
                               description.type->name + " has no enabled flag (only behaviours have one)");
                break;
            }

    std::vector<int> targets;
    auto& pending = reader.PendingReferences();
    for (size_t i = 0; i < tree.nodes.size() && !reader.HasError(); ++i) {
        for (TemplateComponent& description : tree.nodes[i].components) {
            // Values that come checked from a nested template keep their targets.
            for (TemplateField& field : description.fields) {
                // Append has already shifted such targets: index 2 in a tree appended at base 10
                // is 12 here.
                if (field.resolved)
                    continue;
                const size_t before = pending.size();
                reader.PushRawLocation(field.location);
                // The check reads into a temporary value, so what is kept from it is the recorded
                // references and any error.
                field.field->check(*field.value, reader);
                reader.PopLocation();
                field.targets.clear();
                for (size_t p = before; p < pending.size() && !reader.HasError(); ++p) {
                    const int target = tree.Find(field.scope, pending[p].path);
                    if (target < 0)
                        reader.ErrorAt(pending[p].location,
                                       "dangling reference \"" + pending[p].path + "\": no such object in this file");
                    // A failed lookup stores -1 too, but the error it reported stops the later
                    // passes before they use it as an index.
                    field.targets.push_back(target);
                }
                targets.insert(targets.end(), field.targets.begin(), field.targets.end());
                if (reader.HasError())
                    break;
            }
            if (reader.HasError())
                break;
        }
    }

    for (size_t p = 0; p < pending.size() && !reader.HasError(); ++p) {
        const FieldReader::PendingReference& reference = pending[p];
        // A reference without a fits test asks for no particular component, so finding its object
        // was enough.
        if (!reference.fits)
            continue;
        const TemplateNode& target = tree.nodes[static_cast<size_t>(targets[p])];
        // An object's components are its transform, then those the file gives it.
        size_t seen = reference.fits(nullptr) ? 1 : 0;
        // Counts matching components until the one at the zero-based index is reached. For index
        // 1, components that fit, do not fit and fit bring seen to 1, 1 and 2, which passes; a
        // single match leaves seen at 1 and is an error.
        for (size_t c = 0; c < target.components.size() && seen <= reference.index; ++c)
            if (reference.fits(target.components[c].type))
                ++seen;
        if (seen <= reference.index)
            reader.ErrorAt(reference.location,
                           "reference \"" + reference.path + "\": the object \"" + target.name +
                               "\" has no component of the type the field holds (or not that many)");
    }
    // The references point into the values read above, which are gone: nothing may assign them.
    pending.clear();
    if (reader.HasError()) {
        error = reader.ErrorMessage();
        return false;
    }

    // Reached only when the whole tree has passed. Locations serve error messages alone, so their
    // memory is given back while the tree lives on.
    for (TemplateNode& node : tree.nodes)
        for (TemplateComponent& component : node.components) {
            component.location.clear();
            component.location.shrink_to_fit();
            for (TemplateField& field : component.fields) {
                field.resolved = true;
                field.location.clear();
                field.location.shrink_to_fit();
            }
        }
    return true;
}

} // namespace Engine
