/*
 * Draws each frame through a RenderDevice: shadow map, world, sky, effects, world canvases and the
 * screen interface. Components register here; OnStage runs RenderFrame, which sorts the active
 * cameras, calls RenderCamera for each, resolves the scene and draws the interface on top.
 * RenderCamera has BuildQueue fill _queue with what survives culling and then draws its batches.
 * Renderers that stand still are filed in bins along z, so that far fewer need to be examined. GPU
 * copies of meshes and textures are made on first use and renewed when the source's version
 * changes.
 */
#include "engine/render/RenderSystem.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/Screen.h"
#include "engine/base/Time.h"
#include "engine/scene/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace Engine {

namespace {


// One instance of a mesh: the model matrix in floats 0 to 15, a column for each location from 4 to
// 7, then the tint in floats 16 to 19 at location 8. DrawSky fills such a record by hand and
// DrawShadowMap reads matrix elements straight out of it, so both depend on this order.
const InstanceLayout& MeshLayout()
{
    static const InstanceLayout layout{RenderQueue::INSTANCE_FLOATS,
                                       {{4, 4, 0}, {5, 4, 4}, {6, 4, 8}, {7, 4, 12}, {8, 4, 16}}};
    return layout;
}

// World position and size, then colour, then spin, seed and two unused floats. DrawParticles
// writes its records in this order, so the count, the offsets below and that list must change
// together.
constexpr uint16_t PARTICLE_FLOATS = 12;
const InstanceLayout& ParticleLayout()
{
    static const InstanceLayout layout{PARTICLE_FLOATS, {{4, 4, 0}, {5, 4, 4}, {6, 4, 8}}};
    return layout;
}

// Six groups of four floats, 24 in all, on locations 4 to 9, matching the records that UIBatcher
// hands out.
const InstanceLayout& InterfaceLayout()
{
    static const InstanceLayout layout{UIBatcher::INSTANCE_FLOATS,
                                       {{4, 4, 0}, {5, 4, 4}, {6, 4, 8}, {7, 4, 12}, {8, 4, 16}, {9, 4, 20}}};
    return layout;
}

// registryIndex is the item's own place in the list, and SIZE_MAX means not registered. Keeping it
// on the item lets RemoveFrom work without a search and makes a second registration do nothing.
template <class T>
void AddTo(std::vector<T*>& list, T& item)
{
    if (item.registryIndex != SIZE_MAX) {
        QV_ASSERT_MSG(item.registryIndex < list.size() && list[item.registryIndex] == &item,
                      "a registered renderer's registryIndex points at another slot");
        return;
    }
    item.registryIndex = list.size();
    list.push_back(&item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T& item)
{
    const size_t i = item.registryIndex;
    if (i == SIZE_MAX)
        return;
    // A stale index would move some other renderer into this slot and leave a dangling pointer behind.
    QV_ASSERT_MSG(i < list.size() && list[i] == &item, "a renderer's registryIndex points at another slot");
    // The last entry fills the hole, so the order changes: removing A from A, B, C leaves C, B.
    // When the item is itself the last, the next line writes its own index once more, which is why
    // SIZE_MAX is set only at the end.
    list[i] = list.back();
    list[i]->registryIndex = i;
    list.pop_back();
    item.registryIndex = SIZE_MAX;
}

// Used for particle systems and trails, which are found by a linear search. RemoveValue keeps the
// others in order and does nothing for an item that is absent.
template <class T>
void AddUnique(std::vector<T*>& list, T& item)
{
    if (std::find(list.begin(), list.end(), &item) == list.end())
        list.push_back(&item);
}

template <class T>
void RemoveValue(std::vector<T*>& list, T& item)
{
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

Vector3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }

/// The six planes of a view-projection matrix, pointing inward (Gribb and Hartmann).
std::array<Vector4, 6> FrustumPlanes(const Matrix4& m)
{
    // glm stores columns first, so m[c][r] with a fixed r gathers one row of the matrix.
    const Vector4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vector4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vector4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vector4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // Left, right, bottom, top, near and far: a clip-space point is inside when x, y and z all lie
    // between -w and w, and each plane is one of those conditions. They are not normalised, which
    // is enough while just the sign of the result counts, as in BoxInFrustum.
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool BoxInFrustum(const std::array<Vector4, 6>& planes, const Bounds& b)
{
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        // How far the box reaches from its centre along the plane's normal. For the plane x + 5 >=
        // 0, a box centred at x = -7 with extent 1 gives -7 + 5 + 1 = -1 and is dropped; with
        // extent 3 it gives 1 and stays. A box near a corner of the frustum may pass although it
        // lies outside, which costs a draw but loses nothing.
        const float reach = std::abs(n.x) * b.extents.x + std::abs(n.y) * b.extents.y + std::abs(n.z) * b.extents.z;
        if (glm::dot(n, b.center) + p.w + reach < 0.0f)
            return false;
    }
    return true;
}

float DistanceToBox(const Vector3& p, const Bounds& b)
{
    // On an axis where the point lies within the box the difference is negative and counts as 0,
    // so inside the box the distance is 0. From x = 10 to a box centred at 4 with extent 2 it is
    // 4.
    const Vector3 d = glm::max(glm::abs(p - b.center) - b.extents, Vector3(0.0f));
    return glm::length(d);
}

// The index goes in the upper half and the generation in the lower, so an object that takes over
// an index with another generation does not find the old one's trail mesh.
uint64_t ObjectKey(const Object& object) { return (static_cast<uint64_t>(object.Id().index) << 32) | object.Id().generation; }

} // namespace

// The values that all programs of one pass share. RenderCamera fills them, DrawShadowMap passes on
// a copy with the light's matrix, and SetFrameUniforms sends them. `shadow` stays all zero for a
// camera without a shadow map.
struct RenderSystem::FrameConstants {
    Matrix4 viewProj{1.0f};
    Vector3 cameraPos{0.0f};
    Vector3 cameraRight{1, 0, 0};
    Vector3 cameraUp{0, 1, 0};
    BendParameters bend;
    Vector4 fog{0.0f};
    Vector3 skyTop{0.0f};
    Vector3 skyBottom{0.0f};
    Vector4 viewport{0.0f};
    Vector3 lightDir{0, -1, 0};
    Vector3 lightColor{1.0f};
    Vector3 ambientSky{0.5f};
    Vector3 ambientGround{0.4f};
    Matrix4 invViewProj{1.0f};
    Vector4 horizon{0.3f, 0.06f, 0.0f, 0.0f};
    Vector3 groundColor{0.0f};
    Matrix4 shadowMatrix{1.0f};
    Vector4 shadow{0.0f};
};

RenderSystem& RenderSystem::Instance()
{
    // Never destroyed: components unregister from their destructors, also late at exit.
    static RenderSystem* instance = new RenderSystem();
    return *instance;
}

RenderSystem::RenderSystem()
{
    _defaultMaterials = {std::make_shared<Material>("Standard")};
    _defaultMaterials[0]->SetName("Default");
    _shadowMaterial = std::make_shared<Material>("BlobShadow");
    _shadowMaterial->SetName("Blob shadow");
    _particleAlpha = std::make_shared<Material>("Particle");
    _particleAlpha->SetName("Particles (alpha)");
    _particleAdditive = std::make_shared<Material>("Particle");
    _particleAdditive->SetName("Particles (additive)");
    // Source and destination both count in full, so overlapping particles add up to the same sum
    // in whatever order they are drawn. DrawParticles relies on this when it skips the sort.
    _particleAdditive->SetInt("_SrcBlend", static_cast<int>(BlendFactor::One));
    _particleAdditive->SetInt("_DstBlend", static_cast<int>(BlendFactor::One));
    _particleAdditive->EnableKeyword("_ADDITIVE");
    _particlePuff = std::make_shared<Material>("Particle");
    _particlePuff->SetName("Particles (puffs)");
    _particlePuff->EnableKeyword("_PUFF");
    _trailAlpha = std::make_shared<Material>("Trail");
    _trailAlpha->SetName("Trail");
    _fontAtlas.SetMipmaps(false);
    _fontAtlas.SetWrap(WrapMode::Clamp);
}

void RenderSystem::SetDevice(RenderDevice* device)
{
    if (device == _device)
        return;
    // Handles belong to the old device (which may already be gone): forget them without freeing.
    _meshes.clear();
    _textures.clear();
    _programs.clear();
    _materialPrograms.clear();
    // The new device may hand out the same numbers for other programs. A pass still noted under an
    // old handle could make UseProgram skip the frame's uniforms.
    _programPass.clear();
    _currentProgram = 0;
    _currentMaterial = nullptr;
    _device = device;
}

// A registered renderer is in _renderers and in exactly one culling list: _moving, _large or a
// bin. cull.bin says which and cull.slot gives its place there, so a move between lists must
// update both.
void RenderSystem::Register(Renderer& renderer)
{
    if (renderer.registryIndex != SIZE_MAX) {
        AddTo(_renderers, renderer); // only checks the index
        return;
    }
    AddTo(_renderers, renderer);
    renderer.cull = {};
    renderer.cull.slot = static_cast<uint32_t>(_moving.size());
    _moving.push_back(&renderer);
    // Most things are made where they stay: one more look that finds it unmoved files it.
    renderer.cull.version = renderer.GetTransform().WorldVersion();
    renderer.cull.still = STILL_LOOKS - 1;
}

void RenderSystem::Unregister(Renderer& renderer)
{
    if (renderer.registryIndex == SIZE_MAX)
        return;
    // Both lists hold plain pointers, so a renderer has to leave both before it is destroyed.
    Unlist(renderer);
    RemoveFrom(_renderers, renderer);
}

// ---- culling: still renderers filed by place ----

namespace {

void RemoveSlot(std::vector<Renderer*>& list, Renderer& renderer)
{
    // The same swap with the last entry as in RemoveFrom, but on cull.slot, where UINT32_MAX means
    // in no list.
    const uint32_t i = renderer.cull.slot;
    QV_ASSERT_MSG(i < list.size() && list[i] == &renderer, "a renderer's culling slot points at another renderer");
    list[i] = list.back();
    list[i]->cull.slot = i;
    list.pop_back();
    renderer.cull.slot = UINT32_MAX;
}

void PushSlot(std::vector<Renderer*>& list, Renderer& renderer)
{
    renderer.cull.slot = static_cast<uint32_t>(list.size());
    list.push_back(&renderer);
}

// Rounds down, not toward zero: half a bin length below zero gives -1. Plain truncation would make
// bin 0 twice as long as the others.
int32_t BinOf(float z)
{
    return static_cast<int32_t>(std::floor(z / RenderSystem::BIN_LENGTH));
}

} // namespace

// Takes the renderer out of its culling list and leaves it in none, so a caller that keeps it
// registered must push it into a list again at once. Empty bins are erased, so _bins.size() counts
// the bins in use, which CollectCandidates compares with its range.
void RenderSystem::Unlist(Renderer& renderer)
{
    using Entry = Renderer::CullEntry;
    if (renderer.cull.slot == UINT32_MAX)
        return;
    if (renderer.cull.bin == Entry::MOVING) {
        RemoveSlot(_moving, renderer);
    } else if (renderer.cull.bin == Entry::LARGE) {
        RemoveSlot(_large, renderer);
    } else {
        auto it = _bins.find(renderer.cull.bin);
        QV_ASSERT_MSG(it != _bins.end(), "a filed renderer's bin is missing");
        RemoveSlot(it->second, renderer);
        if (it->second.empty())
            _bins.erase(it);
    }
    renderer.cull.bin = Entry::MOVING;
}

// Puts a filed renderer back among those visited every time, with its count of still looks at
// zero. One that is already there or not registered is left alone.
void RenderSystem::Unfile(Renderer& renderer)
{
    if (renderer.registryIndex == SIZE_MAX || renderer.cull.bin == Renderer::CullEntry::MOVING)
        return;
    Unlist(renderer);
    PushSlot(_moving, renderer);
    renderer.cull.version = renderer.GetTransform().WorldVersion();
    renderer.cull.still = 0;
}

void RenderSystem::File(Renderer& renderer)
{
    using Entry = Renderer::CullEntry;
    const Bounds bounds = renderer.WorldBounds();
    // Extents are half sizes: with 1 along x and z, the shadow is at most 2 x 1.6 x 1.4 = 4.48
    // wide and so reaches 2.24 from the centre.
    const Vector3& e = bounds.extents;
    // How far along z from its centre the renderer or its blob shadow (up to 1.4 x 1.6 x its widest side, or
    // 1.4 x its set size, wide) may reach.
    const float reach = std::max({e.z, 2.24f * std::max(e.x, e.z), 0.7f * renderer.blobShadowSize});
    Unlist(renderer);
    // Keeping the reach within one bin length lets CollectCandidates look just a fixed number of
    // bins past the view. The tests are negated so that a NaN fails them and lands in _large with
    // the big and the very distant; the limit on z also keeps BinOf's cast in range.
    if (!(reach <= BIN_LENGTH) || !(std::abs(bounds.center.z) < 1e8f)) {
        renderer.cull.bin = Entry::LARGE;
        PushSlot(_large, renderer);
    } else {
        renderer.cull.bin = BinOf(bounds.center.z);
        PushSlot(_bins[renderer.cull.bin], renderer);
    }
    // From here on, a move of the transform is what brings the renderer back to _moving, by way of
    // UpdateFiling.
    _watcher.Watch(renderer.GetTransform());
}

// Moves renderers between the bins and _moving as they start and stop moving. BuildQueue calls it
// for each camera, so a "look" is one camera's visit and not one frame.
void RenderSystem::UpdateFiling()
{
    // Filed renderers whose transform moved are visited every frame again until they stand still.
    _watcher.TakeMoved([this](Transform& transform) {
        bool filed = false;
        // Several renderers may sit on one object and share its transform, so all the filed ones
        // among them go back.
        for (const auto& component : transform.GetGameObject().Components())
            if (auto* renderer = dynamic_cast<Renderer*>(component.get());
                renderer && renderer->registryIndex != SIZE_MAX && renderer->cull.bin != Renderer::CullEntry::MOVING) {
                Unfile(*renderer);
                filed = true;
            }
        // Nothing of it is filed any more: its moves need not be heard until it is filed again.
        if (filed)
            _watcher.Unwatch(transform);
    });
    // From the back, so that a renderer filed away is replaced by one already looked at.
    for (size_t i = _moving.size(); i-- > 0;) {
        Renderer& renderer = *_moving[i];
        const uint32_t version = renderer.GetTransform().WorldVersion();
        if (version != renderer.cull.version) {
            renderer.cull.version = version;
            renderer.cull.still = 0;
            continue;
        }
        if (renderer.cull.still < STILL_LOOKS)
            ++renderer.cull.still;
        // A renderer that cannot be filed yet keeps its full count and is filed at the first look
        // when it can. A MeshRenderer with a mesh of its own stays in _moving, because its bounds
        // may change without any change of the transform.
        if (renderer.cull.still >= STILL_LOOKS && renderer.CanBeFiled() && renderer.IsVisible() && renderer.DrawMesh())
            File(renderer);
    }
}

void RenderSystem::CollectCandidates(float z0, float z1)
{
    // Moving and large renderers are examined whatever the view is; the bins are then added only
    // as far as z0 to z1 calls for them.
    _candidates.clear();
    _candidates.insert(_candidates.end(), _moving.begin(), _moving.end());
    _candidates.insert(_candidates.end(), _large.begin(), _large.end());
    if (_bins.empty())
        return;
    // A filed renderer reaches at most one bin length from its centre, so from the bin before to the bin after.
    const bool bounded = std::isfinite(z0) && std::isfinite(z1) && z1 >= z0;
    // Measured in bin lengths, a view from 0.5 to 2.5 gives bins -2 to 3. A span that is not
    // finite, or whose end lies before its start, takes in every bin.
    const double first = bounded ? std::floor(z0 / BIN_LENGTH) - 2.0 : 0.0;
    const double last = bounded ? std::floor(z1 / BIN_LENGTH) + 1.0 : 0.0;
    // Looks the range up bin by bin when it holds fewer numbers than there are bins in use, and
    // otherwise walks the whole map: a range of 6 against 40 bins means 6 look-ups. The count
    // stays in double so that a huge span cannot overflow it.
    if (bounded && last - first + 1.0 < static_cast<double>(_bins.size())) {
        for (auto b = static_cast<int64_t>(first); b <= static_cast<int64_t>(last); ++b)
            if (auto it = _bins.find(static_cast<int32_t>(b)); it != _bins.end())
                _candidates.insert(_candidates.end(), it->second.begin(), it->second.end());
        return;
    }
    for (const auto& [bin, renderers] : _bins)
        if (!bounded || (bin >= first && bin <= last))
            _candidates.insert(_candidates.end(), renderers.begin(), renderers.end());
}
void RenderSystem::Register(Camera& camera) { AddTo(_cameras, camera); }
void RenderSystem::Unregister(Camera& camera) { RemoveFrom(_cameras, camera); }
void RenderSystem::Register(Light& light) { AddTo(_lights, light); }
void RenderSystem::Unregister(Light& light) { RemoveFrom(_lights, light); }
void RenderSystem::Register(WorldBendingController& controller) { AddTo(_bending, controller); }
void RenderSystem::Unregister(WorldBendingController& controller) { RemoveFrom(_bending, controller); }

void RenderSystem::Register(ParticleSystem& system) { AddUnique(_particleSystems, system); }

void RenderSystem::Unregister(ParticleSystem& system) { RemoveValue(_particleSystems, system); }

void RenderSystem::Register(TrailRenderer& trail) { AddUnique(_trails, trail); }

void RenderSystem::Unregister(TrailRenderer& trail) { RemoveValue(_trails, trail); }

// The first active camera tagged MainCamera wins at once. Without one, the lowest depth wins and,
// at equal depth, the camera created first, so that choice does not hang on the list's order,
// which RemoveFrom changes. The result is null when no camera is active.
Camera* RenderSystem::MainCamera() const
{
    Camera* best = nullptr;
    for (Camera* camera : _cameras) {
        if (!camera->IsActiveAndEnabled())
            continue;
        if (camera->GetGameObject().CompareTag("MainCamera"))
            return camera;
        if (!best || camera->depth < best->depth ||
            (camera->depth == best->depth && camera->CreationIndex() < best->CreationIndex()))
            best = camera;
    }
    return best;
}

// Picks the oldest active light by CreationIndex, because removals reorder the list. Null when
// there is none; RenderCamera then uses Light's default values.
Light* RenderSystem::MainLight() const
{
    Light* best = nullptr;
    for (Light* light : _lights)
        if (light->IsActiveAndEnabled() && (!best || light->CreationIndex() < best->CreationIndex()))
            best = light;
    return best;
}

WorldBendingController* RenderSystem::ActiveBending() const
{
    WorldBendingController* best = nullptr;
    for (WorldBendingController* c : _bending)
        if (c->IsActiveAndEnabled() && (!best || c->CreationIndex() < best->CreationIndex()))
            best = c;
    return best;
}

BendParameters RenderSystem::CurrentBend() const
{
    const WorldBendingController* controller = ActiveBending();
    return controller ? controller->Parameters() : BendParameters{};
}

// Fits a box around itself as the bend will place it; culling with the straight bounds could drop
// things that the bend moves into view. With size 0.001, sideways and downward 1, the pivot at z =
// 0 and offset 10, a box from z = 20 to 30 has the amounts 100 and 400. Its x range becomes min +
// 0.1 to max + 0.4 and its y range min - 0.4 to max - 0.1.
Bounds RenderSystem::BendBounds(const Bounds& bounds, const BendParameters& bend)
{
    if (!bend.IsBending())
        return bounds;
    // The bend grows with |z - pivot|: smallest at the point of the box nearest the pivot, largest at an end.
    const float zMin = bounds.center.z - bounds.extents.z;
    const float zMax = bounds.center.z + bounds.extents.z;
    auto amount = [&](float z) {
        const float d = std::max(std::abs(z - bend.pivot.z) - bend.offset, 0.0f);
        return d * d;
    };
    const float nearest = amount(std::clamp(bend.pivot.z, zMin, zMax));
    const float farthest = std::max(amount(zMin), amount(zMax));
    // A negative size turns the bend to the other side, while the drop uses the absolute value and
    // keeps its direction. That is why x needs the smaller and the larger of two products below
    // and y does not.
    const float side = bend.size * bend.sideways;
    const float down = std::abs(bend.size) * bend.downward;
    Vector3 lo = bounds.Min();
    Vector3 hi = bounds.Max();
    lo.x += std::min(side * nearest, side * farthest);
    hi.x += std::max(side * nearest, side * farthest);
    lo.y -= down * farthest;
    hi.y -= down * nearest;
    return Bounds::FromMinMax(lo, hi);
}

// ---- GPU copies ----

void RenderSystem::ReleaseFreed()
{
    // Taken before the device test, so the list of freed ids is emptied even while there is no
    // device. An id without an entry has no copy on this device and needs nothing.
    const std::vector<uint64_t> freed = GpuResource::TakeReleased();
    if (!_device)
        return;
    for (uint64_t uid : freed) {
        if (auto it = _meshes.find(uid); it != _meshes.end()) {
            _device->DestroyMesh(it->second.handle);
            _meshes.erase(it);
        }
        if (auto it = _textures.find(uid); it != _textures.end()) {
            _device->DestroyTexture(it->second.handle);
            _textures.erase(it);
        }
    }
}

// Uploads on first use and again when the mesh's version has changed, passing the old handle so
// that its buffers are refilled. An upload that gives 0 is skipped by Draw and tried again at the
// next call. A device must be set.
GpuHandle RenderSystem::MeshHandle(const Mesh& mesh)
{
    GpuEntry& entry = _meshes[mesh.Uid()];
    if (!entry.handle || entry.version != mesh.Version()) {
        entry.handle = _device->UploadMesh(entry.handle, mesh);
        entry.version = mesh.Version();
    }
    entry.lastFrame = _frame;
    return entry.handle;
}

// Follows the same rules as MeshHandle, with the texture's Uid and version.
GpuHandle RenderSystem::TextureHandle(const Texture& texture)
{
    GpuEntry& entry = _textures[texture.Uid()];
    if (!entry.handle || entry.version != texture.Version()) {
        entry.handle = _device->UploadTexture(entry.handle, texture);
        entry.version = texture.Version();
    }
    entry.lastFrame = _frame;
    return entry.handle;
}

GpuHandle RenderSystem::ProgramFor(const ShaderInfo& shader, const std::vector<std::string>& keywords)
{
    // The key is made from the shader and its keywords, so materials that agree in both share one
    // program.
    const std::string key = ShaderLibrary::VariantKey(shader, keywords);
    if (auto it = _programs.find(key); it != _programs.end())
        return it->second;
    std::string error;
    const GpuHandle program = _device->CreateProgram(
        key, ShaderLibrary::Compose(shader, false, keywords, _device->Dialect()),
        ShaderLibrary::Compose(shader, true, keywords, _device->Dialect()), error);
    if (!program)
        Log::Error("Renderer: shader " + key + " does not build: " + error);
    // A failed build is remembered too, so it is reported once and then skipped.
    _programs.emplace(key, program);
    return program;
}

// Saves composing the variant key at every draw: the program is looked up again only when the
// material's version or its shader has changed. lastFrame lets RenderFrame forget materials that
// have gone unused for more than 300 frames.
GpuHandle RenderSystem::ProgramFor(const Material& material)
{
    MaterialEntry& entry = _materialPrograms[material.Uid()];
    if (entry.version != material.Version() || entry.shader != &material.Shader()) {
        entry.program = ProgramFor(material.Shader(), material.Keywords());
        entry.version = material.Version();
        entry.shader = &material.Shader();
    }
    entry.lastFrame = _frame;
    return entry.program;
}

// Sends the full set to whichever program is in use, since the device ignores names that a program
// does not have.
void RenderSystem::SetFrameUniforms(const FrameConstants& f)
{
    RenderDevice& d = *_device;
    d.SetUniform("uViewProj", f.viewProj);
    d.SetUniform("uCameraPos", f.cameraPos);
    d.SetUniform("uCameraRight", f.cameraRight);
    d.SetUniform("uCameraUp", f.cameraUp);
    d.SetUniform("uBendPivot", f.bend.pivot);
    d.SetUniform("uBend", Vector4(f.bend.size, f.bend.offset, f.bend.sideways, f.bend.downward));
    d.SetUniform("uFog", f.fog);
    d.SetUniform("uSkyTop", f.skyTop);
    d.SetUniform("uSkyBottom", f.skyBottom);
    d.SetUniform("uViewport", f.viewport);
    d.SetUniform("uLightDir", f.lightDir);
    d.SetUniform("uLightColor", f.lightColor);
    d.SetUniform("uAmbientSky", f.ambientSky);
    d.SetUniform("uAmbientGround", f.ambientGround);
    d.SetUniform("uInvViewProj", f.invViewProj);
    d.SetUniform("uHorizon", f.horizon);
    d.SetUniform("uGroundColor", f.groundColor);
    d.SetUniform("uShadowMatrix", f.shadowMatrix);
    d.SetUniform("uShadow", f.shadow);
    d.BindShadowMap(SHADOW_UNIT, "uShadowMap");
}

void RenderSystem::UseProgram(GpuHandle program, const FrameConstants& frame)
{
    if (program != _currentProgram) {
        _device->UseProgram(program);
        _currentProgram = program;
        // Uniform values belong to a program, so after a switch the material has to be bound
        // again, even if it is the same one.
        _currentMaterial = nullptr;
    }
    // A program gets the frame's values once in each pass. Whoever changes the constants must
    // raise _pass first, as RenderCamera and DrawShadowMap do, or programs already used would keep
    // the old values.
    uint64_t& pass = _programPass[program];
    if (pass != _pass) {
        SetFrameUniforms(frame);
        pass = _pass;
    }
}

// Expects the material's program to be in use. Textures take units 0, 1, 2 and so on in the order
// of the bindings, and must not run into SHADOW_UNIT. An empty texture slot is bound to white, so
// that its sampler does not read what an earlier material left on the unit.
void RenderSystem::BindMaterial(const Material& material)
{
    if (_currentMaterial == &material)
        return;
    _currentMaterial = &material;
    RenderDevice& d = *_device;
    int unit = 0;
    for (const Material::Binding& b : material.Bindings()) {
        switch (b.type) {
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector: d.SetUniform(b.name, b.value); break;
        case ShaderPropertyType::Float: d.SetUniform(b.name, b.value.x); break;
        case ShaderPropertyType::Texture:
            d.BindTexture(unit++, TextureHandle(b.texture ? *b.texture : *Texture::White()), b.name);
            d.SetUniform(b.scaleOffsetName.c_str(), b.value);
            break;
        }
    }
}

// The device's DrawMesh is called from here alone, which keeps the counts complete. A mesh without
// a handle and an empty set of instances are passed over; DrawShadowMap relies on that when none
// of a batch's instances is near enough.
void RenderSystem::Draw(GpuHandle mesh, const float* instances, size_t count, const InstanceLayout& layout,
                        size_t triangles)
{
    if (!mesh || count == 0)
        return;
    _device->DrawMesh(mesh, instances, count, layout);
    ++_stats.drawCalls;
    _stats.instances += static_cast<int>(count);
    _stats.triangles += static_cast<int>(triangles * count);
}

// ---- building the queue ----

void RenderSystem::CollectEffects()
{
    // This frame's effects, kept as they are while it is drawn.
    _framePartSystems = _particleSystems;
    // A DrawItem names a particle system by its index in _framePartSystems, so that list must not
    // change between BuildQueue and the drawing.
    _frameTrails = _trails;
}

// Fills the queue for one camera: files the renderers, collects candidates around the view, culls
// them by frustum and fog, adds one item for each material, then adds shadows, effects and
// canvases, and has Build make the batches.
void RenderSystem::BuildQueue(const Camera& camera, RenderQueue& queue)
{
    queue.Clear();
    const Matrix4 view = camera.ViewMatrix();
    const Matrix4 viewProj = camera.ProjectionMatrix(Camera::Aspect()) * view;
    const std::array<Vector4, 6> planes = FrustumPlanes(viewProj);
    const BendParameters bend = CurrentBend();
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 forward = camera.GetTransform().Forward();
    // Without fog the limit is infinite, so the distance tests below cut nothing away.
    const float fogEnd = camera.fog ? std::max(camera.fogEnd, camera.fogStart) : INFINITY;
    UpdateFiling();
    const int visibleBefore = _stats.visibleRenderers;
    // The span of z the view can reach (the bend moves things sideways and down, never along z).
    float z0 = INFINITY, z1 = -INFINITY;
    const Matrix4 toWorld = glm::inverse(viewProj);
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of `corner` pick the signs: 5 is binary 101 and gives x = 1, y = -1, z = 1. The
        // result is a point in world space once it is divided by w.
        const Vector4 p = toWorld * Vector4(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f, 1.0f);
        // A corner whose w is not clearly positive has no usable place in the world. The span is
        // then left open, and unless the fog limits it below, CollectCandidates takes all bins.
        if (!(p.w > 1e-6f)) {
            z0 = -INFINITY;
            z1 = INFINITY;
            break;
        }
        z0 = std::min(z0, p.z / p.w);
        z1 = std::max(z1, p.z / p.w);
    }
    z0 = std::max(z0, eye.z - fogEnd);
    z1 = std::min(z1, eye.z + fogEnd);
    CollectCandidates(z0, z1);
    _stats.examinedRenderers += static_cast<int>(_candidates.size());
    for (Renderer* renderer : _candidates) {
        if (!renderer->IsVisible())
            continue;
        const Mesh* mesh = renderer->DrawMesh();
        if (!mesh || mesh->Indices().empty())
            continue;
        const Bounds bounds = BendBounds(renderer->WorldBounds(), bend);
        // Past the end of the fog a thing is exactly the colour of the sky behind it: no need to draw it.
        if (!BoxInFrustum(planes, bounds) || DistanceToBox(eye, bounds) > fogEnd)
            continue;
        ++_stats.visibleRenderers;
        DrawItem item;
        item.mesh = mesh;
        item.model = renderer->DrawMatrix();
        item.tint = renderer->DrawTint();
        item.depth = glm::dot(bounds.center - eye, forward);
        item.sortingOrder = renderer->sortingOrder;
        // A renderer given no material at all still shows, in plain white.
        const auto& materials = renderer->SharedMaterials().empty() ? _defaultMaterials : renderer->SharedMaterials();
        for (const std::shared_ptr<Material>& material : materials) {
            // An empty slot draws nothing; only a list with no entries at all falls back to the
            // default material.
            if (!material)
                continue;
            const int queueIndex = material->RenderQueue();
            item.material = material.get();
            item.queue = queueIndex;
            item.transparent = queueIndex > Material::QUEUE_LAST_OPAQUE;
            queue.Add(item);
        }
    }
    // Those never looked at are culled too.
    _stats.culledRenderers += static_cast<int>(_renderers.size()) - (_stats.visibleRenderers - visibleBefore);
    // The scene gets either shadows from the map or blobs, so that the two kinds are not laid over
    // each other.
    if (!ShadowMapsOn())
        AddBlobShadows(camera, queue, view, bend);
    AddParticles(queue, view);
    AddTrails(queue, camera, view);
    AddWorldCanvases(camera, queue, bend);
    queue.Build();
}

