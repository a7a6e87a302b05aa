/*
 * Derives ints, floats and points on or in a sphere from one 32-bit step, NextUInt, which advances
 * the generator's state. Code that adds or drops a draw therefore shifts what later calls on that
 * generator return.
 */
#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine {

RandomGenerator::RandomGenerator()
{
    RandomGenerator& engine = Random::Generator();
    Seed((static_cast<uint64_t>(engine.NextUInt()) << 32) | engine.NextUInt());
}

void RandomGenerator::Seed(uint64_t seed)
{
    _state = 0;
    // The increment must be odd for the generator to pass through all 2^64 states before
    // repeating.
    _increment = (seed << 1u) | 1u;
    NextUInt();
    _state += seed ^ 0x853c49e6748fea9bULL;
    NextUInt();
}

uint32_t RandomGenerator::NextUInt()
{
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // Masking with 31 keeps the left shift below 32 when rot is 0; a shift by 32 would be
    // undefined.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

float RandomGenerator::Value()
{
    // 24 bits map exactly onto floats, and dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float a, float b)
{
    if (a > b)
        std::swap(a, b);
    const float r = a + (b - a) * Value();
    return r > b ? b : r;
}

int RandomGenerator::Range(int a, int b)
{
    if (a >= b)
        return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // The high half of the product scales the draw to the span: 0x80000000 with span 10 gives 5.
    return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
}

double RandomGenerator::NextDouble() { return NextUInt() / 4294967296.0; }

Vector3 RandomGenerator::OnUnitSphere()
{
    // A uniform height gives uniform area on a sphere, so points do not crowd at the poles.
    const float z = Range(-1.0f, 1.0f);
    const float angle = static_cast<float>(NextDouble() * 2.0 * Math::PI);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 RandomGenerator::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

RandomGenerator& Random::Generator()
{
    static RandomGenerator generator(0x5eed);
    return generator;
}

} // namespace Engine
