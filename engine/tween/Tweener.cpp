#include "engine/tween/Tweener.h"

#include <algorithm>

namespace Engine {

Tweener::Tweener(std::unique_ptr<TweenPlugin> plugin, float duration)
    : _plugin(std::move(plugin)), _duration(std::max(duration, 0.0f))
{
}

bool Tweener::Startup()
{
    if (!_plugin->IsAlive())
        return false;
    _plugin->Startup(relative);
    return true;
}

void Tweener::Render(int cycle, double position)
{
    if (!_plugin->IsAlive())
        return;
    double at = position;
    // Odd yoyo cycles run backward in time, so an out-ease comes back as an in-ease.
    if (loopType == LoopType::Yoyo && (cycle % 2) == 1)
        at = _duration - position;
    const int increments = loopType == LoopType::Incremental ? cycle : 0;
    _plugin->Apply(static_cast<float>(at), _duration, *this, increments);
}

} // namespace Engine
