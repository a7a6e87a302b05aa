/*
 * Implements the render device in memory. Program and mesh handles are positions in the name lists
 * plus one, so 0 stays free for "none". The bound program, the pipeline state and the uniforms
 * persist between calls, and DrawMesh copies them into a Draw together with the instance data.
 * BeginFrame drops the recorded draws but keeps handles, uniforms and counters, so a test reads
 * draws before the next frame and sees uploads across frames.
 */
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

#include <map>
#include <string>
#include <vector>

/// A render device that draws nothing and remembers every call, so the renderer's choices can be checked
/// without a GPU.
class RecordingDevice : public Engine::RenderDevice {
public:
    // A copy of all that was in force at one DrawMesh call, so later state changes do not alter
    // it. The instances lie flat, one after another, each as long as the layout's stride.
    struct Draw {
        std::string program;
        Engine::GpuHandle mesh = 0;
        std::string meshName;
        size_t instanceCount = 0;
        std::vector<float> instances;
        Engine::PipelineState state;
        std::map<std::string, Engine::Vector4> uniforms; // floats in x
    };

    Engine::ShaderDialect Dialect() const override { return Engine::ShaderDialect::Desktop330; }
    Engine::GpuHandle CreateProgram(const std::string& name, const std::string&, const std::string&,
                                    std::string&) override
    {
        programs.push_back(name);
        // The size after adding: the first program is 1. Names are never removed, so a handle
        // stays valid even after DestroyProgram.
        return static_cast<Engine::GpuHandle>(programs.size());
    }
    void DestroyProgram(Engine::GpuHandle) override {}
    Engine::GpuHandle UploadMesh(Engine::GpuHandle existing, const Engine::Mesh& mesh) override
    {
        // Counts repeated uploads as well; one to an existing handle keeps that handle and its
        // first name.
        ++meshUploads;
        if (existing)
            return existing;
        meshNames.push_back(mesh.Name());
        return static_cast<Engine::GpuHandle>(meshNames.size());
    }
    void DestroyMesh(Engine::GpuHandle) override { ++meshesDestroyed; }
    Engine::GpuHandle UploadTexture(Engine::GpuHandle existing, const Engine::Texture&) override
    {
        ++textureUploads;
        return existing ? existing : ++textureCount;
    }
    void DestroyTexture(Engine::GpuHandle) override {}
    void BeginFrame(int w, int h) override
    {
        // Pointers handed out by DrawsOf end here.
        draws.clear();
        width = w;
        height = h;
        ++frames;
    }
    void SetViewport(int, int, int, int) override {}
    void Clear(bool, const Engine::Color&, bool) override {}
    void SetScissor(bool, int, int, int, int) override {}
    void SetState(const Engine::PipelineState& s) override { state = s; }
    void UseProgram(Engine::GpuHandle program) override { current = program; }
    // Values belong to the program bound at the time, as in OpenGL, and last until overwritten.
    // Shorter types are filled up with zeros: 0.5 is kept as (0.5, 0, 0, 0).
    void SetUniform(const char* name, float v) override { uniforms[current][name] = Engine::Vector4(v, 0, 0, 0); }
    void SetUniform(const char* name, const Engine::Vector2& v) override
    {
        uniforms[current][name] = Engine::Vector4(v, 0, 0);
    }
    void SetUniform(const char* name, const Engine::Vector3& v) override
    {
        uniforms[current][name] = Engine::Vector4(v, 0);
    }
    void SetUniform(const char* name, const Engine::Vector4& v) override { uniforms[current][name] = v; }
    void SetUniform(const char*, const Engine::Matrix4&) override {}
    void SetUniformInt(const char* name, int v) override
    {
        uniforms[current][name] = Engine::Vector4(static_cast<float>(v), 0, 0, 0);
    }
    void BindTexture(int, Engine::GpuHandle, const char*) override {}
    void DrawMesh(Engine::GpuHandle mesh, const float* data, size_t count, const Engine::InstanceLayout& layout) override
    {
        Draw d;
        d.program = current ? programs[current - 1] : "";
        d.mesh = mesh;
        d.meshName = mesh ? meshNames[mesh - 1] : "";
        d.instanceCount = count;
        // The stride counts floats, not bytes: 3 instances of stride 20 copy 60 values.
        d.instances.assign(data, data + count * layout.stride);
        d.state = state;
        d.uniforms = uniforms[current];
        draws.push_back(std::move(d));
    }
    void ResolveScene() override {}
    void EndFrame() override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

    /// Draws whose program name starts with `prefix` ("Standard", "Sky", "BlobShadow", ...).
    std::vector<const Draw*> DrawsOf(const std::string& prefix) const
    {
        // The pointers lead into draws, so another DrawMesh may move what they point to.
        std::vector<const Draw*> out;
        // rfind with position 0 can only match at the start, which makes it a prefix test that
        // does not search the rest of the name.
        for (const Draw& d : draws)
            if (d.program.rfind(prefix, 0) == 0)
                out.push_back(&d);
        return out;
    }

    std::vector<std::string> programs;
    std::vector<std::string> meshNames;
    std::vector<Draw> draws;
    std::map<Engine::GpuHandle, std::map<std::string, Engine::Vector4>> uniforms;
    Engine::GpuHandle current = 0;
    Engine::PipelineState state;
    int width = 0, height = 0, frames = 0, meshUploads = 0, meshesDestroyed = 0, textureUploads = 0;
    Engine::GpuHandle textureCount = 0;
};
