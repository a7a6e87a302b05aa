#pragma once

#include "engine/render/RenderDevice.h"

#include <memory>
#include <string>

namespace Engine {

/// The render device on OpenGL 3.3 core or OpenGL ES 3.0 (the context must be current on this thread).
/// The scene is drawn into a multisampled framebuffer of its own, resolved into a plain one that the
/// interface is drawn on, read back for screenshots and copied to the window at the end of the frame.
class GlDevice final : public RenderDevice {
public:
    /// `samples`: multisampling of the scene (0 or 1 for none; clamped to what the GPU offers).
    GlDevice(ShaderDialect dialect, int samples = 4);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    /// Checks the context and sets up shared objects; false with a reason when it cannot draw.
    [[nodiscard]] bool Initialize(std::string& error);
    /// The GL's renderer and version strings, for logs.
    std::string Description() const;
    int Samples() const;
    /// Waits until the GPU has finished everything sent so far (timing, benchmarks).
    void Finish();
    /// How often the end of a frame asks the GL for errors: every `frames` frames (1, the default, is each one).
    /// In a browser each question waits for the GPU process to catch up with every command sent, so the page
    /// asks only now and then (an error is still logged, only later). The first error is logged once.
    void SetErrorCheckInterval(int frames);

    ShaderDialect Dialect() const override;
    GpuHandle CreateProgram(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
                            std::string& error) override;
    void DestroyProgram(GpuHandle program) override;
    GpuHandle UploadMesh(GpuHandle existing, const Mesh& mesh) override;
    void DestroyMesh(GpuHandle mesh) override;
    GpuHandle UploadTexture(GpuHandle existing, const Texture& texture) override;
    void DestroyTexture(GpuHandle texture) override;

    void BeginFrame(int width, int height) override;
    void SetViewport(int x, int y, int width, int height) override;
    void Clear(bool color, const Color& clearColor, bool depth) override;
    void SetScissor(bool enabled, int x, int y, int width, int height) override;
    void SetState(const PipelineState& state) override;
    void UseProgram(GpuHandle program) override;
    void SetUniform(const char* name, float value) override;
    void SetUniform(const char* name, const Vector2& value) override;
    void SetUniform(const char* name, const Vector3& value) override;
    void SetUniform(const char* name, const Vector4& value) override;
    void SetUniform(const char* name, const Matrix4& value) override;
    void SetUniformInt(const char* name, int value) override;
    void BindTexture(int unit, GpuHandle texture, const char* samplerName) override;
    void DrawMesh(GpuHandle mesh, const float* instances, size_t instanceCount, const InstanceLayout& layout) override;
    bool SupportsShadowMaps() const override;
    bool BeginShadowPass(int size) override;
    void EndShadowPass() override;
    void BindShadowMap(int unit, const char* samplerName) override;
    void ResolveScene() override;
    void EndFrame() override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
