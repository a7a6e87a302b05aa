/*
 * Keeps one piece of state, a handle counter, and answers each call at once, so frames run through
 * the renderer with no graphics context behind them. Programs, meshes and textures draw from that
 * same counter, so a new handle never equals one given earlier to another kind. Draws, state
 * changes and uniforms have empty bodies, and destroyed handles are not reused.
 */
#pragma once

#include "engine/render/RenderDevice.h"

/// A render device that draws nothing: what the renderer itself costs on the CPU (culling, sorting, batching,
/// uniforms), with every program, mesh and texture accepted.
class NullDevice : public Engine::RenderDevice {
public:
    Engine::ShaderDialect Dialect() const override { return Engine::ShaderDialect::Desktop330; }
    Engine::GpuHandle CreateProgram(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        // Counting up before returning makes the first handle 1; 0 must stay free, since the
        // uploads below read it as "none yet".
        return ++_next;
    }
    void DestroyProgram(Engine::GpuHandle) override {}
    Engine::GpuHandle UploadMesh(Engine::GpuHandle existing, const Engine::Mesh&) override
    {
        // With _next at 4, an existing 3 comes back as 3, while 0 gets 5.
        return existing ? existing : ++_next;
    }
    void DestroyMesh(Engine::GpuHandle) override {}
    Engine::GpuHandle UploadTexture(Engine::GpuHandle existing, const Engine::Texture&) override
    {
        return existing ? existing : ++_next;
    }
    void DestroyTexture(Engine::GpuHandle) override {}
    void BeginFrame(int, int) override {}
    void SetViewport(int, int, int, int) override {}
    void Clear(bool, const Engine::Color&, bool) override {}
    void SetScissor(bool, int, int, int, int) override {}
    void SetState(const Engine::PipelineState&) override {}
    void UseProgram(Engine::GpuHandle) override {}
    void SetUniform(const char*, float) override {}
    void SetUniform(const char*, const Engine::Vector2&) override {}
    void SetUniform(const char*, const Engine::Vector3&) override {}
    void SetUniform(const char*, const Engine::Vector4&) override {}
    void SetUniform(const char*, const Engine::Matrix4&) override {}
    void SetUniformInt(const char*, int) override {}
    void BindTexture(int, Engine::GpuHandle, const char*) override {}
    void DrawMesh(Engine::GpuHandle, const float*, size_t, const Engine::InstanceLayout&) override {}
    void ResolveScene() override {}
    void EndFrame() override {}
    // Returning false leaves the caller's vector and sizes as they were.
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

private:
    Engine::GpuHandle _next = 0;
};
