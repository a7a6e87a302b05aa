/*
 * Turns template JSON into a checked TemplateTree and serves it in two ways. Both Instantiate
 * overloads meet in Build, which fills a Placement and has TemplateBuilder make a fresh copy.
 * PeekComponents instead creates detached components for the root node alone and keeps them for
 * later calls. Parse validates after compiling because the builder refuses fields that validation
 * has not resolved.
 */
#include "engine/assets/Template.h"

#include "engine/assets/FieldReader.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/Resources.h"
#include "engine/assets/detail/TemplateBuilder.h"
#include "engine/assets/detail/TemplateCompiler.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"

namespace Engine {

namespace {

std::string LastName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const bool g_registered = [] {
    Resources::RegisterJsonLoader<Template>("template", &Template::Parse);
    return true;
}();

} // namespace

Template::Template(std::string path, TemplateTree tree) : _path(std::move(path)), _tree(std::move(tree)) {}

// Defined here because destroying the unique_ptr<Component> list needs the complete Component
// type, which the header only forward-declares.
Template::~Template() = default;

std::shared_ptr<Template> Template::Load(const std::string& path) { return Resources::Load<Template>(path); }

std::shared_ptr<Template> Template::LoadChecked(const std::string& path, std::string& error)
{
    return Resources::LoadChecked<Template>(path, error);
}

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& resourcePath,
                                          std::string& error)
{
    (void)g_registered;
    const std::string file = resourcePath + ".json";
    std::shared_ptr<const nlohmann::json> document = JsonDocument::Parse(text, file, error);
    if (!document)
        return nullptr;
    TemplateTree tree;
    if (!TemplateCompiler::CompileTemplate(document, file, LastName(resourcePath), tree, error))
        return nullptr;
    if (!TemplateBuilder::Validate(tree, error))
        return nullptr;
    return std::make_shared<Template>(resourcePath, std::move(tree));
}

GameObject* Template::Instantiate(Transform* parent) const
{
    // With worldPose false the builder takes the root's own pose from the tree, so the zero
    // position and identity rotation are placeholders it does not read.
    return Build(parent, false, Vector3(0.0f), Math::Identity());
}

GameObject* Template::Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent) const
{
    return Build(parent, true, position, rotation);
}

GameObject* Template::Build(Transform* parent, bool worldPose, const Vector3& position,
                            const Quaternion& rotation) const
{
    TemplateBuilder::Placement placement;
    placement.parent = parent;
    placement.worldPose = worldPose;
    placement.position = position;
    placement.rotation = rotation;
    std::vector<GameObject*> roots;
    std::string error;
    if (!TemplateBuilder::Instantiate(_tree, placement, roots, error)) {
        Log::Error("cannot instantiate " + _path + ": " + error);
        return nullptr;
    }
    // A creation step may have destroyed the copy at once; then there is nothing to hand back.
    return roots.empty() ? nullptr : roots.front();
}

const std::vector<std::unique_ptr<Component>>& Template::PeekComponents() const
{
    if (_peekBuilt)
        return _peeked;
    // A separate flag is needed because an empty list is also a valid result: a root without
    // components would otherwise be processed again on each call.
    _peekBuilt = true;
    FieldReader reader(_tree.file);
    for (const TemplateComponent& description : Root().components) {
        std::unique_ptr<Component> component = description.type->create();
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()); behaviour && description.enabled)
            behaviour->SetEnabled(*description.enabled);
        // Later entries for the same field overwrite earlier ones: a price of 10 from a nested
        // template followed by an override of 25 peeks as 25.
        for (const TemplateField& field : description.fields)
            field.field->read(*component, *field.value, reader);
        _peeked.push_back(std::move(component));
    }
    // Nothing to point references at: they stay unset, and their pending assignments are dropped here.
    reader.PendingReferences().clear();
    return _peeked;
}

} // namespace Engine
