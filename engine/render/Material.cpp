/*
 * Holds a shader choice with named property values, and turns them into the bindings and pipeline
 * state a draw needs. Values live in one map per kind; a getter looks there first, then at the
 * shader's default, then falls back to a neutral value. The setters here call Changed(), and
 * Bindings() and State() rebuild their cached results when _version no longer matches the version
 * they were built from. The second half builds materials from JSON: LoadFromFile parses the text,
 * FromJson fills a new material key by key, and the first error discards it. A loader registered
 * at startup connects this to Resources.
 */
#include "engine/render/Material.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace Engine {

namespace {
// Each constructed material takes the next id, copies included; assignment leaves the target's id
// alone.
uint64_t g_nextMaterialUid = 1;

// Finds a shader by name, or logs the miss and falls back to Standard, so a material's _shader is
// never null. Standard itself must be in the library, because that second result is dereferenced
// unchecked. The forMaterials flag is not tested here, unlike in SetShader and FromJson.
const ShaderInfo& ShaderOrStandard(std::string_view name)
{
    if (const ShaderInfo* shader = ShaderLibrary::Find(name))
        return *shader;
    Log::Error("Material: unknown shader \"" + std::string(name) + "\", using Standard.");
    return *ShaderLibrary::Find("Standard");
}
} // namespace

Material::Material(std::string_view shaderName) : _shader(&ShaderOrStandard(shaderName)), _uid(g_nextMaterialUid++) {}

// Copies the settings but takes a new id, and leaves the cached bindings and state out, so the
// copy builds its own. Textures are shared with the source, not duplicated. A new settings field
// must be added both here and in operator=.
Material::Material(const Material& other)
    : _name(other._name), _shader(other._shader), _colors(other._colors), _numbers(other._numbers),
      _vectors(other._vectors), _textures(other._textures), _keywords(other._keywords),
      _renderQueue(other._renderQueue), _uid(g_nextMaterialUid++)
{
}

Material& Material::operator=(const Material& other)
{
    // Without this, assigning a material to itself would call Changed() and force a needless
    // rebuild.
    if (this == &other)
        return *this;
    _name = other._name;
    _shader = other._shader;
    _colors = other._colors;
    _numbers = other._numbers;
    _vectors = other._vectors;
    _textures = other._textures;
    _keywords = other._keywords;
    _renderQueue = other._renderQueue;
    // The target's cached bindings and state still describe its old values; this makes them stale.
    Changed();
    return *this;
}

const std::string& Material::ShaderName() const { return _shader->name; }

// Switches the shader only if the name is known and meant for materials; otherwise it logs,
// returns false and changes nothing. Stored values stay in their maps, so those whose names the
// new shader also declares carry over.
bool Material::SetShader(std::string_view shaderName)
{
    const ShaderInfo* shader = ShaderLibrary::Find(shaderName);
    if (!shader || !shader->forMaterials) {
        Log::Error("Material " + _name + ": unknown shader \"" + std::string(shaderName) + "\".");
        return false;
    }
    _shader = shader;
    Changed();
    return true;
}

void Material::SetColor(std::string_view name, const Color& color)
{
    _colors.insert_or_assign(std::string(name), color.ToVec4());
    Changed();
}

// The material's own value wins, then the shader's default if the property is declared as a
// colour, then Color::Clear(). A name declared with another type counts as having no default.
Color Material::GetColor(std::string_view name) const
{
    if (auto it = _colors.find(name); it != _colors.end())
        return {it->second.x, it->second.y, it->second.z, it->second.w};
    if (const ShaderProperty* p = _shader->FindProperty(name); p && p->type == ShaderPropertyType::Color)
        return {p->defaultValue.x, p->defaultValue.y, p->defaultValue.z, p->defaultValue.w};
    return Color::Clear();
}

void Material::SetFloat(std::string_view name, float value)
{
    _numbers.insert_or_assign(std::string(name), value);
    Changed();
}

