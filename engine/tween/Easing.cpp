/*
 * Maps linear tween progress to eased progress with closed formulas and keeps no state. Evaluate
 * first deals with progress at or beyond 0 and 1, then picks a formula, so the formulas are
 * written for u strictly between them. The power curves share Power and the bounce curves share
 * OutBounce; their In forms are the Out forms turned half round, 1 - f(1 - u). Back and elastic
 * results can leave [0, 1], so callers must not rely on a bounded value.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace Engine {
namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float BACK = 1.70158f;           // overshoot of the back curves (about 10 %)
constexpr float BACK_IN_OUT = BACK * 1.525f;
constexpr float ELASTIC = 2.0f * PI / 3.0f;
constexpr float ELASTIC_IN_OUT = 2.0f * PI / 4.5f;

// Four parabolas of the same steepness, each shifted to its own low point. Since d * d equals n,
// they meet at exactly 1 on every boundary: at u = 1 / d the first gives n / (d * d) = 1, and the
// second gives 0.25 + 0.75 = 1. Changing n or d alone opens jumps between the pieces.
float OutBounce(float u)
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (u < 1.0f / d)
        return n * u * u;
    if (u < 2.0f / d) {
        u -= 1.5f / d;
        return n * u * u + 0.75f;
    }
    if (u < 2.5f / d) {
        u -= 2.25f / d;
        return n * u * u + 0.9375f;
    }
    u -= 2.625f / d;
    return n * u * u + 0.984375f;
}

float Power(float u, int exponent)
{
    float r = 1.0f;
    for (int i = 0; i < exponent; ++i)
        r *= u;
    return r;
}

float InPower(float u, int exponent) { return Power(u, exponent); }
float OutPower(float u, int exponent) { return 1.0f - Power(1.0f - u, exponent); }
float InOutPower(float u, int exponent)
{
    // The factor 2^(exponent - 1) makes both halves meet at 0.5. With exponent 3, u = 0.25 gives 4
    // * 0.015625 = 0.0625 and u = 0.75 gives 1 - 0.125 / 2 = 0.9375.
    if (u < 0.5f)
        return Power(2.0f, exponent - 1) * Power(u, exponent);
    return 1.0f - Power(-2.0f * u + 2.0f, exponent) / 2.0f;
}

} // namespace

float Easing::Evaluate(Ease ease, float u)
{
    // The ends are exact for every curve, so a finished tween sits exactly on its end value.
    if (u <= 0.0f)
        return 0.0f;
    if (u >= 1.0f)
        return 1.0f;
    switch (ease) {
    case Ease::Linear: return u;
    case Ease::InSine: return 1.0f - std::cos(u * PI / 2.0f);
    case Ease::OutSine: return std::sin(u * PI / 2.0f);
    case Ease::InOutSine: return (1.0f - std::cos(PI * u)) / 2.0f;
    case Ease::InQuad: return InPower(u, 2);
    case Ease::OutQuad: return OutPower(u, 2);
    case Ease::InOutQuad: return InOutPower(u, 2);
    case Ease::InCubic: return InPower(u, 3);
    case Ease::OutCubic: return OutPower(u, 3);
    case Ease::InOutCubic: return InOutPower(u, 3);
    case Ease::InQuart: return InPower(u, 4);
    case Ease::OutQuart: return OutPower(u, 4);
    case Ease::InOutQuart: return InOutPower(u, 4);
    case Ease::InQuint: return InPower(u, 5);
    case Ease::OutQuint: return OutPower(u, 5);
    case Ease::InOutQuint: return InOutPower(u, 5);
    // Tends to 2^-10, about 0.001, as u nears 0, so only the early return above makes the start
    // exactly 0.
    case Ease::InExpo: return std::exp2(10.0f * u - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * u);
    case Ease::InOutExpo:
        return u < 0.5f ? std::exp2(20.0f * u - 10.0f) / 2.0f : (2.0f - std::exp2(-20.0f * u + 10.0f)) / 2.0f;
    // The root stays real because u is already below 1 here; an unclamped u of 1.1 would give NaN.
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - u * u);
    case Ease::OutCirc: return std::sqrt(1.0f - (u - 1.0f) * (u - 1.0f));
    case Ease::InOutCirc:
        return u < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * u * u)) / 2.0f
                        : (std::sqrt(1.0f - (-2.0f * u + 2.0f) * (-2.0f * u + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack: return (BACK + 1.0f) * u * u * u - BACK * u * u;
    case Ease::OutBack: {
        const float v = u - 1.0f;
        return 1.0f + (BACK + 1.0f) * v * v * v + BACK * v * v;
    }
    case Ease::InOutBack: {
        // Both halves reach 0.5 in the middle: v = 1 leaves 1 / 2, and w = -1 leaves (-1 + 2) / 2.
        const float v = 2.0f * u;
        if (u < 0.5f)
            return v * v * ((BACK_IN_OUT + 1.0f) * v - BACK_IN_OUT) / 2.0f;
        const float w = v - 2.0f;
        return (w * w * ((BACK_IN_OUT + 1.0f) * w + BACK_IN_OUT) + 2.0f) / 2.0f;
    }
    case Ease::InElastic: return -std::exp2(10.0f * u - 10.0f) * std::sin((u * 10.0f - 10.75f) * ELASTIC);
    case Ease::OutElastic: return std::exp2(-10.0f * u) * std::sin((u * 10.0f - 0.75f) * ELASTIC) + 1.0f;
    case Ease::InOutElastic:
        if (u < 0.5f)
            return -(std::exp2(20.0f * u - 10.0f) * std::sin((20.0f * u - 11.125f) * ELASTIC_IN_OUT)) / 2.0f;
        return std::exp2(-20.0f * u + 10.0f) * std::sin((20.0f * u - 11.125f) * ELASTIC_IN_OUT) / 2.0f + 1.0f;
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - u);
    case Ease::OutBounce: return OutBounce(u);
    case Ease::InOutBounce:
        return u < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * u)) / 2.0f : (1.0f + OutBounce(2.0f * u - 1.0f)) / 2.0f;
    }
    // Reached only by a value that is not a listed enumerator, which then runs linearly.
    return u;
}

} // namespace Engine
