/*
 * Routes keyboard requests to one process-wide, replaceable backend; while none is installed, Open
 * answers null.
 */
#include "game/core/OnScreenKeyboard.h"

#include <utility>

namespace Quorvel {

namespace {
OnScreenKeyboard::Backend& BackendSlot()
{
    // Built on first use, so SetBackend works even during another file's static initialisation.
    static OnScreenKeyboard::Backend backend;
    return backend;
}
} // namespace

bool OnScreenKeyboard::IsSupported()
{
    return static_cast<bool>(BackendSlot());
}

std::shared_ptr<OnScreenKeyboard> OnScreenKeyboard::Open(const Request& request)
{
    const Backend& backend = BackendSlot();
    return backend ? backend(request) : nullptr;
}

void OnScreenKeyboard::SetBackend(Backend backend)
{
    BackendSlot() = std::move(backend);
}

} // namespace Quorvel
