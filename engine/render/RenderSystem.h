#pragma once

#include "engine/scene/FrameSystem.h"
#include "engine/scene/TransformWatcher.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Bounds.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/detail/RenderQueue.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/UIBatcher.h"
#include "engine/render/WorldBendingController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Camera;
class Light;
class Material;
class Mesh;
class ParticleSystem;
class Renderer;
class TrailRenderer;
struct UIDrawList;

/// What the last frame cost.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
    int visibleRenderers = 0; // after culling
    int culledRenderers = 0;
    int examinedRenderers = 0; // looked at by culling (the rest were filed away from the view)
    int blobShadows = 0;
    int shadowCasters = 0; // instances drawn into the shadow map
    int particles = 0;
    int interfaceQuads = 0;
    int worldCanvases = 0; // world-space canvases drawn (after culling), over all cameras
};

/// Draws the world at the end of each frame (the Render stage): for every camera, the opaque pass front to
/// back, the sky behind it, blob shadows, then transparent things, world-space canvases, particles and trails
/// back to front, all bent by the world-bending controller, fogged into the sky gradient and drawn in
/// instances; then the interface on top. Without a device (headless runs) it draws nothing and touches no GPU.
class RenderSystem : public FrameSystem {
public:
    static RenderSystem& Instance();

    /// The GPU to draw with, or nullptr. GPU copies made for the previous device are forgotten.
    void SetDevice(RenderDevice* device);
    RenderDevice* Device() const { return _device; }

    void Register(Renderer& renderer);
    void Unregister(Renderer& renderer);
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    void Register(Light& light);
    void Unregister(Light& light);
    void Register(WorldBendingController& controller);
    void Unregister(WorldBendingController& controller);
    /// Effects that announce themselves here are drawn without searching the scene for them.
    void Register(ParticleSystem& system);
    void Unregister(ParticleSystem& system);
    void Register(TrailRenderer& trail);
    void Unregister(TrailRenderer& trail);

    const std::vector<Renderer*>& Renderers() const { return _renderers; }
    /// A renderer's bounds changed without its transform moving: it is visited every frame until it is still
    /// again. (Renderer::BoundsChanged calls this.)
    void Unfile(Renderer& renderer);
    /// Registered renderers filed by place (not visited each frame) and those visited each frame.
    size_t FiledCount() const { return _renderers.size() - _moving.size(); }
    size_t MovingCount() const { return _moving.size(); }
    /// Length along z of one bin of filed renderers; things reaching farther stay in a list seen every frame.
    static constexpr float BIN_LENGTH = 16.0f;
    /// Looks (queue builds) a renderer must stand still for before it is filed.
    static constexpr uint32_t STILL_LOOKS = 8;
    /// The camera tagged "MainCamera", else the enabled camera with the lowest depth.
    Camera* MainCamera() const;
    Light* MainLight() const;
    WorldBendingController* ActiveBending() const;
    /// The bend in effect now (none without an enabled controller).
    BendParameters CurrentBend() const;

    /// Fills `queue` with what `camera` sees this frame, culled and sorted (no device needed).
    void BuildQueue(const Camera& camera, RenderQueue& queue);
    /// Draws a whole frame to the device now (the Render stage calls this).
    void RenderFrame();
    const RenderStats& LastFrameStats() const { return _stats; }

    /// Finds the ground below a point for blob shadows: true with its height. The default is the plane y = 0.
    using GroundProbe = std::function<bool(const Vector3& from, float& groundY)>;
    void SetGroundProbe(GroundProbe probe) { _groundProbe = std::move(probe); }
    /// Higher than this above the ground, an object casts no blob shadow; it fades out on the way up.
    float blobShadowMaxHeight = 8.0f;
    /// Texels along a side of the sun's shadow map (0: blob shadows only). Obstacles, scenery and characters
    /// near the camera cast shadows with it; a device without shadow maps falls back to blob shadows.
    int shadowMapSize = 1024;
    /// How far ahead of the camera (world units along z) the shadow map reaches, and how dark a shadow is
    /// (the share of the sunlight it takes away).
    float shadowDistance = 46.0f;
    float shadowStrength = 0.5f;
    /// Whether shadows come from the shadow map this frame (else from blobs).
    bool ShadowMapsOn() const;
    /// The bent world to the shadow map's texture space for a camera: x and y its texture coordinates, z depth.
    Matrix4 ShadowMatrix(const Camera& camera, const Vector3& lightDirection) const;
    /// Texture unit the shadow map is bound to in every lit program.
    static constexpr int SHADOW_UNIT = 7;
    /// Whether the screen-space interface is drawn after the world (world-space canvases are part of the world).
    bool drawInterface = true;
    /// Render queue of world-space canvases: with the transparent things, sorted by distance among them.
    static constexpr int WORLD_CANVAS_QUEUE = 3000;
    /// World boards fade out between these distances from the camera (world units), so one the camera passes
    /// close by never fills the view.
    static constexpr float WORLD_CANVAS_FADE = 6.0f;
    static constexpr float WORLD_CANVAS_GONE = 3.0f;
    /// The opacity of a world board at this distance from the camera.
    static float WorldCanvasFade(float distance);

