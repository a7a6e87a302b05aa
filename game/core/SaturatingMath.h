#pragma once

#include <limits>

namespace Quorvel {

/// Saved counts only grow by small steps, but a damaged or edited save can already sit at the top of the
/// range: these stop there (or at the bottom) instead of wrapping to the other end.
constexpr int SaturatingAdd(int a, int b)
{
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}

constexpr int SaturatingSub(int a, int b)
{
    int difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return difference;
}

constexpr int SaturatingMul(int a, int b)
{
    int product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) == (b < 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return product;
}

} // namespace Quorvel
