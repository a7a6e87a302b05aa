/*
 * Files boxes by slot in a sparse grid, storing a copy of the box in each cell it covers. An
 * open-addressed table (`_keys` and `_values`) maps packed cell coordinates to indices in
 * `_cells`. `_placements` remembers the cell range of each slot, so a later removal or refresh
 * visits exactly the cells that hold its copies.
 */
#include "engine/physics/detail/SpatialGrid.h"

namespace Engine {

SpatialGrid::SpatialGrid(float cellSize) : _cellSize(cellSize), _invCellSize(1.0f / cellSize) {}

void SpatialGrid::Clear()
{
    _cells.clear();
    _keys.clear();
    _values.clear();
    _mask = 0;
    _large.clear();
    _placements.clear();
    // The bounds start inside out, so the first cell created sets both ends.
    _minX = _minZ = std::numeric_limits<int32_t>::max();
    _maxX = _maxZ = std::numeric_limits<int32_t>::min();
}

void SpatialGrid::Rehash(size_t capacity)
{
    std::vector<uint64_t> keys(capacity, 0);
    std::vector<int32_t> values(capacity, -1);
    // The mask replaces a modulo only when capacity is a power of two, which CellFor ensures by
    // starting at 64 and doubling.
    const uint32_t mask = static_cast<uint32_t>(capacity - 1);
    for (size_t i = 0; i < _values.size(); ++i) {
        if (_values[i] < 0)
            continue;
        uint32_t j = Hash(_keys[i]) & mask;
        while (values[j] >= 0)
            j = (j + 1) & mask;
        keys[j] = _keys[i];
        values[j] = _values[i];
    }
    _keys.swap(keys);
    _values.swap(values);
    _mask = mask;
}

int32_t SpatialGrid::CellFor(int32_t x, int32_t z)
{
    const int32_t found = FindCell(x, z);
    if (found >= 0)
        return found;
    // Keep the table at most half full so probes stay short.
    if ((_cells.size() + 1) * 2 > _values.size())
        Rehash(std::max<size_t>(64, _values.size() * 2));
    // The bucket is looked up only now because Rehash may have changed the mask. A table of 64
    // grows when cell 33 is added, as 33 * 2 = 66 exceeds 64, so a free bucket always remains to
    // end the probing.
    const uint64_t key = Key(x, z);
    uint32_t i = Hash(key) & _mask;
    while (_values[i] >= 0)
        i = (i + 1) & _mask;
    _keys[i] = key;
    _values[i] = static_cast<int32_t>(_cells.size());
    _cells.emplace_back();
    _minX = std::min(_minX, x);
    _maxX = std::max(_maxX, x);
    _minZ = std::min(_minZ, z);
    _maxZ = std::max(_maxZ, z);
    return _values[i];
}

void SpatialGrid::Place(uint32_t slot, const Vector3& min, const Vector3& max)
{
    if (slot >= _placements.size())
        _placements.resize(slot + 1);
    Placement& p = _placements[slot];
    p.present = true;
    p.x0 = Coordinate(min.x);
    p.x1 = Coordinate(max.x);
    p.z0 = Coordinate(min.z);
    p.z1 = Coordinate(max.z);
    // Counted in 64 bits because clamped coordinates can span 2e8 cells per axis. A box over 16 by
    // 16 cells is still filed by cell, while 17 by 16 = 272 goes to the large list.
    const int64_t cells = (static_cast<int64_t>(p.x1) - p.x0 + 1) * (static_cast<int64_t>(p.z1) - p.z0 + 1);
    const Entry entry{min, slot, max, 0};
    p.large = cells > MAX_CELLS_PER_ITEM;
    if (p.large) {
        _large.push_back(entry);
        return;
    }
    for (int32_t x = p.x0; x <= p.x1; ++x)
        for (int32_t z = p.z0; z <= p.z1; ++z)
            _cells[static_cast<size_t>(CellFor(x, z))].push_back(entry);
}

void SpatialGrid::Unplace(uint32_t slot)
{
    Placement& p = _placements[slot];
    auto drop = [slot](std::vector<Entry>& entries) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].slot == slot) {
                // Filling the hole with the last entry avoids shifting the rest but changes their
                // order. One removal is enough, since a slot is filed once per list.
                entries[i] = entries.back();
                entries.pop_back();
                return;
            }
    };
    if (p.large) {
        drop(_large);
    } else {
        for (int32_t x = p.x0; x <= p.x1; ++x)
            for (int32_t z = p.z0; z <= p.z1; ++z) {
                const int32_t cell = FindCell(x, z);
                if (cell >= 0)
                    drop(_cells[static_cast<size_t>(cell)]);
            }
    }
    p.present = false;
}

void SpatialGrid::Insert(uint32_t slot, const Vector3& min, const Vector3& max)
{
    // The old copies must go first, or the slot would be filed twice and its former cells
    // forgotten.
    if (Contains(slot))
        Unplace(slot);
    Place(slot, min, max);
}

void SpatialGrid::Update(uint32_t slot, const Vector3& min, const Vector3& max)
{
    if (!Contains(slot)) {
        Place(slot, min, max);
        return;
    }
    Placement& p = _placements[slot];
    // A large box has no copies in cells, so it takes the remove and place path even when its
    // range is unchanged.
    const bool sameCells = !p.large && Coordinate(min.x) == p.x0 && Coordinate(max.x) == p.x1 &&
                           Coordinate(min.z) == p.z0 && Coordinate(max.z) == p.z1;
    if (!sameCells) {
        Unplace(slot);
        Place(slot, min, max);
        return;
    }
    // Most moves stay within the same cells: refresh the copies in place.
    for (int32_t x = p.x0; x <= p.x1; ++x)
        for (int32_t z = p.z0; z <= p.z1; ++z) {
            const int32_t cell = FindCell(x, z);
            if (cell < 0)
                continue;
            for (Entry& e : _cells[static_cast<size_t>(cell)])
                if (e.slot == slot) {
                    e.min = min;
                    e.max = max;
                    break;
                }
        }
}

void SpatialGrid::Remove(uint32_t slot)
{
    if (Contains(slot))
        Unplace(slot);
}

} // namespace Engine