void RenderSystem::AddWorldCanvases(const Camera& camera, RenderQueue& queue, const BendParameters& bend)
{
    const std::vector<UISystem::WorldCanvasDraw>& canvases = UISystem::Instance().WorldCanvases();
    if (canvases.empty())
        return;
    const std::array<Vector4, 6> planes = FrustumPlanes(camera.ViewProjectionMatrix());
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 forward = camera.GetTransform().Forward();
    const float fogEnd = camera.fog ? std::max(camera.fogEnd, camera.fogStart) : INFINITY;
    for (size_t k = 0; k < canvases.size(); ++k) {
        const UISystem::WorldCanvasDraw& canvas = canvases[k];
        const UIRect& r = canvas.planeRect;
        Vector3 lo(INFINITY);
        Vector3 hi(-INFINITY);
        // All four corners are needed, because on a turned plane the extreme points in the world
        // need not be r.min and r.max.
        for (const Vector2 corner : {r.min, r.max, Vector2(r.min.x, r.max.y), Vector2(r.max.x, r.min.y)}) {
            const Vector3 world(canvas.planeToWorld * Vector4(corner, 0.0f, 1.0f));
            lo = glm::min(lo, world);
            hi = glm::max(hi, world);
        }
        const Bounds bounds = BendBounds(Bounds::FromMinMax(lo, hi), bend);
        if (!BoxInFrustum(planes, bounds) || DistanceToBox(eye, bounds) > fogEnd)
            continue;
        // With 3 particle systems, canvas 0 gets the custom index 3, and RenderCamera subtracts
        // the 3 again.
        DrawItem item;
        // After the particle systems: the draw loop tells the two kinds apart by the index.
        item.custom = static_cast<int>(_framePartSystems.size() + k);
        item.queue = WORLD_CANVAS_QUEUE;
        item.transparent = true;
        item.sortingOrder = canvas.sortingOrder;
        item.depth = glm::dot(bounds.center - eye, forward);
        queue.Add(item);
    }
}

