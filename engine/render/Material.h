#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/render/RenderDevice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Texture;
struct ShaderInfo;
enum class ShaderPropertyType : uint8_t;

/// How a material is drawn, worked out from its queue and its "_SrcBlend", "_DstBlend", "_ZWrite", "_Cull"
/// and "_ZOffset" (non-zero: pulled toward the camera, for decals lying on a surface).
struct MaterialState {
    PipelineState pipeline;
    int renderQueue = 2000;
    bool transparent = false; // queue above 2500: drawn after the opaque pass, back to front
};

/// A shader plus the values it reads: colours, numbers, vectors, textures with scale and offset, shader
/// keywords and a render queue. Materials are shared by every renderer that uses them; a renderer's own
/// copy comes from its Material().
///
/// Integers and floats share one store (SetInt("_ZWrite", 0) then GetFloat("_ZWrite") is 0). The render
/// state follows the values: blend factors other than (One, Zero) blend, "_ZWrite" 0 keeps depth untouched,
/// a queue above 2500 is drawn in the transparent pass. Keywords switch shader variants: "_ALPHATEST_ON" cuts
/// out below "_Cutoff", "_ALPHABLEND_ON" keeps the colour's alpha (without it the shader writes opaque
/// alpha), "_ALPHAPREMULTIPLY_ON" multiplies colour by alpha.
class Material {
public:
    static constexpr int QUEUE_GEOMETRY = 2000;
    static constexpr int QUEUE_ALPHA_TEST = 2450;
    static constexpr int QUEUE_TRANSPARENT = 3000;
    /// Queues above this are transparent.
    static constexpr int QUEUE_LAST_OPAQUE = 2500;

    /// A material of a built-in shader ("Standard" when the name is unknown, with an error line).
    explicit Material(std::string_view shaderName = "Standard");
    Material(const Material& other);
    Material& operator=(const Material& other);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    const std::string& ShaderName() const;
    const ShaderInfo& Shader() const { return *_shader; }
    /// Switches shader, keeping the values; false (nothing changed, an error line) for an unknown shader.
    bool SetShader(std::string_view shaderName);

    void SetColor(std::string_view name, const Color& color);
    Color GetColor(std::string_view name) const;
    /// The main colour, "_Color".
    void SetColor(const Color& color) { SetColor("_Color", color); }
    Color GetColor() const { return GetColor("_Color"); }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(std::string_view name) const;
    void SetVector(std::string_view name, const Vector4& value);
    Vector4 GetVector(std::string_view name) const;

    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    /// The texture set under the name, or nullptr (the shader then samples white).
    const std::shared_ptr<Texture>& GetTexture(std::string_view name) const;
    void SetTextureScale(std::string_view name, const Vector2& scale);
    Vector2 GetTextureScale(std::string_view name) const;
    void SetTextureOffset(std::string_view name, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view name) const;
    /// Scale in xy, offset in zw.
    Vector4 GetTextureScaleOffset(std::string_view name) const;
    /// True when the shader reads the property or a value was set under the name.
    bool HasProperty(std::string_view name) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    /// Enabled keywords, sorted.
    const std::vector<std::string>& Keywords() const { return _keywords; }

    /// The queue in use: the one set, or the shader's.
    int RenderQueue() const { return _renderQueue >= 0 ? _renderQueue : ShaderQueue(); }
    /// -1 goes back to the shader's queue.
    void SetRenderQueue(int queue)
    {
        _renderQueue = queue < 0 ? -1 : queue;
        Changed();
    }
    /// Worked out once per change of the material, not on every draw.
    const MaterialState& State() const;

    /// One value the shader reads, as the renderer hands it over: the property's name, its value (colours and
    /// numbers widened to four floats) and, for a texture, the texture (nullptr: white) and the name of its
    /// scale-and-offset uniform.
    struct Binding {
        const char* name = nullptr;
        ShaderPropertyType type;
        Vector4 value{0.0f};
        const Texture* texture = nullptr;
        std::string scaleOffsetName;
    };
    /// The values of every property of the shader, in the shader's order, looked up once per change.
    const std::vector<Binding>& Bindings() const;

    /// Moves on with every change, for caches of derived values.
    uint32_t Version() const { return _version; }
    /// Process-wide identity; a copy has its own.
    uint64_t Uid() const { return _uid; }

    /// Loads an image for a material's "file" texture entry; the default loads the texture resource of that path.
    using TextureLoader = std::function<std::shared_ptr<Texture>(const std::string& path, std::string& error)>;

    /// Reads a material from JSON:
    ///   { "shader": "Standard", "renderQueue": 2000, "color": "#FF8800",
    ///     "colors": {"_EmissionColor": [0, 0, 0, 1]}, "floats": {"_Mode": 0}, "ints": {"_ZWrite": 1},
    ///     "vectors": {...}, "keywords": ["_ALPHABLEND_ON"],
    ///     "textures": {"_MainTex": {"file": "Textures/Grid" | "checker": {"size": 64, "cells": 8,
    ///                  "colors": [a, b]} | "gradient": {"from": c, "to": c, "vertical": true},
    ///                  "scale": [1, 1], "offset": [0, 0], "filter": "Point"|"Bilinear", "wrap": "Repeat"|"Clamp"}} }
    /// Every key is checked: unknown keys, wrong kinds and unknown shaders give nullptr and a message naming
    /// `source` and the JSON location.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& json, const std::string& source, std::string& error,
                                              const TextureLoader& loadTexture = {});
    /// Reads a material file (FromJson on its content). Registered as the loader of material resources, so
    /// Resources::Load<Material>("Materials/Grass") reads Src/Resources/Materials/Grass.json once and shares it.
    [[nodiscard]] static std::shared_ptr<Material> LoadFromFile(const std::string& path, std::string& error,
                                                                const TextureLoader& loadTexture = {});

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vector2 scale{1.0f};
        Vector2 offset{0.0f};
    };
    int ShaderQueue() const;
    void Changed() { ++_version; }

    std::string _name = "Material";
    const ShaderInfo* _shader = nullptr;
    std::map<std::string, Vector4, std::less<>> _colors;
    std::map<std::string, float, std::less<>> _numbers;
    std::map<std::string, Vector4, std::less<>> _vectors;
    std::map<std::string, TextureSlot, std::less<>> _textures;
    std::vector<std::string> _keywords;
    int _renderQueue = -1;
    uint32_t _version = 1;
    uint64_t _uid = 0;

    // Derived from the values above; a version of 0 is never current.
    mutable MaterialState _state;
    mutable uint32_t _stateVersion = 0;
    mutable std::vector<Binding> _bindings;
    mutable uint32_t _bindingsVersion = 0;
};

} // namespace Engine
