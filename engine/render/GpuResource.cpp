#include "engine/render/GpuResource.h"

namespace Engine {

namespace {
uint64_t g_nextUid = 1;
// Never destroyed: resources held by static objects are released after every other static is gone.
std::vector<uint64_t>& Released()
{
    static auto* released = new std::vector<uint64_t>();
    return *released;
}
} // namespace

GpuResource::GpuResource() : _uid(g_nextUid++) {}

// A copy is a different resource: it gets its own id and GPU copy.
GpuResource::GpuResource(const GpuResource& /*other*/) : _uid(g_nextUid++) {}

GpuResource& GpuResource::operator=(const GpuResource& other)
{
    if (this != &other)
        Touch();
    return *this;
}

GpuResource::~GpuResource() { Released().push_back(_uid); }

std::vector<uint64_t> GpuResource::TakeReleased()
{
    std::vector<uint64_t> out;
    out.swap(Released());
    return out;
}

} // namespace Engine