    /// The box around what `bounds` covers once bent (the bend grows with distance, so ends move most).
    static Bounds BendBounds(const Bounds& bounds, const BendParameters& bend);

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override;

private:
    RenderSystem();

    struct GpuEntry {
        GpuHandle handle = 0;
        uint32_t version = 0;
        uint64_t lastFrame = 0;
    };
    struct MaterialEntry {
        uint32_t version = 0;
        GpuHandle program = 0;
        const struct ShaderInfo* shader = nullptr;
        uint64_t lastFrame = 0;
    };
    struct FrameConstants;

    void ReleaseFreed();
    GpuHandle MeshHandle(const Mesh& mesh);
    GpuHandle TextureHandle(const Texture& texture);
    GpuHandle ProgramFor(const struct ShaderInfo& shader, const std::vector<std::string>& keywords);
    GpuHandle ProgramFor(const Material& material);
    void UseProgram(GpuHandle program, const FrameConstants& frame);
    void SetFrameUniforms(const FrameConstants& frame);
    void BindMaterial(const Material& material);
    void Draw(GpuHandle mesh, const float* instances, size_t count, const InstanceLayout& layout, size_t triangles);

    void UpdateFiling();
    void File(Renderer& renderer);
    void Unlist(Renderer& renderer);
    /// Fills _candidates with every renderer that may be seen between z0 and z1: the moving ones, the large
    /// ones and those filed in the bins that reach into the span.
    void CollectCandidates(float z0, float z1);

    void RenderCamera(Camera& camera, bool first);
    void CollectEffects();
    void AddBlobShadows(const Camera& camera, RenderQueue& queue, const Matrix4& view, const BendParameters& bend);
    void AddParticles(RenderQueue& queue, const Matrix4& view);
    void AddTrails(RenderQueue& queue, const Camera& camera, const Matrix4& view);
    void DrawParticles(const ParticleSystem& system, const FrameConstants& frame);
    void DrawSky(const FrameConstants& frame);
    /// Fills the shadow map with the depth of the queue's opaque things seen from the sun; false without one.
    bool DrawShadowMap(const FrameConstants& frame);
    void AddWorldCanvases(const Camera& camera, RenderQueue& queue, const BendParameters& bend);
    void DrawWorldCanvas(size_t index, const FrameConstants& frame);
    void SyncFontAtlas(const UIDrawList& list);
    void DrawInterface(const UIDrawList& list);
    /// The batches blended over the frame, with the font atlas bound; the caller has set program and uniforms.
    void DrawInterfaceBatches(const UIBatcher& batcher, DepthTest depthTest);

    RenderDevice* _device = nullptr;
    std::vector<Renderer*> _renderers;
    // Culling: renderers that stood still are filed by place along z, the rest are visited every frame.
    std::vector<Renderer*> _moving;
    std::vector<Renderer*> _large;
    std::unordered_map<int32_t, std::vector<Renderer*>> _bins;
    std::vector<Renderer*> _candidates;
    TransformWatcher _watcher;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<WorldBendingController*> _bending;
    std::vector<ParticleSystem*> _particleSystems;
    std::vector<TrailRenderer*> _trails;
    std::vector<ParticleSystem*> _framePartSystems;
    std::vector<TrailRenderer*> _frameTrails;

    std::unordered_map<uint64_t, GpuEntry> _meshes;
    std::unordered_map<uint64_t, GpuEntry> _textures;
    std::unordered_map<std::string, GpuHandle> _programs;
    std::unordered_map<uint64_t, MaterialEntry> _materialPrograms;
    std::unordered_map<GpuHandle, uint64_t> _programPass; // pass in which the frame uniforms were last set
    GpuHandle _currentProgram = 0;
    const Material* _currentMaterial = nullptr;
    uint64_t _pass = 0;
    uint64_t _frame = 0;

    std::vector<std::shared_ptr<Material>> _defaultMaterials; // for renderers given none
    std::shared_ptr<Material> _shadowMaterial;
    std::shared_ptr<Material> _particleAlpha;
    std::shared_ptr<Material> _particleAdditive;
    std::shared_ptr<Material> _particlePuff;
    const Material& ParticleMaterial(const ParticleSystem& system) const;
    std::shared_ptr<Material> _trailAlpha;
    std::unordered_map<uint64_t, std::shared_ptr<Mesh>> _trailMeshes;
    std::unordered_map<uint64_t, uint64_t> _trailMeshFrame;
    std::vector<float> _scratch;
    RenderQueue _queue;
    UIBatcher _uiBatcher;
    UIBatcher _worldUiBatcher;
    Texture _fontAtlas{1, 1, TextureFormat::R8};
    const void* _fontAtlasSource = nullptr;
    uint32_t _fontAtlasVersion = UINT32_MAX;
    GroundProbe _groundProbe;
    RenderStats _stats;
};

} // namespace Engine