float Material::GetFloat(std::string_view name) const
{
    if (auto it = _numbers.find(name); it != _numbers.end())
        return it->second;
    if (const ShaderProperty* p = _shader->FindProperty(name); p && p->type == ShaderPropertyType::Float)
        return p->defaultValue.x;
    return 0.0f;
}

// Integers are read through the float map, so they are rounded rather than cut off: 1.9999 gives
// 2, where a plain cast would give 1.
int Material::GetInt(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }

void Material::SetVector(std::string_view name, const Vector4& value)
{
    _vectors.insert_or_assign(std::string(name), value);
    Changed();
}

Vector4 Material::GetVector(std::string_view name) const
{
    if (auto it = _vectors.find(name); it != _vectors.end())
        return it->second;
    if (const ShaderProperty* p = _shader->FindProperty(name); p && p->type == ShaderPropertyType::Vector)
        return p->defaultValue;
    return Vector4(0.0f);
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture)
{
    auto it = _textures.find(name);
    // A slot is created by whichever of texture, scale or offset is set first, so the three may be
    // set in any order. The lookup uses the name as given; a std::string is built only for a new
    // slot.
    if (it == _textures.end())
        it = _textures.emplace(std::string(name), TextureSlot{}).first;
    it->second.texture = std::move(texture);
    Changed();
}

const std::shared_ptr<Texture>& Material::GetTexture(std::string_view name) const
{
    // The method returns a reference, so a missing slot needs an empty pointer that outlives the
    // call.
    static const std::shared_ptr<Texture> none;
    auto it = _textures.find(name);
    return it != _textures.end() ? it->second.texture : none;
}

// May create a slot that has no texture yet: GetTexture then returns null for the name, while
// HasProperty answers true.
void Material::SetTextureScale(std::string_view name, const Vector2& scale)
{
    auto it = _textures.find(name);
    if (it == _textures.end())
        it = _textures.emplace(std::string(name), TextureSlot{}).first;
    it->second.scale = scale;
    Changed();
}

Vector2 Material::GetTextureScale(std::string_view name) const
{
    auto it = _textures.find(name);
    return it != _textures.end() ? it->second.scale : Vector2(1.0f);
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset)
{
    auto it = _textures.find(name);
    if (it == _textures.end())
        it = _textures.emplace(std::string(name), TextureSlot{}).first;
    it->second.offset = offset;
    Changed();
}

Vector2 Material::GetTextureOffset(std::string_view name) const
{
    auto it = _textures.find(name);
    return it != _textures.end() ? it->second.offset : Vector2(0.0f);
}

// Packs scale into x, y and offset into z, w: scale (2, 2) with offset (0.5, 0) gives (2, 2, 0.5,
// 0). An unset slot gives (1, 1, 0, 0), which leaves texture coordinates as they are.
Vector4 Material::GetTextureScaleOffset(std::string_view name) const
{
    const Vector2 s = GetTextureScale(name);
    const Vector2 o = GetTextureOffset(name);
    return {s.x, s.y, o.x, o.y};
}

// True for what the shader declares, even if never set here, and also for stored values the
// current shader does not declare, such as those kept across SetShader.
bool Material::HasProperty(std::string_view name) const
{
    return _shader->FindProperty(name) || _colors.count(name) || _numbers.count(name) || _vectors.count(name) ||
           _textures.count(name);
}

void Material::EnableKeyword(std::string_view keyword)
{
    // The keywords stay sorted and free of duplicates, which both binary searches below depend on.
    // With A and C enabled, B is inserted at C's position and gives A, B, C. Enabling a keyword
    // twice returns early and leaves the version alone.
    auto it = std::lower_bound(_keywords.begin(), _keywords.end(), keyword);
    if (it != _keywords.end() && *it == keyword)
        return;
    _keywords.insert(it, std::string(keyword));
    Changed();
}

