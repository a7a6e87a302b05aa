#pragma once

#include "engine/base/Math.h"

#include <algorithm>

namespace Engine {

/// An axis-aligned rectangle given by its two corners (min <= max on both axes).
struct UIRect {
    Vector2 min{0.0f};
    Vector2 max{0.0f};

    static UIRect FromCorners(Vector2 a, Vector2 b)
    {
        return {Vector2(std::min(a.x, b.x), std::min(a.y, b.y)), Vector2(std::max(a.x, b.x), std::max(a.y, b.y))};
    }

    Vector2 Size() const { return max - min; }
    Vector2 Center() const { return (min + max) * 0.5f; }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    /// Edges count as inside.
    bool Contains(Vector2 point) const
    {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    bool Overlaps(const UIRect& other) const
    {
        return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
    }
    /// The common part; an empty intersection gives a rectangle of size zero.
    UIRect Intersect(const UIRect& other) const
    {
        UIRect r{glm::max(min, other.min), glm::min(max, other.max)};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    bool operator==(const UIRect&) const = default;
};

} // namespace Engine
