#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/base/Math.h"

namespace Engine {

template <class T>
class TypeDescription;

/// Places the active children of its object in rows of `columns` cells, left to right and top to bottom,
/// centred across the object's rectangle and starting `paddingTop` below its top edge. Each child gets a fixed
/// cell (its size, anchors and pivot are set); inactive children take no cell. Children added or switched on
/// and off later are placed again before the next drawing.
class GridLayoutGroup final : public Behaviour {
    QV_COMPONENT(GridLayoutGroup, Behaviour)
public:
    Vector2 cellSize{100.0f, 100.0f}; // canvas units
    Vector2 spacing{0.0f, 0.0f};      // between cells
    int columns = 1;
    float paddingTop = 0.0f;

    /// Places the children now.
    void Arrange();
    /// Rows that `count` cells fill.
    int RowsFor(int count) const;

    static void Describe(TypeDescription<GridLayoutGroup>& d);

protected:
    void OnEnable() override;
    void OnPostUpdate(float dt) override;
};

} // namespace Engine