void Material::DisableKeyword(std::string_view keyword)
{
    auto it = std::lower_bound(_keywords.begin(), _keywords.end(), keyword);
    if (it == _keywords.end() || *it != keyword)
        return;
    _keywords.erase(it);
    Changed();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const
{
    return std::binary_search(_keywords.begin(), _keywords.end(), keyword);
}

int Material::ShaderQueue() const { return _shader->renderQueue; }

// Lists one entry per property the shader declares, in the shader's order, with the value the
// getters resolve; stored values the shader does not declare are left out. The returned reference
// is to the cache, so its contents are replaced when a call follows a change.
const std::vector<Material::Binding>& Material::Bindings() const
{
    if (_bindingsVersion == _version)
        return _bindings;
    _bindings.clear();
    _bindings.reserve(_shader->properties.size());
    for (const ShaderProperty& p : _shader->properties) {
        Binding b;
        // Borrowed from the shader's own property list, so the binding is valid only as long as
        // that list stays in place.
        b.name = p.name.c_str();
        b.type = p.type;
        switch (p.type) {
        case ShaderPropertyType::Color: {
            const Color c = GetColor(p.name);
            b.value = Vector4(c.r, c.g, c.b, c.a);
            break;
        }
        case ShaderPropertyType::Float: b.value = Vector4(GetFloat(p.name), 0.0f, 0.0f, 0.0f); break;
        case ShaderPropertyType::Vector: b.value = GetVector(p.name); break;
        case ShaderPropertyType::Texture:
            // A raw pointer: the slot's shared_ptr keeps the texture alive. Replacing the texture
            // calls Changed(), so the next Bindings() call picks up the new pointer.
            b.texture = GetTexture(p.name).get();
            b.value = GetTextureScaleOffset(p.name);
            // The scale and offset travel under a second name made from the texture's: a property
            // "_MainTex" gets "_MainTex_ST". This string is built here, so the binding owns it,
            // unlike name.
            b.scaleOffsetName = p.name + "_ST";
            break;
        }
        _bindings.push_back(std::move(b));
    }
    _bindingsVersion = _version;
    return _bindings;
}

// Derives queue, blending, depth and culling from ordinary float properties, so content files can
// set them like any other value. The result is cached in the same way as Bindings().
const MaterialState& Material::State() const
{
    if (_stateVersion == _version)
        return _state;
    MaterialState& state = _state;
    // Resetting first ensures that nothing from the previous shader or values is left in the
    // reused object.
    state = MaterialState{};
    state.renderQueue = RenderQueue();
    state.transparent = state.renderQueue > QUEUE_LAST_OPAQUE;
    // Turns a number into a blend factor only if it lies within the enum's range; a negative or
    // too large one takes the fallback instead of becoming an invalid enum value.
    auto factor = [&](const char* name, BlendFactor fallback) {
        const int value = GetInt(name);
        return value >= 0 && value <= static_cast<int>(BlendFactor::OneMinusSrcAlpha) ? static_cast<BlendFactor>(value)
                                                                                       : fallback;
    };
    PipelineState& p = state.pipeline;
    p.srcBlend = factor("_SrcBlend", BlendFactor::One);
    p.dstBlend = factor("_DstBlend", BlendFactor::Zero);
    // One and Zero mean source * 1 + target * 0, which is plain overwriting, so blending can stay
    // off. Any other pair turns it on, whatever the render queue is.
    p.blend = !(p.srcBlend == BlendFactor::One && p.dstBlend == BlendFactor::Zero);
    p.depthWrite = GetInt("_ZWrite") != 0;
    p.depthTest = DepthTest::LessEqual;
    const int cull = GetInt("_Cull");
    // Only 0 and 1 are special; every other number, negative ones included, culls back faces.
    p.cull = cull == 0 ? CullMode::Off : cull == 1 ? CullMode::Front : CullMode::Back;
    p.polygonOffset = GetFloat("_ZOffset") != 0.0f;
    _stateVersion = _version;
    return state;
}

// ---- content files ----

namespace {

// Reads one texture slot: where the image comes from, its scale and offset, and its filter and
// wrap. The material is touched only at the end, so an entry that fails leaves its slot as it was.
// If several sources are given, the last one visited wins; the default nlohmann object visits keys
// in sorted order, so gradient replaces file, and file replaces checker.
bool ReadTextureEntry(const nlohmann::json& j, Material& material, const std::string& property, FieldReader& reader,
                      const Material::TextureLoader& loadTexture)
{
    if (!j.is_object()) {
        reader.Error("expected a texture entry: an object with \"file\", \"checker\" or \"gradient\"");
        return false;
    }
    std::shared_ptr<Texture> texture;
    Vector2 scale(1.0f), offset(0.0f);
    // These tell an absent key from one that spells out the default, so an absent key sets
    // nothing.
    bool hasScale = false, hasOffset = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(reader, it.key());
        const nlohmann::json& v = it.value();
        if (it.key() == "file") {
            std::string path;
            if (!FieldCodec<std::string>::Read(v, path, reader))
                return false;
            std::string error;
            texture = loadTexture(path, error);
            if (!texture) {
                reader.Error(error.empty() ? "cannot load texture " + path : error);
                return false;
            }
        } else if (it.key() == "checker") {
            int size = 64, cells = 8;
            Color a = Color::White(), b = Color::FromBytes(200, 200, 200);
            if (!v.is_object()) {
                reader.Error("expected {\"size\", \"cells\", \"colors\"}");
                return false;
            }
            for (auto c = v.begin(); c != v.end(); ++c) {
                FieldLocation inner(reader, c.key());
                if (c.key() == "size") {
                    if (!FieldCodec<int>::Read(c.value(), size, reader))
                        return false;
                } else if (c.key() == "cells") {
                    if (!FieldCodec<int>::Read(c.value(), cells, reader))
                        return false;
                } else if (c.key() == "colors") {
                    std::vector<Color> colors;
                    if (!FieldCodec<std::vector<Color>>::Read(c.value(), colors, reader))
                        return false;
                    if (colors.size() != 2) {
                        reader.Error("expected two colours");
                        return false;
                    }
                    a = colors[0];
                    b = colors[1];
                } else {
                    reader.Error("unknown key (expected size, cells or colors)");
                    return false;
                }
            }
            // Tested after the loop, when both numbers are final in whatever order their keys
            // came. A size of 0 or 4097, or 0 cells, is refused before a texture is made.
            if (size < 1 || size > 4096 || cells < 1) {
                reader.Error("checker size must be 1 to 4096 and cells at least 1");
                return false;
            }
            texture = Texture::Checker(size, cells, a, b);
        } else if (it.key() == "gradient") {
            Color from = Color::Black(), to = Color::White();
            bool vertical = true;
            if (!v.is_object()) {
                reader.Error("expected {\"from\", \"to\", \"vertical\"}");
                return false;
            }
            for (auto c = v.begin(); c != v.end(); ++c) {
                FieldLocation inner(reader, c.key());
                bool ok = true;
                if (c.key() == "from")
                    ok = FieldCodec<Color>::Read(c.value(), from, reader);
                else if (c.key() == "to")
                    ok = FieldCodec<Color>::Read(c.value(), to, reader);
                else if (c.key() == "vertical")
                    ok = FieldCodec<bool>::Read(c.value(), vertical, reader);
                else {
                    reader.Error("unknown key (expected from, to or vertical)");
                    ok = false;
                }
                if (!ok)
                    return false;
            }
            // The two sizes swap with the direction, so the 64 steps run along the gradient and
            // only 4 across it.
            texture = vertical ? Texture::Gradient(4, 64, from, to, true) : Texture::Gradient(64, 4, from, to, false);
        } else if (it.key() == "scale") {
            if (!FieldCodec<Vector2>::Read(v, scale, reader))
                return false;
            hasScale = true;
        } else if (it.key() == "offset") {
            if (!FieldCodec<Vector2>::Read(v, offset, reader))
                return false;
            hasOffset = true;
        } else if (it.key() == "filter" || it.key() == "wrap") {
            // Applied below, once the texture exists.
        } else {
            reader.Error("unknown key (expected file, checker, gradient, scale, offset, filter or wrap)");
            return false;
        }
    }
    // This has to wait for the loop to end: "filter" sorts before "gradient", so the texture may
    // not exist when the key is met. An entry with filter or wrap but no source is an error.
    if (j.contains("filter") || j.contains("wrap")) {
        if (!texture) {
            reader.Error("filter and wrap need a texture (file, checker or gradient)");
            return false;
        }
        if (j.contains("filter")) {
            FieldLocation at(reader, "filter");
            const nlohmann::json& f = j["filter"];
            // Filter and wrap are set on the texture itself, not on the material's slot, so other
            // holders of the same texture object see the change too.
            if (f == "Point")
                texture->SetFilter(FilterMode::Point);
            else if (f == "Bilinear")
                texture->SetFilter(FilterMode::Bilinear);
            else {
                reader.Error("expected \"Point\" or \"Bilinear\"");
                return false;
            }
        }
        if (j.contains("wrap")) {
            FieldLocation at(reader, "wrap");
            const nlohmann::json& w = j["wrap"];
            if (w == "Repeat")
                texture->SetWrap(WrapMode::Repeat);
            else if (w == "Clamp")
                texture->SetWrap(WrapMode::Clamp);
            else {
                reader.Error("expected \"Repeat\" or \"Clamp\"");
                return false;
            }
        }
    }
    // An entry may give only scale or offset; the slot then exists without a texture.
    if (texture)
        material.SetTexture(property, texture);
    if (hasScale)
        material.SetTextureScale(property, scale);
    if (hasOffset)
        material.SetTextureOffset(property, offset);
    return true;
}

// Reads an object of names to values of one type and hands each pair to `apply` as soon as it is
// read. A bad value stops the loop with the earlier pairs already applied; FromJson copes by
// discarding the whole material.
template <class T, class Apply>
bool ReadTable(const nlohmann::json& j, FieldReader& reader, Apply apply)
{
    if (!j.is_object()) {
        reader.Error("expected an object of property names to values");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(reader, it.key());
        T value{};
        if (!FieldCodec<T>::Read(it.value(), value, reader))
            return false;
        apply(it.key(), value);
    }
    return true;
}

// The loader FromJson uses when the caller passes none: paths are then resolved by Resources.
std::shared_ptr<Texture> LoadResourceTexture(const std::string& path, std::string& error)
{
    return Resources::LoadChecked<Texture>(path, error);
}

} // namespace

