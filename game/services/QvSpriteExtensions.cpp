/*
 * Builds a second texture from the source's size and format, then carries over its pixels, name
 * and sampling settings.
 */
#include "game/services/QvSpriteExtensions.h"

#include "engine/render/Texture.h"

namespace Quorvel::GameUtils {

std::shared_ptr<Engine::Texture> QvSpriteExtensions::Duplicate(const std::shared_ptr<Engine::Texture>& that)
{
    if (!that)
        return nullptr;
    auto copy = std::make_shared<Engine::Texture>(that->Width(), that->Height(), that->Format());
    copy->SetPixels(that->Pixels());
    copy->SetName(that->Name());
    copy->SetFilter(that->Filter());
    copy->SetWrap(that->Wrap());
    copy->SetMipmaps(that->Mipmaps());
    // Called after the setters, so it sees the copied pixels and settings together.
    copy->Apply();
    return copy;
}

} // namespace Quorvel::GameUtils
