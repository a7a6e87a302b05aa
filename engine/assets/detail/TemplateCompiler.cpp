/*
 * Compiles parsed JSON into the flat node list of a TemplateTree. Each object goes through Node,
 * which hands it to Plain or Instance; both append to the tree and come back to Node through
 * Children, so nesting in the file becomes recursion here. Properties are read at once, while
 * component fields are stored as pointers into the JSON, which the tree's keepAlive list has to
 * hold. One FieldReader is shared by the whole run: FieldLocation objects tell it the current
 * place, the first error is written to it, and -1 or false then unwinds to the entry point,
 * leaving a partly filled tree.
 */
#include "engine/assets/detail/TemplateCompiler.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/base/TypeInfo.h"

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

using Json = nlohmann::json;

// Used in error messages only. Keep it in step with IsProperty and with the keys that Plain
// handles.
const char* const NODE_KEYS = "name, tag, layer, active, position, rotation, scale, components, children";

// The keys that Property can read. Property takes whatever it does not test for as a scale, so a
// key added here needs its own branch there.
bool IsProperty(const std::string& key)
{
    return key == "name" || key == "tag" || key == "layer" || key == "active" || key == "position" ||
           key == "rotation" || key == "scale";
}

// Lists the fields for an error message, the type's own first and then those of each base in turn.
std::string FieldNames(const TypeInfo& type)
{
    std::string names;
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& field : t->fields)
            names += (names.empty() ? "" : ", ") + field.name;
    return names.empty() ? std::string("it has none") : "fields: " + names;
}

// The state of compiling one file. Nodes are passed around as indices, not pointers, because the
// node vector may reallocate whenever an object is added.
class Compiler {
public:
    Compiler(TemplateTree& tree, const std::string& file, int fileRoot)
        : _tree(tree), _reader(file), _fileRoot(fileRoot)
    {
    }

    FieldReader& Reader() { return _reader; }

    /// Appends the object (or template instance) `j` below `parent`; -1 after an error.
    int Node(const Json& j, int parent, const std::string& defaultName)
    {
        // The mere presence of a "template" key makes the object an instance. The default name
        // goes to plain objects only; Instance takes none and reads a name only from the file's
        // own "name" key.
        if (!j.is_object()) {
            _reader.Error("expected an object or a template instance as a JSON object");
            return -1;
        }
        return j.contains("template") ? Instance(j, parent) : Plain(j, parent, defaultName);
    }

private:
    // The reference is good only until the next node is appended, so callers fetch it again after
    // anything that may add objects.
    TemplateNode& At(int index) { return _tree.nodes[static_cast<size_t>(index)]; }

