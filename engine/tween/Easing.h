#pragma once

#include <functional>
#include <utility>

namespace Engine {

template <class E>
struct EnumNames;

/// The standard named easing curves. Out-quad is what a tween gets when nothing is set.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// A custom easing: progress in [0, 1] to eased progress (0 at 0 and 1 at 1 for a well-behaved curve).
using EaseFunction = std::function<float(float)>;

/// Evaluates the named easing curves.
class Easing {
public:
    static constexpr Ease DEFAULT = Ease::OutQuad;

    /// f(u) for u in [0, 1]; u outside is clamped. f(0) = 0 and f(1) = 1 exactly for every curve.
    static float Evaluate(Ease ease, float u);
};

template <>
struct EnumNames<Ease> {
    static constexpr std::pair<const char*, Ease> values[] = {
        {"Linear", Ease::Linear},       {"InSine", Ease::InSine},           {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},         {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},
        {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
        {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo}, {"InCirc", Ease::InCirc},           {"OutCirc", Ease::OutCirc},
        {"InOutCirc", Ease::InOutCirc}, {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack}, {"InElastic", Ease::InElastic},     {"OutElastic", Ease::OutElastic},
        {"InOutElastic", Ease::InOutElastic}, {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
        {"InOutBounce", Ease::InOutBounce},
    };
};

} // namespace Engine
