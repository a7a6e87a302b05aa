#pragma once

#include <memory>

namespace Engine {
class Texture;
}

namespace Quorvel::GameUtils {

/// Copies of interface pictures.
class QvSpriteExtensions {
public:
    /// An independent texture of the same size, format and pixels (null for null), to be edited on its own.
    static std::shared_ptr<Engine::Texture> Duplicate(const std::shared_ptr<Engine::Texture>& that);
};

} // namespace Quorvel::GameUtils