    // Appends the node before reading its keys, so a parent has a lower index than its children.
    // Returns the new index, or -1 after an error.
    int Plain(const Json& j, int parent, const std::string& defaultName)
    {
        // The size before the append is the new node's index: with three nodes in the tree, the
        // new one is number 3.
        const int index = static_cast<int>(_tree.nodes.size());
        _tree.nodes.emplace_back();
        // Set before the keys are read, so that a "name" in the file replaces it.
        At(index).name = defaultName;
        At(index).parent = parent;
        // A parent of -1 marks an object at the top of the file, which is listed among the roots
        // instead.
        if (parent >= 0)
            At(parent).children.push_back(index);
        else
            _tree.roots.push_back(index);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // Left until the loop is done, so the object's own properties and components are
            // complete, and their errors reported, before any child is compiled.
            if (key == "children")
                continue;
            FieldLocation at(_reader, key);
            if (IsProperty(key)) {
                if (!Property(key, it.value(), index))
                    return -1;
            } else if (key == "components") {
                if (!Components(it.value(), index))
                    return -1;
            } else {
                _reader.Error("unknown key \"" + key + "\" (an object has " + NODE_KEYS +
                              "; a template instance has template, overrides and those)");
                return -1;
            }
        }
        if (auto children = j.find("children"); children != j.end()) {
            FieldLocation at(_reader, "children");
            if (!Children(*children, index))
                return -1;
        }
        return index;
    }

    // Expands a nested template into this tree and then edits the result in a fixed order:
    // properties of its root, overrides, added components, added children. The order of the keys
    // in the file plays no part.
    int Instance(const Json& j, int parent)
    {
        std::string path;
        std::shared_ptr<Template> nested;
        {
            FieldLocation at(_reader, "template");
            const Json& value = j.at("template");
            if (!value.is_string()) {
                _reader.Error("expected the resource path of a template");
                return -1;
            }
            path = value.get<std::string>();
            // Asked before loading, so that a template still being loaded further up, as when A
            // holds B and B holds A, is reported with its whole chain.
            if (Resources::IsLoading<Template>(path)) {
                _reader.Error("cycle of template instances: " + Resources::LoadingChain(path));
                return -1;
            }
            std::string loadError;
            nested = Resources::LoadChecked<Template>(path, loadError);
            if (!nested) {
                _reader.Error("cannot load template \"" + path + "\": " + loadError);
                return -1;
            }
        }
        // From here on the nested objects are nodes of this tree, and root is the index of their
        // top object. All the edits below start from it.
        const int root = _tree.Append(nested->Tree(), parent);
        // The fields taken over hold raw pointers into JSON that lives with the nested template,
        // so it must not be released before this tree.
        _tree.keepAlive.push_back(nested);

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // "template" has been dealt with; the other three wait for their turn below.
            if (key == "template" || key == "overrides" || key == "components" || key == "children")
                continue;
            FieldLocation at(_reader, key);
            if (!IsProperty(key)) {
                _reader.Error("unknown key \"" + key + "\" (a template instance has template, overrides, " +
                              NODE_KEYS + ")");
                return -1;
            }
            if (!Property(key, it.value(), root))
                return -1;
        }
        // Overrides reach what the instance brings; components and children added here come after.
        if (auto overrides = j.find("overrides"); overrides != j.end()) {
            FieldLocation at(_reader, "overrides");
            if (!Overrides(*overrides, root, path))
                return -1;
        }
        // Runs after the overrides, so their Type[index] selectors count only what the template
        // brought: if it has two components of a type, index 2 is an error even when a third is
        // added here.
        if (auto components = j.find("components"); components != j.end()) {
            FieldLocation at(_reader, "components");
            if (!Components(*components, root))
                return -1;
        }
        if (auto children = j.find("children"); children != j.end()) {
            FieldLocation at(_reader, "children");
            if (!Children(*children, root))
                return -1;
        }
        return root;
    }

    // Reads one property into the node, for plain objects, instance roots and override targets
    // alike. The key must satisfy IsProperty.
    bool Property(const std::string& key, const Json& value, int index)
    {
        TemplateNode& node = At(index);
        if (key == "name" || key == "tag") {
            if (!value.is_string()) {
                _reader.Error("expected a string");
                return false;
            }
            std::string text = value.get<std::string>();
            if (key == "name" && text.find('/') != std::string::npos) {
                _reader.Error("a name cannot contain '/' (paths to objects use it)");
                return false;
            }
            if (key == "tag" && text.empty()) {
                _reader.Error("a tag cannot be empty");
                return false;
            }
            (key == "name" ? node.name : node.tag) = std::move(text);
            return true;
        }
        if (key == "layer") {
            // The range is tested as long long before narrowing: 4294967296 could wrap to 0 as an
            // int and pass. A number written as 3.0 is not an integer and is refused.
            if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 31) {
                _reader.Error("expected a layer number from 0 to 31");
                return false;
            }
            node.layer = value.get<int>();
            return true;
        }
        if (key == "active")
            return FieldCodec<bool>::Read(value, node.active, _reader);
        if (key == "position")
            return FieldCodec<Vector3>::Read(value, node.position, _reader);
        if (key == "rotation")
            return FieldCodec<Quaternion>::Read(value, node.rotation, _reader);
        // Only "scale" is left at this point. A single number scales all axes alike, so 2 gives
        // (2, 2, 2).
        if (value.is_number()) {
            node.scale = Vector3(value.get<float>());
            return true;
        }
        // The shape is tested before the codec is called, so that the message can name both
        // accepted forms.
        if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
            !value[2].is_number()) {
            _reader.Error("expected a scale: one number, or [x, y, z]");
            return false;
        }
        return FieldCodec<Vector3>::Read(value, node.scale, _reader);
    }

    // Appends the listed components to the node in list order. An entry is a bare type name, or an
    // object whose single key is the type name and whose value holds the fields.
    bool Components(const Json& j, int index)
    {
        if (!j.is_array()) {
            _reader.Error("expected a list of components");
            return false;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            FieldLocation at(_reader, std::to_string(i));
            const Json& entry = j[i];
            std::string typeName;
            const Json* fields = nullptr;
            if (entry.is_string()) {
                typeName = entry.get<std::string>();
            } else if (entry.is_object() && entry.size() == 1) {
                typeName = entry.begin().key();
                fields = &entry.begin().value();
            } else {
                _reader.Error("expected a component: \"Type\" or {\"Type\": {fields}}");
                return false;
            }
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type) {
                _reader.Error("unknown component type \"" + typeName + "\"");
                return false;
            }
            // An abstract type is refused here, yet it may still serve as a selector in
            // OverrideComponent, which matches by IsA.
            if (!type->create) {
                _reader.Error("component type \"" + typeName + "\" cannot be added: it is abstract");
                return false;
            }
            TemplateComponent component;
            component.type = type;
            // Stored because the reader will have moved on by the time a later step needs to say
            // where this component was written.
            component.location = _reader.Location();
            // Added before its fields are read, because Fields edits a component that is already
            // in the tree. That lets overrides use the same code.
            At(index).components.push_back(std::move(component));
            if (fields) {
                FieldLocation fieldsAt(_reader, typeName);
                if (!Fields(*fields, index, At(index).components.size() - 1))
                    return false;
            }
        }
        return true;
    }

    // Sets fields on an existing component, for new components and for overrides. It checks that
    // each field name exists but not the field's value, except for "enabled", which is read here.
    bool Fields(const Json& fields, int index, size_t componentIndex)
    {
        const TypeInfo& type = *At(index).components[componentIndex].type;
        if (!fields.is_object()) {
            _reader.Error("expected the fields of " + type.name + " as a JSON object");
            return false;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            FieldLocation at(_reader, it.key());
            TemplateComponent& component = At(index).components[componentIndex];
            // Tested before the type's own fields, so a field of that name could not be set from a
            // file.
            if (it.key() == "enabled") {
                if (!it.value().is_boolean()) {
                    _reader.Error("expected a bool");
                    return false;
                }
                component.enabled = it.value().get<bool>();
                continue;
            }
            const FieldInfo* field = type.FindField(it.key());
            if (!field) {
                _reader.Error("unknown field \"" + it.key() + "\" of " + type.name + " (" + FieldNames(type) + ")");
                return false;
            }
            TemplateField value;
            value.field = field;
            // Only the address is kept, so the JSON document must neither change nor go away while
            // the tree is in use.
            value.value = &it.value();
            // Records which file's root the value belongs to: index 0 in a template, or -1 in a
            // scene, which has no single root.
            value.scope = _fileRoot;
            value.location = _reader.Location();
            // An override gives the field's whole value, in the place the template's value had.
            auto same = std::find_if(component.fields.begin(), component.fields.end(),
                                     [field](const TemplateField& f) { return f.field == field; });
            if (same != component.fields.end())
                *same = std::move(value);
            else
                component.fields.push_back(std::move(value));
        }
        return true;
    }

    // Applies blocks of changes to objects inside an instance, each named by its path from the
    // instance's root.
    bool Overrides(const Json& j, int root, const std::string& templatePath)
    {
        if (!j.is_object()) {
            _reader.Error("expected overrides as {\"path inside the instance\": {...}}");
            return false;
        }
        // Find every target first, so that a rename in one block does not move what another one names.
        std::vector<int> targets;
        // For example, with blocks "Arm" and "Arm/Hand", renaming Arm in the first would leave the
        // second without a match if paths were looked up while applying.
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldLocation at(_reader, it.key());
            const int target = _tree.Find(root, it.key());
            if (target < 0) {
                _reader.Error("no object \"" + it.key() + "\" inside the instance of " + templatePath);
                return false;
            }
            if (!it.value().is_object()) {
                _reader.Error("expected an object of overrides (properties, and component types with fields)");
                return false;
            }
            targets.push_back(target);
        }
        // Counts along with the second loop. Both loops walk the same unchanged object, so
        // targets[block] belongs to the current key.
        size_t block = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++block) {
            FieldLocation at(_reader, it.key());
            const int target = targets[block];
            for (auto entry = it.value().begin(); entry != it.value().end(); ++entry) {
                FieldLocation entryAt(_reader, entry.key());
                if (IsProperty(entry.key())) {
                    if (!Property(entry.key(), entry.value(), target))
                        return false;
                } else if (!OverrideComponent(entry.key(), entry.value(), target, it.key())) {
                    return false;
                }
            }
        }
        return true;
    }

    // "Type" is the first component that is a Type, "Type[1]" the second.
    bool OverrideComponent(const std::string& selector, const Json& fields, int target, const std::string& path)
    {
        std::string typeName = selector;
        size_t wanted = 0;
        if (const size_t bracket = selector.find('['); bracket != std::string::npos) {
            // For "Type[1]" the bracket is at 4 and the size is 7, giving one character, "1". For
            // "Type[" the length wraps to a huge value, but nothing follows the bracket, so digits
            // is empty and the test below refuses it.
            const std::string digits = selector.substr(bracket + 1, selector.size() - bracket - 2);
            // The limit of six digits keeps std::stoul within range, where it would otherwise
            // throw.
            if (selector.back() != ']' || digits.empty() ||
                digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) {
                _reader.Error("expected a property, a component type or Type[index], not \"" + selector + "\"");
                return false;
            }
            typeName = selector.substr(0, bracket);
            wanted = static_cast<size_t>(std::stoul(digits));
        }
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            _reader.Error("unknown component type \"" + typeName + "\" (properties are name, tag, layer, active, "
                          "position, rotation, scale)");
            return false;
        }
        const std::vector<TemplateComponent>& components = At(target).components;
        size_t seen = 0;
        for (size_t i = 0; i < components.size(); ++i) {
            // Derived types count as well, so a selector naming a base type numbers all components
            // that inherit from it, in component order.
            if (!components[i].type->IsA(*type))
                continue;
            // Compares before counting: with wanted at 1, the first match sees 0 and is passed
            // over, and the second sees 1 and is used.
            if (seen++ == wanted)
                return Fields(fields, target, i);
        }
        _reader.Error("the object \"" + path + "\" of the instance has no component " + selector);
        return false;
    }

    // Compiles each entry below the node at index, in list order. An entry may itself be a
    // template instance, since it goes through Node.
    bool Children(const Json& j, int index)
    {
        if (!j.is_array()) {
            _reader.Error("expected a list of objects");
            return false;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            FieldLocation at(_reader, std::to_string(i));
            if (Node(j[i], index, "GameObject") < 0)
                return false;
        }
        return true;
    }

    TemplateTree& _tree;
    FieldReader _reader;
    // Index of the file's root object, copied into the scope of every field read from this file.
    int _fileRoot;
};

} // namespace

