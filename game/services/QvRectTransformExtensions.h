#pragma once

namespace Engine {
class RectTransform;
}

namespace Quorvel::GameUtils {

/// Moves one edge of an interface rectangle, each taking the distance inward from its anchor edge.
class QvRectTransformExtensions {
public:
    /// Lower-left offset x = left.
    static void SetLeft(Engine::RectTransform& that, float left);
    /// Upper-right offset x = -right.
    static void SetRight(Engine::RectTransform& that, float right);
    /// Upper-right offset y = -top.
    static void SetTop(Engine::RectTransform& that, float top);
    /// Lower-left offset y = bottom.
    static void SetBottom(Engine::RectTransform& that, float bottom);
};

} // namespace Quorvel::GameUtils