// Builds a material from parsed JSON, or returns null with the reader's message in `error`. The
// shader is settled first because the constructor needs it; the other keys then go through the
// setters one at a time until one fails. Unknown keys are errors, so a misspelt one does not pass
// unnoticed.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& json, const std::string& source, std::string& error,
                                             const TextureLoader& loadTexture)
{
    FieldReader reader(source);
    // Both branches yield a temporary, and binding it to a const reference keeps it alive until
    // the function returns.
    const TextureLoader& loader = loadTexture ? loadTexture : TextureLoader(LoadResourceTexture);
    if (!json.is_object()) {
        reader.Error("a material is a JSON object");
        error = reader.ErrorMessage();
        return nullptr;
    }
    std::string shaderName = "Standard";
    if (json.contains("shader")) {
        FieldLocation at(reader, "shader");
        if (!FieldCodec<std::string>::Read(json["shader"], shaderName, reader)) {
            error = reader.ErrorMessage();
            return nullptr;
        }
        const ShaderInfo* shader = ShaderLibrary::Find(shaderName);
        // Checked before construction, because the constructor would only log an unknown name and
        // go on with Standard. The message lists the usable shaders, separated by commas.
        if (!shader || !shader->forMaterials) {
            std::string known;
            for (const ShaderInfo& s : ShaderLibrary::All())
                if (s.forMaterials)
                    known += (known.empty() ? "" : ", ") + s.name;
            reader.Error("unknown shader \"" + shaderName + "\" (expected one of: " + known + ")");
            error = reader.ErrorMessage();
            return nullptr;
        }
    }
    auto material = std::make_shared<Material>(shaderName);
    // The source serves as the name until a "name" key replaces it; the registered loader below
    // relies on this to recognise an unnamed file.
    material->SetName(source);
    bool ok = true;
    for (auto it = json.begin(); ok && it != json.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        FieldLocation at(reader, key);
        if (key == "shader") {
            continue;
        } else if (key == "name") {
            std::string name;
            ok = FieldCodec<std::string>::Read(v, name, reader);
            if (ok)
                material->SetName(name);
        } else if (key == "renderQueue") {
            int queue = -1;
            ok = FieldCodec<int>::Read(v, queue, reader);
            // -1 is allowed as the mark for the shader's own queue, so -2 and 5001 are refused
            // while 0 and 5000 pass.
            if (ok && (queue < -1 || queue > 5000)) {
                reader.Error("render queue must be -1 (the shader's) or 0 to 5000");
                ok = false;
            }
            if (ok)
                material->SetRenderQueue(queue);
        } else if (key == "color") {
            Color c;
            ok = FieldCodec<Color>::Read(v, c, reader);
            if (ok)
                material->SetColor(c);
        } else if (key == "colors") {
            ok = ReadTable<Color>(v, reader, [&](const std::string& n, const Color& c) { material->SetColor(n, c); });
        } else if (key == "floats") {
            ok = ReadTable<float>(v, reader, [&](const std::string& n, float f) { material->SetFloat(n, f); });
        } else if (key == "ints") {
            ok = ReadTable<int>(v, reader, [&](const std::string& n, int i) { material->SetInt(n, i); });
        } else if (key == "vectors") {
            ok = ReadTable<Vector4>(v, reader, [&](const std::string& n, const Vector4& x) { material->SetVector(n, x); });
        } else if (key == "keywords") {
            std::vector<std::string> keywords;
            ok = FieldCodec<std::vector<std::string>>::Read(v, keywords, reader);
            // EnableKeyword sorts and drops repeats, so the file may list keywords in any order:
            // B, A, B ends up as A, B.
            for (size_t i = 0; ok && i < keywords.size(); ++i)
                material->EnableKeyword(keywords[i]);
        } else if (key == "textures") {
            if (!v.is_object()) {
                reader.Error("expected an object of texture properties");
                ok = false;
            }
            // The test of ok comes first so that a value that is not an object never reaches
            // t.key(), which throws for anything else.
            for (auto t = v.begin(); ok && t != v.end(); ++t) {
                FieldLocation inner(reader, t.key());
                ok = ReadTextureEntry(t.value(), *material, t.key(), reader, loader);
            }
        } else {
            reader.Error("unknown key (expected shader, name, renderQueue, color, colors, floats, ints, vectors, "
                         "keywords or textures)");
            ok = false;
        }
    }
    // Also catches an error that was reported to the reader while the step itself returned true.
    if (!ok || reader.HasError()) {
        error = reader.ErrorMessage();
        return nullptr;
    }
    return material;
}

// Reads and parses the file, then leaves the rest to FromJson with the path as source, so the path
// appears as the default name. Each failure returns null and sets `error`.
std::shared_ptr<Material> Material::LoadFromFile(const std::string& path, std::string& error,
                                                 const TextureLoader& loadTexture)
{
    std::string text;
    if (!FileSystem::ReadFile(path, text)) {
        error = path + ": cannot read the material file";
        return nullptr;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which has to
    // be tested before use.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = path + ": not valid JSON";
        return nullptr;
    }
    return FromJson(json, path, error, loadTexture);
}

namespace {
// Initialising this constant registers the loader during static initialisation, so RegisterLoader
// must work that early and not depend on another file's statics being ready.
const bool g_registered = [] {
    Resources::RegisterLoader<Material>(
        "material", {".json"},
        [](const std::string& fullPath, const std::string& resourcePath, std::string& error) {
            auto material = Material::LoadFromFile(fullPath, error);
            // A name equal to the full path means that the file gave none, so the resource path
            // takes its place. A file with its own "name" keeps it, unless that name is exactly
            // the full path.
            if (material && material->Name() == fullPath)
                material->SetName(resourcePath);
            return material;
        });
    return true;
}();
} // namespace

} // namespace Engine
