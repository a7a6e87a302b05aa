#pragma once

#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Engine {

/// A uniform grid over the ground plane (x, z) that files boxes by the cells they cover, so a query only
/// looks at what is near it. Levels are long along z; the grid is sparse (a hash of occupied cells), so its
/// size follows the content, and boxes that would cover very many cells are kept on a short list of their
/// own. The layout of a cell depends on the order of changes, so callers never let it decide a result.
class SpatialGrid {
public:
    struct Entry {
        Vector3 min;
        uint32_t slot;
        Vector3 max;
        uint32_t unused;
    };

    static constexpr int64_t MAX_CELLS_PER_ITEM = 256;

    explicit SpatialGrid(float cellSize = 4.0f);

    void Clear();
    void Insert(uint32_t slot, const Vector3& min, const Vector3& max);
    /// Moves a box already in the grid.
    void Update(uint32_t slot, const Vector3& min, const Vector3& max);
    void Remove(uint32_t slot);
    bool Contains(uint32_t slot) const { return slot < _placements.size() && _placements[slot].present; }

    /// Calls visit(entry) for every filed box touching [min, max]; a box covering several cells comes once
    /// per cell.
    template <class Visit>
    void QueryBox(const Vector3& min, const Vector3& max, Visit&& visit) const;
    /// Calls visit(entry, maxDistance) for the boxes of the cells along the ray, nearest cell first, and
    /// stops once the next cell begins beyond maxDistance; the visitor may shorten maxDistance as it finds hits.
    template <class Visit>
    void QueryRay(const Vector3& origin, const Vector3& direction, float maxDistance, Visit&& visit) const;

    size_t CellCount() const { return _cells.size(); }
    size_t LargeCount() const { return _large.size(); }
    float CellSize() const { return _cellSize; }

private:
    struct Placement {
        int32_t x0 = 0;
        int32_t z0 = 0;
        int32_t x1 = -1;
        int32_t z1 = -1;
        bool large = false;
        bool present = false;
    };

    int32_t Coordinate(float v) const
    {
        // Clamped so that far-away or broken (NaN) positions cannot overflow the cell numbers.
        const float c = std::floor(v * _invCellSize);
        if (!(c == c))
            return 0;
        return static_cast<int32_t>(std::clamp(c, -1.0e8f, 1.0e8f));
    }
    static uint64_t Key(int32_t x, int32_t z)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    static uint32_t Hash(uint64_t key)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        key *= 0xc4ceb9fe1a85ec53ULL;
        key ^= key >> 33;
        return static_cast<uint32_t>(key);
    }
    int32_t FindCell(int32_t x, int32_t z) const
    {
        if (_cells.empty())
            return -1;
        const uint64_t key = Key(x, z);
        for (uint32_t i = Hash(key) & _mask;; i = (i + 1) & _mask) {
            const int32_t value = _values[i];
            if (value < 0)
                return -1;
            if (_keys[i] == key)
                return value;
        }
    }
    int32_t CellFor(int32_t x, int32_t z);
    void Rehash(size_t capacity);
    void Place(uint32_t slot, const Vector3& min, const Vector3& max);
    void Unplace(uint32_t slot);

    float _cellSize;
    float _invCellSize;
    std::vector<std::vector<Entry>> _cells;
    std::vector<uint64_t> _keys;
    std::vector<int32_t> _values; // -1 marks a free bucket
    uint32_t _mask = 0;
    std::vector<Entry> _large;
    std::vector<Placement> _placements; // by slot
    int32_t _minX = std::numeric_limits<int32_t>::max();
    int32_t _maxX = std::numeric_limits<int32_t>::min();
    int32_t _minZ = std::numeric_limits<int32_t>::max();
    int32_t _maxZ = std::numeric_limits<int32_t>::min();
};

template <class Visit>
void SpatialGrid::QueryBox(const Vector3& min, const Vector3& max, Visit&& visit) const
{
    auto touches = [&](const Entry& e) {
        return e.min.x <= max.x && e.max.x >= min.x && e.min.y <= max.y && e.max.y >= min.y && e.min.z <= max.z &&
               e.max.z >= min.z;
    };
    for (const Entry& e : _large)
        if (touches(e))
            visit(e);
    if (_cells.empty())
        return;
    const int32_t x0 = std::max(Coordinate(min.x), _minX);
    const int32_t x1 = std::min(Coordinate(max.x), _maxX);
    const int32_t z0 = std::max(Coordinate(min.z), _minZ);
    const int32_t z1 = std::min(Coordinate(max.z), _maxZ);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) {
            const int32_t cell = FindCell(x, z);
            if (cell < 0)
                continue;
            for (const Entry& e : _cells[static_cast<size_t>(cell)])
                if (touches(e))
                    visit(e);
        }
}

template <class Visit>
void SpatialGrid::QueryRay(const Vector3& origin, const Vector3& direction, float maxDistance, Visit&& visit) const
{
    for (const Entry& e : _large)
        visit(e, maxDistance);
    if (_cells.empty())
        return;
    constexpr float INF = std::numeric_limits<float>::infinity();
    // Clip the ray to the occupied part of the plane.
    const float lo[2] = {static_cast<float>(_minX) * _cellSize, static_cast<float>(_minZ) * _cellSize};
    const float hi[2] = {static_cast<float>(_maxX + 1) * _cellSize, static_cast<float>(_maxZ + 1) * _cellSize};
    const float o[2] = {origin.x, origin.z};
    const float d[2] = {direction.x, direction.z};
    float t0 = 0.0f;
    float t1 = maxDistance;
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i];
        float b = (hi[i] - o[i]) / d[i];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1)
        return;
    int32_t cx = std::clamp(Coordinate(origin.x + direction.x * t0), _minX, _maxX);
    int32_t cz = std::clamp(Coordinate(origin.z + direction.z * t0), _minZ, _maxZ);
    const int32_t stepX = direction.x > 0.0f ? 1 : (direction.x < 0.0f ? -1 : 0);
    const int32_t stepZ = direction.z > 0.0f ? 1 : (direction.z < 0.0f ? -1 : 0);
    const float deltaX = stepX != 0 ? _cellSize / std::fabs(direction.x) : INF;
    const float deltaZ = stepZ != 0 ? _cellSize / std::fabs(direction.z) : INF;
    float nextX = stepX != 0
                      ? (static_cast<float>(cx + (stepX > 0 ? 1 : 0)) * _cellSize - origin.x) / direction.x
                      : INF;
    float nextZ = stepZ != 0
                      ? (static_cast<float>(cz + (stepZ > 0 ? 1 : 0)) * _cellSize - origin.z) / direction.z
                      : INF;
    for (;;) {
        const int32_t cell = FindCell(cx, cz);
        if (cell >= 0)
            for (const Entry& e : _cells[static_cast<size_t>(cell)])
                visit(e, maxDistance);
        const float next = std::min(nextX, nextZ);
        // Written to stop on NaN too; a vertical ray (no step on either axis) ends here after its one cell.
        if (!(next <= maxDistance) || !(next <= t1) || next == INF)
            return;
        if (nextX < nextZ) {
            cx += stepX;
            nextX += deltaX;
            if (cx < _minX || cx > _maxX)
                return;
        } else {
            cz += stepZ;
            nextZ += deltaZ;
            if (cz < _minZ || cz > _maxZ)
                return;
        }
    }
}

} // namespace Engine
