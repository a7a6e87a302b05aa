#pragma once

#include "engine/assets/TemplateTree.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Engine {

/// Turns a parsed content file into a TemplateTree: checks every key, resolves component types and fields,
/// loads and expands nested template instances and applies their overrides. Field values are kept as JSON
/// and read later (TemplateBuilder::Validate reads each once at load time).
class TemplateCompiler {
public:
    /// A template file: one object (or instance) at the top. `defaultName` names the root when the file does not.
    [[nodiscard]] static bool CompileTemplate(std::shared_ptr<const nlohmann::json> document, const std::string& file,
                                              const std::string& defaultName, TemplateTree& tree, std::string& error);
    /// A scene file: {"name": ..., "objects": [...]}; `name` receives the scene's name (or `defaultName`).
    [[nodiscard]] static bool CompileScene(std::shared_ptr<const nlohmann::json> document, const std::string& file,
                                           const std::string& defaultName, TemplateTree& tree, std::string& name,
                                           std::string& error);
};

} // namespace Engine
