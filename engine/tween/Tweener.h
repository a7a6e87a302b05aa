#pragma once

#include "engine/tween/detail/TweenPlugin.h"
#include "engine/tween/detail/TweenState.h"

#include <memory>

namespace Engine {

/// A tween of one property over one duration; the plugin knows the property and its values.
class Tweener final : public TweenState {
public:
    Tweener(std::unique_ptr<TweenPlugin> plugin, float duration);

    double CycleDuration() const override { return _duration; }
    TweenPlugin& Plugin() const { return *_plugin; }

protected:
    bool Startup() override;
    void Render(int cycle, double position) override;
    bool ContentAlive() const override { return _plugin->IsAlive(); }

private:
    std::unique_ptr<TweenPlugin> _plugin;
    float _duration = 0.0f;
};

} // namespace Engine