// Puts a flat quad on the ground under each candidate that casts one, wider and paler the higher
// the object floats. It walks _candidates, so CollectCandidates must have run for the same camera.
// The blob is culled by its own area, so it can show while the object itself is out of view.
void RenderSystem::AddBlobShadows(const Camera& camera, RenderQueue& queue, const Matrix4& view,
                                  const BendParameters& bend)
{
    const Matrix4 viewProj = camera.ProjectionMatrix(Camera::Aspect()) * view;
    const std::array<Vector4, 6> planes = FrustumPlanes(viewProj);
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 forward = camera.GetTransform().Forward();
    const Mesh* quad = Mesh::Builtin(MeshShape::Quad).get();
    const float maxHeight = std::max(blobShadowMaxHeight, 1e-3f);
    for (Renderer* renderer : _candidates) {
        if (!renderer->castBlobShadow || !renderer->IsVisible())
            continue;
        const Bounds bounds = renderer->WorldBounds();
        const float bottom = bounds.center.y - bounds.extents.y;
        float ground = 0.0f;
        // The probe starts 0.05 above the underside, so that an object sunk slightly into the
        // ground still finds it. Without a probe the ground is taken to lie at y = 0, and things
        // more than 0.05 below it get no blob.
        const bool found = _groundProbe ? _groundProbe(Vector3(bounds.center.x, bottom + 0.05f, bounds.center.z), ground)
                                        : bottom >= -0.05f;
        if (!found)
            continue;
        const float height = std::max(bottom - ground, 0.0f);
        if (height >= maxHeight)
            continue;
        const float rise = height / maxHeight;
        // With extents of 0.5 the blob is 0.5 x 2 x 1.6 = 1.6 wide at ground level. At half the
        // maximum height `rise` is 0.5, which gives 1.6 x 1.2 = 1.92 and an alpha of 0.5.
        float size = renderer->blobShadowSize > 0.0f ? renderer->blobShadowSize
                                                     : std::max(bounds.extents.x, bounds.extents.z) * 2.0f * 1.6f;
        size *= 1.0f + 0.4f * rise; // higher up, the shadow spreads and pales
        // Lifted a little, so that the blob does not share the ground's depth and flicker against
        // it.
        const Vector3 centre(bounds.center.x, ground + 0.02f, bounds.center.z);
        Bounds area;
        area.center = centre;
        area.extents = Vector3(size * 0.5f, 0.01f, size * 0.5f);
        area = BendBounds(area, bend);
        if (!BoxInFrustum(planes, area))
            continue;
        DrawItem item;
        item.mesh = quad;
        item.material = _shadowMaterial.get();
        // The quad stands in the xy plane, and a quarter turn about x lays it flat. The scale is
        // applied first, in the quad's own axes, so the size goes into x and y.
        item.model = glm::scale(glm::rotate(glm::translate(Matrix4(1.0f), centre), Math::PI * 0.5f, Vector3(1, 0, 0)),
                                Vector3(size, size, 1.0f));
        item.tint = Color(1, 1, 1, 1.0f - rise);
        item.depth = glm::dot(area.center - eye, forward);
        item.queue = _shadowMaterial->RenderQueue();
        item.transparent = true;
        queue.Add(item);
        ++_stats.blobShadows;
    }
}

