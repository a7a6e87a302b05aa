#pragma once

#include "engine/scene/Behaviour.h"

namespace Engine {

/// Clips everything drawn on its object and below to its rectangle (scrolling lists, shop grids); pointer
/// hits outside the rectangle miss the clipped graphics too.
class RectMask final : public Behaviour {
    QV_COMPONENT(RectMask, Behaviour)
};

} // namespace Engine
