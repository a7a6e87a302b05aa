#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Material;
class Mesh;

/// One thing to draw from one camera: a mesh with a material at a place, or (custom >= 0) something the
/// renderer draws itself (a particle system, a trail) that only takes part in the sorting.
struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Matrix4 model{1.0f};
    Color tint = Color::White();
    float depth = 0.0f; // distance along the camera's view axis
    int queue = 2000;
    int sortingOrder = 0;
    bool transparent = false;
    int custom = -1;
};

/// Consecutive instances drawn by one call.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    int queue = 2000;
    bool transparent = false;
    int custom = -1;
};

/// Sorts one camera's draws into batches: the opaque pass (queues up to 2500) first, by queue, each batch of
/// objects sharing mesh and material drawn front to back and batches ordered by their nearest member; then the
/// transparent pass by queue, sorting order and distance back to front, where neighbours that share mesh and
/// material still go in one call. Instance records (model matrix, then tint) follow batch order.
class RenderQueue {
public:
    static constexpr uint16_t INSTANCE_FLOATS = 20;

    void Clear();
    void Add(const DrawItem& item) { _items.push_back(item); }
    void Build();

    const std::vector<DrawBatch>& Batches() const { return _batches; }
    const std::vector<float>& Instances() const { return _instances; }
    /// Items in drawing order (after Build).
    const std::vector<const DrawItem*>& Order() const { return _order; }
    size_t ItemCount() const { return _items.size(); }
    size_t OpaqueBatchCount() const { return _opaqueBatches; }

private:
    void Emit(const DrawItem& item);

    std::vector<DrawItem> _items;
    std::vector<const DrawItem*> _order;
    std::vector<DrawBatch> _batches;
    std::vector<float> _instances;
    size_t _opaqueBatches = 0;
};

} // namespace Engine
