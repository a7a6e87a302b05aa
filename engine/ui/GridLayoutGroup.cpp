/*
 * Recomputes a grid from scratch on enable and at each OnPostUpdate, so it keeps no record of
 * earlier placements. Arrange numbers the children in their order and writes anchors, pivot, size
 * and position into their RectTransform, overwriting values set elsewhere. The rectangles
 * themselves are worked out later by RectTransform from those fields.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

QV_REGISTER_COMPONENT(GridLayoutGroup)

void GridLayoutGroup::Describe(TypeDescription<GridLayoutGroup>& d)
{
    d.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("columns", &GridLayoutGroup::columns)
        .Field("paddingTop", &GridLayoutGroup::paddingTop);
}

int GridLayoutGroup::RowsFor(int count) const
{
    const int perRow = std::max(columns, 1);
    // Rounds up: 7 cells in rows of 3 give (7 + 2) / 3 = 3 rows, and 0 cells give 0.
    return (count + perRow - 1) / perRow;
}

void GridLayoutGroup::Arrange()
{
    const int perRow = std::max(columns, 1);
    // Offsets from the top centre, so the grid needs no knowledge of its own width.
    const float rowWidth = perRow * cellSize.x + (perRow - 1) * spacing.x;
    // Counts placed children only, so an inactive child or one without a RectTransform leaves no
    // gap.
    int index = 0;
    for (Transform* child : GetTransform().Children()) {
        GameObject& object = child->GetGameObject();
        if (!object.ActiveSelf())
            continue;
        RectTransform* rect = object.GetComponent<RectTransform>();
        if (!rect)
            continue;
        const int column = index % perRow;
        const int row = index / perRow;
        rect->anchorMin = rect->anchorMax = Vector2(0.5f, 1.0f);
        rect->pivot = Vector2(0.5f, 0.5f);
        rect->sizeDelta = cellSize;
        // Three 100-wide columns with spacing 10 make a 320-wide row with centres at -110, 0 and
        // 110. Rows go down as negative y because canvas y points up.
        rect->anchoredPosition = Vector2(-rowWidth * 0.5f + cellSize.x * 0.5f + column * (cellSize.x + spacing.x),
                                         -paddingTop - cellSize.y * 0.5f - row * (cellSize.y + spacing.y));
        ++index;
    }
}

void GridLayoutGroup::OnEnable()
{
    Arrange();
}

void GridLayoutGroup::OnPostUpdate(float)
{
    Arrange();
}

} // namespace Engine