// The document must not be null. On failure the tree may hold some of the objects, so the caller
// should drop it.
bool TemplateCompiler::CompileTemplate(std::shared_ptr<const nlohmann::json> document, const std::string& file,
                                       const std::string& defaultName, TemplateTree& tree, std::string& error)
{
    tree.file = file;
    // Held from the start, because the fields compiled below point into this document.
    tree.keepAlive.push_back(document);
    Compiler compiler(tree, file, 0);
    // Caught here to give a clearer message than the unknown key error that Plain would report for
    // "objects".
    if (document->is_object() && document->contains("objects")) {
        compiler.Reader().Error("this is a scene (it lists \"objects\"); a template has one object at the top");
    } else if (compiler.Node(*document, -1, defaultName) >= 0) {
        return true;
    }
    error = compiler.Reader().ErrorMessage();
    return false;
}

bool TemplateCompiler::CompileScene(std::shared_ptr<const nlohmann::json> document, const std::string& file,
                                    const std::string& defaultName, TemplateTree& tree, std::string& name,
                                    std::string& error)
{
    tree.file = file;
    tree.keepAlive.push_back(document);
    name = defaultName;
    Compiler compiler(tree, file, -1);
    FieldReader& reader = compiler.Reader();
    // Copies the reader's message out and returns false, so that every failure can leave through
    // one expression.
    auto fail = [&] {
        error = reader.ErrorMessage();
        return false;
    };
    if (!document->is_object() || !document->contains("objects")) {
        reader.Error("a scene is {\"name\": ..., \"objects\": [root objects]}");
        return fail();
    }
    // The top-level keys are checked before any object is compiled, so a misspelt key is reported
    // without loading nested templates.
    for (auto it = document->begin(); it != document->end(); ++it) {
        FieldLocation at(reader, it.key());
        if (it.key() == "name") {
            if (!FieldCodec<std::string>::Read(it.value(), name, reader))
                return fail();
        } else if (it.key() != "objects") {
            reader.Error("unknown key \"" + it.key() + "\" (a scene has name and objects)");
            return fail();
        }
    }
    FieldLocation at(reader, "objects");
    const Json& objects = document->at("objects");
    if (!objects.is_array()) {
        reader.Error("expected a list of objects");
        return fail();
    }
    // Each entry becomes a root, in file order. An empty list is accepted and gives a scene with
    // no objects.
    for (size_t i = 0; i < objects.size(); ++i) {
        FieldLocation objectAt(reader, std::to_string(i));
        if (compiler.Node(objects[i], -1, "GameObject") < 0)
            return fail();
    }
    return true;
}

} // namespace Engine
