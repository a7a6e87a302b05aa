#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace Engine {

/// A small, fast, portable generator (PCG32): the same seed gives the same draws on every platform.
class RandomGenerator {
public:
    /// Seeded from the engine's generator, so every new one draws a different sequence.
    RandomGenerator();
    explicit RandomGenerator(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t NextUInt();
    /// Uniform in [0, 1], both ends included.
    float Value();
    /// Uniform in [a, b], both ends included; the ends are swapped when a > b.
    float Range(float a, float b);
    /// a <= r < b; a when a >= b.
    int Range(int a, int b);
    /// Uniform over the unit ball, surface included.
    Vector3 InsideUnitSphere();
    Vector3 OnUnitSphere();
    /// Uniform in [0, 1), for algorithms that need a half-open draw.
    double NextDouble();

private:
    uint64_t _state = 0;
    uint64_t _increment = 1;
};

/// The engine-wide random source, seeded at start-up (and by --seed for repeatable runs).
class Random {
public:
    static void InitState(uint64_t seed) { Generator().Seed(seed); }
    static float Value() { return Generator().Value(); }
    static float Range(float a, float b) { return Generator().Range(a, b); }
    static int Range(int a, int b) { return Generator().Range(a, b); }
    static Vector3 InsideUnitSphere() { return Generator().InsideUnitSphere(); }
    static Vector3 OnUnitSphere() { return Generator().OnUnitSphere(); }
    static RandomGenerator& Generator();
};

} // namespace Engine
