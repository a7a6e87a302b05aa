/*
 * Turns scene JSON into a checked TemplateTree and makes live objects from it. Parse goes through
 * parsing, compiling and validating in that order and gives null at the first stage that fails, so
 * a SceneAsset it returns holds a validated tree. Instantiate only reads that tree, so one asset
 * can be instantiated repeatedly.
 */
#include "engine/assets/SceneAsset.h"

#include "engine/assets/JsonDocument.h"
#include "engine/assets/Resources.h"
#include "engine/assets/detail/TemplateBuilder.h"
#include "engine/assets/detail/TemplateCompiler.h"
#include "engine/base/Log.h"

namespace Engine {

namespace {

const bool g_registered = [] {
    Resources::RegisterJsonLoader<SceneAsset>("scene", &SceneAsset::Parse);
    return true;
}();

} // namespace

SceneAsset::SceneAsset(std::string path, std::string name, TemplateTree tree)
    : _path(std::move(path)), _name(std::move(name)), _tree(std::move(tree))
{
}

std::shared_ptr<SceneAsset> SceneAsset::Parse(const std::string& text, const std::string& resourcePath,
                                              std::string& error)
{
    (void)g_registered;
    const std::string file = resourcePath + ".json";
    std::shared_ptr<const nlohmann::json> document = JsonDocument::Parse(text, file, error);
    if (!document)
        return nullptr;
    const size_t slash = resourcePath.rfind('/');
    // Default name handed to the compiler: "Scenes/Main" gives "Main", and a path without a slash
    // is used whole.
    const std::string defaultName = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    TemplateTree tree;
    std::string name;
    if (!TemplateCompiler::CompileScene(document, file, defaultName, tree, name, error))
        return nullptr;
    if (!TemplateBuilder::Validate(tree, error))
        return nullptr;
    return std::make_shared<SceneAsset>(resourcePath, std::move(name), std::move(tree));
}

std::vector<GameObject*> SceneAsset::Instantiate() const
{
    std::vector<GameObject*> roots;
    std::string error;
    if (!TemplateBuilder::Instantiate(_tree, TemplateBuilder::Placement{}, roots, error))
        Log::Error("cannot instantiate scene " + _path + ": " + error);
    return roots;
}

} // namespace Engine