// One item stands for a whole system and is ordered by the depth of the system's own position;
// DrawParticles orders the particles inside it later. Inactive and empty systems add nothing.
void RenderSystem::AddParticles(RenderQueue& queue, const Matrix4& view)
{
    for (size_t i = 0; i < _framePartSystems.size(); ++i) {
        const ParticleSystem* system = _framePartSystems[i];
        if (!system->IsActiveAndEnabled() || system->ParticleCount() == 0)
            continue;
        const Material& material = ParticleMaterial(*system);
        DrawItem item;
        item.custom = static_cast<int>(i);
        item.material = &material;
        item.queue = material.RenderQueue();
        item.transparent = true;
        item.depth = (view * Vector4(system->GetTransform().Position(), 1.0f)).z;
        queue.Add(item);
    }
}

// Builds a ribbon that faces this camera for each active trail. The mesh is kept from frame to
// frame but refilled for each camera, which works because RenderCamera draws its queue before the
// next camera builds one.
void RenderSystem::AddTrails(RenderQueue& queue, const Camera& camera, const Matrix4& view)
{
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 cameraRight = camera.GetTransform().Right();
    const double now = Time::FrameGameTime();
    for (TrailRenderer* trail : _frameTrails) {
        if (!trail->IsActiveAndEnabled())
            continue;
        struct Node {
            Vector3 position;
            float age;
        };
        std::vector<Node> nodes;
        for (const TrailPoint& p : trail->Points())
            nodes.push_back({p.position, static_cast<float>(now - p.time)});
        // An emitting trail gets one more node at the object's present position, so that the
        // ribbon reaches it. If the last point is within 0.0001 the node is left out, as the
        // segment would have no real direction.
        if (trail->emitting) {
            const Vector3 head = trail->GetTransform().Position();
            if (nodes.empty() || glm::distance(nodes.back().position, head) > 1e-4f)
                nodes.push_back({head, 0.0f});
        }
        if (nodes.size() < 2)
            continue;
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        vertices.reserve(nodes.size() * 2);
        for (size_t k = 0; k < nodes.size(); ++k) {
            // The direction at a node runs from the node before to the node after; at either end
            // the node itself stands in for the missing neighbour.
            const Vector3 ahead = nodes[std::min(k + 1, nodes.size() - 1)].position;
            const Vector3 behind = nodes[k == 0 ? 0 : k - 1].position;
            // Square to both the trail and the line of sight, so the ribbon turns its flat side to
            // the eye. Seen straight along the trail this vector vanishes, and the camera's right
            // takes its place.
            Vector3 side = glm::cross(ahead - behind, eye - nodes[k].position);
            const float length = glm::length(side);
            side = length > 1e-6f ? side / length : cameraRight;
            const float half = trail->WidthAt(nodes[k].age) * 0.5f;
            const Color color = trail->ColorAt(nodes[k].age);
            // Runs from 0 at the oldest node to 1 at the newest; the test for two nodes above
            // keeps the divisor from being 0.
            const float u = static_cast<float>(k) / static_cast<float>(nodes.size() - 1);
            vertices.push_back({nodes[k].position - side * half, Vector3(0, 1, 0), Vector2(u, 0.0f), color});
            vertices.push_back({nodes[k].position + side * half, Vector3(0, 1, 0), Vector2(u, 1.0f), color});
            if (k + 1 < nodes.size()) {
                // Two vertices for each node and two triangles for each segment: segment 1 has
                // base 2 and gives 2, 4, 3 and 3, 4, 5.
                const auto base = static_cast<uint32_t>(k * 2);
                indices.insert(indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
            }
        }
        const uint64_t key = ObjectKey(*trail);
        std::shared_ptr<Mesh>& mesh = _trailMeshes[key];
        if (!mesh)
            mesh = std::make_shared<Mesh>("Trail");
        mesh->SetData(std::move(vertices), std::move(indices));
        // Marks the ribbon as used in this frame; RenderFrame drops those without a fresh mark.
        _trailMeshFrame[key] = _frame;
        DrawItem item;
        item.mesh = mesh.get();
        item.material = _trailAlpha.get();
        item.queue = _trailAlpha->RenderQueue();
        item.transparent = true;
        item.depth = (view * Vector4(nodes[nodes.size() / 2].position, 1.0f)).z;
        queue.Add(item);
    }
}

// ---- drawing ----

const Material& RenderSystem::ParticleMaterial(const ParticleSystem& system) const
{
    // Blending is decided first: an additive system with the Puff look still gets the additive
    // material.
    if (system.blendMode == ParticleBlendMode::Additive)
        return *_particleAdditive;
    return system.look == ParticleLook::Puff ? *_particlePuff : *_particleAlpha;
}

// Draws a whole system as instances of one quad, with world positions worked out for this draw.
// The entries point into the system's own particle list, so that list must not change until the
// records are written.
void RenderSystem::DrawParticles(const ParticleSystem& system, const FrameConstants& frame)
{
    const bool additive = system.blendMode == ParticleBlendMode::Additive;
    const Material& material = ParticleMaterial(system);
    const GpuHandle program = ProgramFor(material);
    if (!program)
        return;
    const std::vector<Particle>& particles = system.Particles();
    struct Entry {
        Vector3 position;
        float depth;
        const Particle* particle;
    };
    std::vector<Entry> entries;
    entries.reserve(particles.size());
    const Vector3 forward = glm::cross(frame.cameraRight, frame.cameraUp); // left-handed: right x up = forward
    for (const Particle& p : particles) {
        const Vector3 w = system.WorldPosition(p);
        entries.push_back({w, glm::dot(w - frame.cameraPos, forward), &p});
    }
    // Blended particles far to near; added light does not care about order.
    if (!additive)
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
    _scratch.clear();
    for (const Entry& e : entries) {
        const Particle& p = *e.particle;
        // Twelve floats in the order of ParticleLayout. The size goes in as it is, so the object's
        // scale spreads local particles apart but does not enlarge them.
        _scratch.insert(_scratch.end(), {e.position.x, e.position.y, e.position.z, p.size, p.color.r, p.color.g,
                                         p.color.b, p.color.a, p.spin, p.seed, 0.0f, 0.0f});
    }
    UseProgram(program, frame);
    BindMaterial(material);
    _device->SetState(material.State().pipeline);
    const Mesh& quad = *Mesh::Builtin(MeshShape::Quad);
    Draw(MeshHandle(quad), _scratch.data(), entries.size(), ParticleLayout(), quad.TriangleCount());
    _stats.particles += static_cast<int>(entries.size());
}

void RenderSystem::DrawSky(const FrameConstants& frame)
{
    const GpuHandle program = ProgramFor(*ShaderLibrary::Find("Sky"), {});
    if (!program)
        return;
    UseProgram(program, frame);
    PipelineState state;
    state.depthWrite = false;
    state.depthTest = DepthTest::LessEqual;
    state.cull = CullMode::Off;
    _device->SetState(state);
    static const Matrix4 identity(1.0f);
    // A single record as MeshLayout describes it, with an identity matrix and a white tint,
    // because the sky does not come from the queue.
    float instance[RenderQueue::INSTANCE_FLOATS];
    std::copy_n(glm::value_ptr(identity), 16, instance);
    std::fill_n(instance + 16, 4, 1.0f);
    const Mesh& quad = *Mesh::Builtin(MeshShape::Quad);
    Draw(MeshHandle(quad), instance, 1, MeshLayout(), quad.TriangleCount());
}

// A map size of 0 turns the sun's map off, and BuildQueue then adds blob shadows in its place.
bool RenderSystem::ShadowMapsOn() const { return _device && shadowMapSize > 0 && _device->SupportsShadowMaps(); }

// Gives the matrix from world space to the map's 0 to 1 space: it turns the box in front of the
// camera into the light's axes, fits a box around it there, snaps that to texels and scales it.
Matrix4 RenderSystem::ShadowMatrix(const Camera& camera, const Vector3& lightDirection) const
{
    // A box over the track from just behind the camera to `shadowDistance` ahead, seen from the sun.
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 lo(eye.x - 16.0f, eye.y - 14.0f, eye.z - 3.0f);
    const Vector3 hi(eye.x + 16.0f, eye.y + 12.0f, eye.z + std::max(shadowDistance, 1.0f));
    const Vector3 forward = glm::normalize(lightDirection);
    // The cross product needs a second direction that is not parallel to the light. World z
    // serves, except for a light almost along z, where the product would shrink toward zero and x
    // is used instead.
    const Vector3 helper = std::abs(forward.z) < 0.95f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
    const Vector3 right = glm::normalize(glm::cross(helper, forward));
    const Vector3 up = glm::cross(forward, right);
    Matrix4 rotation(1.0f);
    // The light's axes become the rows, so the product gives coordinates along right, up and the
    // light's own direction. Since glm takes columns, each line gathers one component of all
    // three.
    rotation[0] = Vector4(right.x, up.x, forward.x, 0.0f);
    rotation[1] = Vector4(right.y, up.y, forward.y, 0.0f);
    rotation[2] = Vector4(right.z, up.z, forward.z, 0.0f);
    Vector3 min(INFINITY), max(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const Vector3 q(rotation * Vector4(p, 1.0f));
        min = glm::min(min, q);
        max = glm::max(max, q);
    }
    // Tall things outside the box still throw their shadow into it.
    min.z -= 20.0f;
    // Whole texels: as the camera moves the map slides by texels and its shadows' edges do not crawl.
    const float size = static_cast<float>(std::max(shadowMapSize, 1));
    const Vector2 extent(max.x - min.x, max.y - min.y);
    const Vector2 texel = extent / size;
    // With texels of 0.05, a minimum of 1.23 becomes 1.20 and stays there until the camera has
    // carried it to 1.25. The extent comes from the size of the box and the light's direction, so
    // the texel size does not change as the camera moves.
    min.x = std::floor(min.x / texel.x) * texel.x;
    min.y = std::floor(min.y / texel.y) * texel.y;
    max.x = min.x + extent.x;
    max.y = min.y + extent.y;
    // Into 0..1 on every axis.
    const Matrix4 toUnit = glm::scale(Matrix4(1.0f), Vector3(1.0f) / (max - min)) * glm::translate(Matrix4(1.0f), -min);
    // The product applies from the right: the world is turned first, then shifted and scaled.
    return toUnit * rotation;
}

// Draws the opaque batches that use the Standard shader into the shadow map, as seen from the
// light. The queue must already be built for this camera and frame.shadowMatrix set. False means
// that no map was drawn, and RenderCamera then leaves `shadow` at zero.
bool RenderSystem::DrawShadowMap(const FrameConstants& frame)
{
    const GpuHandle program = ProgramFor(*ShaderLibrary::Find("ShadowCaster"), {});
    if (!program || !_device->BeginShadowPass(shadowMapSize))
        return false;
    // Starts a new pass so that the caster's program takes the light's matrix; the caller's
    // constants are copied, not changed.
    ++_pass;
    FrameConstants light = frame;
    // The caster draws in clip space: the texture space's 0..1 stretched to -1..1.
    const Matrix4 toClip = glm::translate(Matrix4(1.0f), Vector3(-1.0f)) * glm::scale(Matrix4(1.0f), Vector3(2.0f));
    light.viewProj = toClip * frame.shadowMatrix;
    UseProgram(program, light);
    // Back faces only: a closed shape's far side is what lies behind it, and its lit faces never shade themselves.
    PipelineState state;
    state.cull = CullMode::Front;
    _device->SetState(state);
    const ShaderInfo* lit = ShaderLibrary::Find("Standard");
    // The map's span along z (ShadowMatrix), and behind it what a low sun from behind throws forward into it.
    const float zFrom = frame.cameraPos.z - 3.0f - 12.0f;
    // With the camera at z = 100 and a shadow distance of 46, casters between z = 85 and z = 148
    // are kept.
    const float zTo = frame.cameraPos.z + std::max(shadowDistance, 1.0f) + 2.0f;
    const std::vector<DrawBatch>& batches = _queue.Batches();
    const std::vector<float>& instances = _queue.Instances();
    // The opaque batches come first in the queue, so the loop ends before anything that blends.
    for (size_t i = 0; i < _queue.OpaqueBatchCount() && i < batches.size(); ++i) {
        const DrawBatch& batch = batches[i];
        if (batch.custom >= 0 || !batch.mesh || !batch.material || &batch.material->Shader() != lit)
            continue;
        // The queue holds all the view out to the fog: only what can throw a shadow into the map is drawn.
        _scratch.clear();
        const float* first = &instances[static_cast<size_t>(batch.firstInstance) * RenderQueue::INSTANCE_FLOATS];
        for (uint32_t k = 0; k < batch.instanceCount; ++k) {
            const float* m = first + static_cast<size_t>(k) * RenderQueue::INSTANCE_FLOATS;
            // Centre and reach along z of a shape up to one unit from its origin each way, as placed.
            const float reach = std::abs(m[2]) + std::abs(m[6]) + std::abs(m[10]);
            // Elements 2, 6 and 10 are the z parts of the matrix's three axes and 14 is its place
            // along z. An unturned shape scaled by 4 along z and placed at 50 counts as covering
            // 46 to 54.
            if (m[14] + reach < zFrom || m[14] - reach > zTo)
                continue;
            _scratch.insert(_scratch.end(), m, m + RenderQueue::INSTANCE_FLOATS);
        }
        const size_t count = _scratch.size() / RenderQueue::INSTANCE_FLOATS;
        Draw(MeshHandle(*batch.mesh), _scratch.data(), count, MeshLayout(), batch.mesh->TriangleCount());
        _stats.shadowCasters += static_cast<int>(count);
    }
    _device->EndShadowPass();
    ++_pass; // the camera's own uniforms go to every program again
    return true;
}

// Sets up the frame constants, builds the queue, draws the shadow map and then the batches. The
// queue comes before the map, which draws from it, and the map before the world, which reads it.
// `first` marks the camera drawn before the others: it alone clears the colour, gets the sun's
// shadows and draws the sky.
void RenderSystem::RenderCamera(Camera& camera, bool first)
{
    // Programs already used by an earlier camera must take this camera's values.
    ++_pass;
    const int width = Screen::Width();
    const int height = Screen::Height();

    FrameConstants frame;
    const Transform& t = camera.GetTransform();
    frame.viewProj = camera.ViewProjectionMatrix();
    frame.invViewProj = glm::inverse(frame.viewProj);
    frame.cameraPos = t.Position();
    frame.cameraRight = t.Right();
    frame.cameraUp = t.Up();
    frame.bend = CurrentBend();
    frame.fog = Vector4(camera.fogStart, camera.fogEnd, camera.fog ? 1.0f : 0.0f, 0.0f);
    frame.skyTop = ToVec3(camera.skyTopColor);
    frame.skyBottom = ToVec3(camera.skyBottomColor);
    // An alpha of 0 means no ground colour is set, and the sky's bottom colour goes on below the
    // horizon.
    frame.groundColor = camera.groundColor.a > 0.0f ? ToVec3(camera.groundColor) : frame.skyBottom;
    // The sky's gradient reaches its top colour half way from the horizon to the top of the screen, so it looks
    // the same for any pitch of the camera and reads blue above a thin haze; below the horizon the ground's
    // colour comes in over a few degrees.
    const Vector3 topRay = glm::normalize(camera.ScreenToWorldPoint(Vector3(width * 0.5f, 0.0f, 1.0f)) - frame.cameraPos);
    // The first value is the height at which the top colour is reached: a top ray with y = 0.4
    // gives 0.2. The floor of 0.03 keeps it above zero when the camera looks down.
    frame.horizon = Vector4(std::max(topRay.y * 0.5f, 0.03f), 0.08f, camera.clouds ? 1.0f : 0.0f, 0.0f);
    frame.viewport = Vector4(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    if (const Light* light = MainLight()) {
        frame.lightDir = glm::normalize(light->Direction());
        frame.lightColor = ToVec3(light->color) * light->intensity;
        frame.ambientSky = ToVec3(light->ambientSkyColor) * light->ambientIntensity;
        frame.ambientGround = ToVec3(light->ambientGroundColor) * light->ambientIntensity;
    } else {
        // Without a light: the sun a fresh Light would be, from above and behind the camera's usual place.
        frame.lightDir = glm::normalize(Vector3(0.3f, -0.8f, 0.5f));
        frame.lightColor = ToVec3(Light::DEFAULT_COLOR) * Light::DEFAULT_INTENSITY;
        frame.ambientSky = ToVec3(Light::DEFAULT_AMBIENT_SKY);
        frame.ambientGround = ToVec3(Light::DEFAULT_AMBIENT_GROUND);
    }

    BuildQueue(camera, _queue);
    // The first camera's world gets the sun's shadows; later cameras (overlays) draw without.
    if (first && ShadowMapsOn()) {
        frame.shadowMatrix = ShadowMatrix(camera, frame.lightDir);
        const float texel = 1.0f / static_cast<float>(shadowMapSize);
        // `shadow` is filled in only after the map has been drawn, so a failed map leaves it at
        // zero for the whole camera.
        if (DrawShadowMap(frame))
            frame.shadow = Vector4(1.0f, Math::Clamp01(shadowStrength), texel, 0.06f);
    }
    _device->SetViewport(0, 0, width, height);
    // Later cameras keep the colour beneath them but clear the depth, so what they draw lies over
    // the earlier image whatever its distance.
    _device->Clear(first, camera.skyBottomColor, true);

    const std::vector<DrawBatch>& batches = _queue.Batches();
    const std::vector<float>& instances = _queue.Instances();
    bool skyDrawn = !first;
    for (size_t i = 0; i < batches.size(); ++i) {
        // The sky goes behind the opaque world, only where nothing was drawn, before anything blends over it.
        if (i == _queue.OpaqueBatchCount() && !skyDrawn) {
            DrawSky(frame);
            skyDrawn = true;
        }
        const DrawBatch& batch = batches[i];
        // A custom batch carries an index in place of a mesh: below the number of particle systems
        // it names a system, from there on a world canvas.
        if (batch.custom >= 0) {
            const auto custom = static_cast<size_t>(batch.custom);
            if (custom < _framePartSystems.size())
                DrawParticles(*_framePartSystems[custom], frame);
            else
                DrawWorldCanvas(custom - _framePartSystems.size(), frame);
            continue;
        }
        QV_ASSERT_MSG((static_cast<size_t>(batch.firstInstance) + batch.instanceCount) * RenderQueue::INSTANCE_FLOATS <=
                          instances.size(),
                      "a draw batch reaches past the queue's instances");
        const GpuHandle program = ProgramFor(*batch.material);
        // A program that did not build is 0: its batches are left out and the others are still
        // drawn.
        if (!program)
            continue;
        UseProgram(program, frame);
        BindMaterial(*batch.material);
        _device->SetState(batch.material->State().pipeline);
        Draw(MeshHandle(*batch.mesh), &instances[static_cast<size_t>(batch.firstInstance) * RenderQueue::INSTANCE_FLOATS],
             batch.instanceCount, MeshLayout(), batch.mesh->TriangleCount());
    }
    // Without blended batches the loop ends before the index at which the sky is drawn, so it is
    // drawn here; the same holds for an empty queue.
    if (!skyDrawn)
        DrawSky(frame);
}

// Copies the glyph atlas into the renderer's own texture, but only when its version, source or
// size differs from the last copy.
void RenderSystem::SyncFontAtlas(const UIDrawList& list)
{
    if (list.fontAtlas && list.fontAtlasWidth > 0 && list.fontAtlasHeight > 0 &&
        (list.fontAtlasVersion != _fontAtlasVersion || list.fontAtlas != _fontAtlasSource ||
         _fontAtlas.Width() != list.fontAtlasWidth || _fontAtlas.Height() != list.fontAtlasHeight)) {
        const size_t expected = static_cast<size_t>(list.fontAtlasWidth) * list.fontAtlasHeight;
        // R8 is one byte a pixel, so 512 x 512 needs 262144 bytes. A shorter buffer is not copied
        // and its version is not noted, so the next call tries again.
        if (list.fontAtlas->size() >= expected) {
            _fontAtlas.Reset(list.fontAtlasWidth, list.fontAtlasHeight, TextureFormat::R8,
                             std::vector<uint8_t>(list.fontAtlas->begin(), list.fontAtlas->begin() + static_cast<long>(expected)));
            _fontAtlasVersion = list.fontAtlasVersion;
            _fontAtlasSource = list.fontAtlas;
        }
    }
}

// `index` counts canvases alone, with the particle systems already subtracted. The font atlas has
// to be up to date by now, which RenderFrame sees to before the first camera.
void RenderSystem::DrawWorldCanvas(size_t index, const FrameConstants& frame)
{
    const UISystem& ui = UISystem::Instance();
    QV_ASSERT_MSG(index < ui.WorldCanvases().size(), "a draw batch names a world canvas that was not collected");
    const UISystem::WorldCanvasDraw& canvas = ui.WorldCanvases()[index];
    _worldUiBatcher.Build(ui.WorldDrawList().quads.data() + canvas.firstQuad, canvas.quadCount);
    if (_worldUiBatcher.Batches().empty())
        return;
    const GpuHandle program = ProgramFor(*ShaderLibrary::Find("UI"), {"_WORLD_SPACE"});
    if (!program)
        return;
    UseProgram(program, frame);
    // Sent for each canvas, because canvases share the program but differ in place and fade.
    _device->SetUniform("uPlaneToWorld", canvas.planeToWorld);
    const Vector3 centre(canvas.planeToWorld * Vector4(canvas.planeRect.Center(), 0.0f, 1.0f));
    _device->SetUniform("uFade", WorldCanvasFade(glm::distance(centre, frame.cameraPos)));
    // Over what is already there and hidden by what is nearer, but the boards themselves leave no depth.
    DrawInterfaceBatches(_worldUiBatcher, DepthTest::LessEqual);
    ++_stats.worldCanvases;
}

// Gives 0 at WORLD_CANVAS_GONE, 1 at WORLD_CANVAS_FADE and a straight line between, so half way is
// 0.5; past either end the value is held. The two constants must differ.
float RenderSystem::WorldCanvasFade(float distance)
{
    return Math::Clamp01((distance - WORLD_CANVAS_GONE) / (WORLD_CANVAS_FADE - WORLD_CANVAS_GONE));
}

// Draws a batcher's quads with the interface program that the caller has put in use, for world
// canvases and the screen alike. No depth is written and the batches go out in the batcher's
// order, so later ones cover earlier ones.
void RenderSystem::DrawInterfaceBatches(const UIBatcher& batcher, DepthTest depthTest)
{
    PipelineState state;
    state.blend = true;
    state.srcBlend = BlendFactor::SrcAlpha;
    state.dstBlend = BlendFactor::OneMinusSrcAlpha;
    state.depthWrite = false;
    state.depthTest = depthTest;
    state.cull = CullMode::Off;
    _device->SetState(state);
    // One atlas serves all the batches and is bound once, on unit 1. Unit 0 changes from batch to
    // batch, with white for quads that have no texture.
    _device->BindTexture(1, TextureHandle(_fontAtlas), "uFontAtlas");
    const Mesh& quad = *Mesh::Builtin(MeshShape::Quad);
    const GpuHandle quadHandle = MeshHandle(quad);
    for (const UIBatcher::Batch& batch : batcher.Batches()) {
        QV_ASSERT_MSG((static_cast<size_t>(batch.firstInstance) + batch.instanceCount) * UIBatcher::INSTANCE_FLOATS <=
                          batcher.Instances().size(),
                      "an interface batch reaches past the batcher's instances");
        _device->BindTexture(0, TextureHandle(batch.texture ? *batch.texture : *Texture::White()), "uTexture");
        Draw(quadHandle, &batcher.Instances()[static_cast<size_t>(batch.firstInstance) * UIBatcher::INSTANCE_FLOATS],
             batch.instanceCount, InterfaceLayout(), quad.TriangleCount());
    }
}

void RenderSystem::DrawInterface(const UIDrawList& list)
{
    const int width = Screen::Width();
    const int height = Screen::Height();
    _stats.interfaceQuads = static_cast<int>(list.quads.size());
    if (list.quads.empty())
        return;
    _uiBatcher.Build(list);
    if (_uiBatcher.Batches().empty())
        return;
    const GpuHandle program = ProgramFor(*ShaderLibrary::Find("UI"), {});
    if (!program)
        return;
    _device->SetViewport(0, 0, width, height);
    // There are no frame constants here to give to this class's own UseProgram, so the device is
    // called directly and the current program and material are kept in step by hand.
    _device->UseProgram(program);
    _currentProgram = program;
    _currentMaterial = nullptr;
    _device->SetUniform("uScreenSize", Vector2(static_cast<float>(width), static_cast<float>(height)));
    DrawInterfaceBatches(_uiBatcher, DepthTest::Off);
}

void RenderSystem::RenderFrame()
{
    // Raised first, because the handles, materials and trails used below are stamped with it.
    ++_frame;
    _stats = {};
    ReleaseFreed();
    if (!_device)
        return;
    const int width = Screen::Width();
    const int height = Screen::Height();
    _device->BeginFrame(width, height);
    // Nothing is taken as bound from the last frame, so the first draw sets its program and
    // material again.
    _currentProgram = 0;
    _currentMaterial = nullptr;
    CollectEffects();
    // Both kinds of canvas are laid out together before anything is drawn: they bake their text into the same
    // atlas, and it must not start over between the world's labels and the screen's.
    UISystem& ui = UISystem::Instance();
    const UIDrawList& interfaceList = ui.BuildDrawList(Vector2(static_cast<float>(width), static_cast<float>(height)));
    if ((drawInterface && !interfaceList.quads.empty()) || !ui.WorldDrawList().quads.empty())
        SyncFontAtlas(interfaceList);

    // A sorted copy: _cameras itself must keep its order, because registryIndex points into it.
    std::vector<Camera*> cameras;
    for (Camera* camera : _cameras)
        if (camera->IsActiveAndEnabled())
            cameras.push_back(camera);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->CreationIndex() < b->CreationIndex();
    });
    if (cameras.empty()) {
        _device->SetViewport(0, 0, width, height);
        // Without a camera nothing else would clear the image, and the interface still needs a
        // background.
        _device->Clear(true, Color::FromBytes(214, 238, 252), true);
    }
    for (size_t i = 0; i < cameras.size(); ++i)
        RenderCamera(*cameras[i], i == 0);
    // The interface goes onto the resolved image, so this has to come before it.
    _device->ResolveScene();
    if (drawInterface)
        DrawInterface(interfaceList);
    _device->EndFrame();

    // Materials come and go (a renderer's own copies die with it): forget those not drawn for a while.
    if (_frame % 600 == 0)
        std::erase_if(_materialPrograms, [this](const auto& entry) { return entry.second.lastFrame + 300 < _frame; });

    // Trails that were not drawn this frame give their ribbons back.
    for (auto it = _trailMeshFrame.begin(); it != _trailMeshFrame.end();) {
        // AddTrails renews the mark whenever it builds a ribbon. An old mark means the trail is
        // off, too short or gone, and its mesh is dropped.
        if (it->second != _frame) {
            _trailMeshes.erase(it->first);
            it = _trailMeshFrame.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderSystem::OnStage(FrameStage stage)
{
    if (stage == FrameStage::Render)
        RenderFrame();
}

void RenderSystem::OnEngineReset()
{
    // The device and the ground probe are set up by the program, not the scene: they stay.
    for (Renderer* r : _renderers) {
        // A renderer may still unregister after the lists are emptied; SIZE_MAX makes that call
        // return at once instead of reaching into an empty list. Particle systems and trails need
        // no such mark, because RemoveValue searches for them.
        r->registryIndex = SIZE_MAX;
        r->cull = {};
    }
    for (Camera* c : _cameras)
        c->registryIndex = SIZE_MAX;
    for (Light* l : _lights)
        l->registryIndex = SIZE_MAX;
    for (WorldBendingController* b : _bending)
        b->registryIndex = SIZE_MAX;
    _renderers.clear();
    _moving.clear();
    _large.clear();
    _bins.clear();
    _candidates.clear();
    _watcher.Clear();
    _cameras.clear();
    _lights.clear();
    _bending.clear();
    _particleSystems.clear();
    _trails.clear();
    _framePartSystems.clear();
    _frameTrails.clear();
    _trailMeshes.clear();
    _trailMeshFrame.clear();
    _queue.Clear();
    _stats = {};
    // The settings go back to fixed values, so that those of one scene do not carry over into the
    // next.
    blobShadowMaxHeight = 8.0f;
    drawInterface = true;
    shadowMapSize = 1024;
    shadowDistance = 46.0f;
    shadowStrength = 0.5f;
}

} // namespace Engine
