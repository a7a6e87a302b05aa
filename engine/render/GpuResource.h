#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

/// Base of meshes and textures: a process-wide id the renderer keys its GPU copies by, and a version that
/// moves on whenever the CPU data changes so the copy is re-uploaded. A destroyed resource leaves its id in a
/// list that the renderer drains to free the GPU copy, so nothing on the GPU outlives its source.
class GpuResource {
public:
    GpuResource();
    GpuResource(const GpuResource& other);
    GpuResource& operator=(const GpuResource& other);
    virtual ~GpuResource();

    uint64_t Uid() const { return _uid; }
    uint32_t Version() const { return _version; }

    /// Ids of resources destroyed since the last call (the renderer frees their GPU copies).
    static std::vector<uint64_t> TakeReleased();

protected:
    void Touch() { ++_version; }

private:
    uint64_t _uid;
    uint32_t _version = 1;
};

} // namespace Engine
