#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace Engine {

enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };

/// A mouse or touch event from the window backend, in window pixels with the origin at the top left.
struct PointerEvent {
    int pointerId = 0;
    PointerPhase phase = PointerPhase::Move;
    Vector2 position{0.0f};
};

/// Keys the game understands; each window backend maps its key codes onto these.
enum class Key : uint8_t { Left, Right, A, D, Space, Enter, Escape, F11, Count };

struct KeyEvent {
    Key key = Key::Space;
    bool pressed = true;
};

} // namespace Engine
