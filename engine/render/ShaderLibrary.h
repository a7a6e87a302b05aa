#pragma once

#include "engine/base/Math.h"
#include "engine/render/RenderDevice.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class ShaderPropertyType : uint8_t { Color, Float, Vector, Texture };

/// A value a shader reads from its material, with the value a fresh material starts from
/// (colours and vectors in all four, floats in x; textures start white).
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type;
    Vector4 defaultValue{0.0f};
};

/// A built-in shader: its sources (without the version line), the properties and keywords it reacts to and
/// the render queue of materials that do not set their own.
struct ShaderInfo {
    std::string name;
    int renderQueue = 2000;
    std::vector<ShaderProperty> properties;
    std::vector<std::string> keywords;
    const char* vertexSource = "";
    const char* fragmentSource = "";
    bool forMaterials = true; // false: used by the renderer itself (sky, interface, particles)

    const ShaderProperty* FindProperty(std::string_view propertyName) const;
    bool HasKeyword(std::string_view keyword) const;
};

/// The engine's shaders, written once for OpenGL 3.3 and OpenGL ES 3.0: Compose puts the version line (and
/// precision for ES) and the enabled keywords as defines in front of the shared source.
class ShaderLibrary {
public:
    /// A shader by name ("Standard", "Unlit", "Sprite", ...; "Lit" is another name for "Standard"), or nullptr.
    static const ShaderInfo* Find(std::string_view name);
    static const std::vector<ShaderInfo>& All();

    /// Full source of one stage. Keywords the shader does not know are left out, so they make no variant.
    static std::string Compose(const ShaderInfo& shader, bool fragmentStage, const std::vector<std::string>& keywords,
                               ShaderDialect dialect);
    /// Name of a variant for caches and messages: "Standard+_ALPHABLEND_ON".
    static std::string VariantKey(const ShaderInfo& shader, const std::vector<std::string>& keywords);
};

} // namespace Engine
