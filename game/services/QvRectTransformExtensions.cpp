/*
 * Each setter writes one axis of one offset corner and reads the other axis back, so edges can be
 * set independently.
 */
#include "game/services/QvRectTransformExtensions.h"

#include "engine/ui/RectTransform.h"

namespace Quorvel::GameUtils {

void QvRectTransformExtensions::SetLeft(Engine::RectTransform& that, float left)
{
    that.SetOffsetMin(Engine::Vector2(left, that.OffsetMin().y));
}

void QvRectTransformExtensions::SetRight(Engine::RectTransform& that, float right)
{
    // Negated because a positive upper-right offset points outward: an inset of 20 becomes x =
    // -20.
    that.SetOffsetMax(Engine::Vector2(-right, that.OffsetMax().y));
}

void QvRectTransformExtensions::SetTop(Engine::RectTransform& that, float top)
{
    that.SetOffsetMax(Engine::Vector2(that.OffsetMax().x, -top));
}

void QvRectTransformExtensions::SetBottom(Engine::RectTransform& that, float bottom)
{
    that.SetOffsetMin(Engine::Vector2(that.OffsetMin().x, bottom));
}

} // namespace Quorvel::GameUtils
