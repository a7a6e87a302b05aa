#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class Mesh;
class Texture;

/// A GPU object made by a device; 0 is none.
using GpuHandle = uint32_t;

/// Blend factors, numbered as the content's "_SrcBlend" / "_DstBlend" integers are.
enum class BlendFactor : uint8_t {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

/// Which faces are dropped, numbered as the content's "_Cull" integer is.
enum class CullMode : uint8_t { Off = 0, Front = 1, Back = 2 };
enum class DepthTest : uint8_t { Off, Less, LessEqual };

/// Fixed-function state of one draw.
struct PipelineState {
    bool blend = false;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor dstBlend = BlendFactor::Zero;
    bool depthWrite = true;
    DepthTest depthTest = DepthTest::LessEqual;
    CullMode cull = CullMode::Back;
    bool polygonOffset = false; // pulls decals (blob shadows) in front of the surface they lie on
    bool operator==(const PipelineState&) const = default;
};

/// One per-instance attribute: `components` floats at `offset` floats into each instance record.
/// A 4x4 matrix is four attributes on consecutive locations.
struct InstanceAttribute {
    uint8_t location;
    uint8_t components;
    uint16_t offset;
};

/// How the per-instance records of a draw are laid out.
struct InstanceLayout {
    uint16_t stride = 0; // floats per instance
    std::vector<InstanceAttribute> attributes;
};

/// Vertex attribute locations every shader uses (the mesh's own vertex format, then instance data from 4).
enum VertexLocation : uint8_t {
    LOCATION_POSITION = 0,
    LOCATION_NORMAL = 1,
    LOCATION_UV = 2,
    LOCATION_COLOR = 3,
    LOCATION_INSTANCE = 4,
};

/// Source language of the shaders a device compiles.
enum class ShaderDialect : uint8_t { Desktop330, Es300 };

/// The GPU as the renderer sees it. Everything that touches a graphics API lives behind this interface (in
/// engine/platform), so that sorting, batching and material state can be tested with a recording fake.
/// Draws go to the scene target (multisampled) until ResolveScene; later draws (the interface) go to the
/// resolved image, which EndFrame shows in the window and ReadPixels reads.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual ShaderDialect Dialect() const = 0;

    /// 0 with the compiler's message in `error` when the program does not build.
    virtual GpuHandle CreateProgram(const std::string& name, const std::string& vertexSource,
                                    const std::string& fragmentSource, std::string& error) = 0;
    virtual void DestroyProgram(GpuHandle program) = 0;
    /// Creates or (with a non-zero handle) refills a mesh's vertex and index buffers.
    virtual GpuHandle UploadMesh(GpuHandle existing, const Mesh& mesh) = 0;
    virtual void DestroyMesh(GpuHandle mesh) = 0;
    /// Creates or refills a texture from its pixels and sampling settings.
    virtual GpuHandle UploadTexture(GpuHandle existing, const Texture& texture) = 0;
    virtual void DestroyTexture(GpuHandle texture) = 0;

    /// Starts a frame of `width` x `height` pixels.
    virtual void BeginFrame(int width, int height) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void Clear(bool color, const Color& clearColor, bool depth) = 0;
    /// Pixels outside the rectangle (origin bottom left) are left alone; a zero-size rectangle turns it off.
    virtual void SetScissor(bool enabled, int x, int y, int width, int height) = 0;
    virtual void SetState(const PipelineState& state) = 0;
    virtual void UseProgram(GpuHandle program) = 0;
    // Uniforms of the program in use; names it does not have are ignored.
    virtual void SetUniform(const char* name, float value) = 0;
    virtual void SetUniform(const char* name, const Vector2& value) = 0;
    virtual void SetUniform(const char* name, const Vector3& value) = 0;
    virtual void SetUniform(const char* name, const Vector4& value) = 0;
    virtual void SetUniform(const char* name, const Matrix4& value) = 0;
    virtual void SetUniformInt(const char* name, int value) = 0;
    /// Binds a texture to a unit and points the program's sampler `samplerName` at it.
    virtual void BindTexture(int unit, GpuHandle texture, const char* samplerName) = 0;
    /// Draws `instanceCount` copies of a mesh; `instances` holds `instanceCount` records of `layout`.
    virtual void DrawMesh(GpuHandle mesh, const float* instances, size_t instanceCount, const InstanceLayout& layout) = 0;
    /// Whether BeginShadowPass can work; without shadow maps the renderer draws blob shadows instead.
    virtual bool SupportsShadowMaps() const { return false; }
    /// Sends the draws that follow, depth only, into the shadow map of `size` x `size` texels (made or remade
    /// at that size), cleared; false when it cannot be made.
    virtual bool BeginShadowPass(int size)
    {
        (void)size;
        return false;
    }
    /// Draws go back to the scene target, at the whole frame's viewport.
    virtual void EndShadowPass() {}
    /// Points the program's depth-comparing sampler `samplerName` at the shadow map, bound to `unit`. Done for
    /// every program that may have one, map or not: its sampler must never share a unit with a plain one.
    virtual void BindShadowMap(int unit, const char* samplerName)
    {
        (void)unit;
        (void)samplerName;
    }
    /// Resolves the multisampled scene into the image the interface is drawn on.
    virtual void ResolveScene() = 0;
    /// Shows the resolved image in the window (the window then swaps buffers).
    virtual void EndFrame() = 0;
    /// The resolved image of the last frame as RGBA8, bottom row first.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

} // namespace Engine
