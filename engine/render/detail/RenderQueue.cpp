/*
 * Turns one camera's list of items into ordered batches and a flat array of instance records.
 * Build() splits the items into opaque and transparent, sorts each set by its own rule and passes
 * them one by one to Emit(), which extends the last batch or opens a new one. Since Emit() only
 * looks at the last batch, the sorting decides how many batches result.
 */
#include "engine/render/detail/RenderQueue.h"

#include "engine/base/Assert.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

namespace Engine {

void RenderQueue::Clear()
{
    _items.clear();
    _order.clear();
    _batches.clear();
    _instances.clear();
    _opaqueBatches = 0;
}

void RenderQueue::Emit(const DrawItem& item)
{
    // Points into _items, so the order is valid only until the next Add() or Clear().
    _order.push_back(&item);
    // A custom item gets a batch of its own with no instances and writes no record. It also ends
    // the current run, so equal meshes on either side of it are not merged.
    if (item.custom >= 0) {
        DrawBatch batch;
        batch.queue = item.queue;
        batch.transparent = item.transparent;
        batch.custom = item.custom;
        _batches.push_back(batch);
        return;
    }
    const bool joins = !_batches.empty() && _batches.back().custom < 0 && _batches.back().mesh == item.mesh &&
                       _batches.back().material == item.material && _batches.back().transparent == item.transparent &&
                       _batches.back().queue == item.queue;
    if (!joins) {
        DrawBatch batch;
        batch.mesh = item.mesh;
        batch.material = item.material;
        // Counted in records, not floats: 60 floats already stored make this 3.
        batch.firstInstance = static_cast<uint32_t>(_instances.size() / INSTANCE_FLOATS);
        batch.queue = item.queue;
        batch.transparent = item.transparent;
        _batches.push_back(batch);
    }
    // Instances of a batch are contiguous: the one joined must end where the instance records end.
    QV_ASSERT_MSG((static_cast<size_t>(_batches.back().firstInstance) + _batches.back().instanceCount) * INSTANCE_FLOATS ==
                      _instances.size(),
                  "a batch grows away from the end of the instance records");
    ++_batches.back().instanceCount;
    const float* m = glm::value_ptr(item.model);
    // 16 matrix floats, column by column, and 4 tint floats make up INSTANCE_FLOATS; a change here
    // must change that constant too.
    _instances.insert(_instances.end(), m, m + 16);
    _instances.insert(_instances.end(), {item.tint.r, item.tint.g, item.tint.b, item.tint.a});
}

void RenderQueue::Build()
{
    // The items themselves stay, so Build() can be repeated; Clear() is what empties them.
    _order.clear();
    _batches.clear();
    _instances.clear();
    _instances.reserve(_items.size() * INSTANCE_FLOATS);

    std::vector<const DrawItem*> opaque, transparent;
    for (const DrawItem& item : _items)
        (item.transparent ? transparent : opaque).push_back(&item);

    // Opaque: group by queue, material and mesh, near to far inside each group; groups by their nearest member.
    // Ids rather than addresses keep the order the same from run to run.
    auto materialId = [](const DrawItem* i) { return i->material ? i->material->Uid() : 0; };
    auto meshId = [](const DrawItem* i) { return i->mesh ? i->mesh->Uid() : 0; };
    std::sort(opaque.begin(), opaque.end(), [&](const DrawItem* a, const DrawItem* b) {
        // Equal queue, material and mesh end up side by side for the grouping below. Depth comes
        // last, so the first item of a group is its nearest.
        return std::make_tuple(a->queue, materialId(a), meshId(a), a->depth) <
               std::make_tuple(b->queue, materialId(b), meshId(b), b->depth);
    });
    struct Group {
        size_t begin, end;
        int queue;
        float nearest;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i + 1;
        // A custom item always forms a group of one.
        while (j < opaque.size() && opaque[j]->queue == opaque[i]->queue && opaque[j]->material == opaque[i]->material &&
               opaque[j]->mesh == opaque[i]->mesh && opaque[i]->custom < 0 && opaque[j]->custom < 0)
            ++j;
        groups.push_back({i, j, opaque[i]->queue, opaque[i]->depth});
        i = j;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        // Whole groups move, not items: a group with depths 1 and 9 is drawn entirely before one
        // at depth 4. Groups that tie keep the id order of the first sort.
        return std::tie(a.queue, a.nearest) < std::tie(b.queue, b.nearest);
    });
    for (const Group& g : groups)
        for (size_t k = g.begin; k < g.end; ++k)
            Emit(*opaque[k]);
    // Taken before any transparent item is emitted, so it also is the index of the first
    // transparent batch.
    _opaqueBatches = _batches.size();

    // Transparent: what is farther away is drawn first, so that nearer things blend over it.
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem* a, const DrawItem* b) {
        // Queue and sorting order outrank distance. Items equal in all three keep the order in
        // which they were added, because the sort is stable.
        if (a->queue != b->queue)
            return a->queue < b->queue;
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        return a->depth > b->depth;
    });
    for (const DrawItem* item : transparent)
        Emit(*item);
}

} // namespace Engine
