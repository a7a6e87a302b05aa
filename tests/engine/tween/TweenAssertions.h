/*
 * Gives the tween tests two comparisons with a tolerance, one for vectors and one for rotations.
 * Both return a gtest result for use inside EXPECT_TRUE, so a failure prints the actual values and
 * not just "false".
 */
#pragma once

#include "engine/base/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

/// Component-wise closeness of two vectors, with both printed on failure.
inline ::testing::AssertionResult VectorNear(const Engine::Vector3& actual, const Engine::Vector3& expected,
                                             float tolerance = 1e-4f)
{
    // The limit applies to each axis by itself and includes the tolerance. Written as "not
    // within", the test also fails for NaN, which a plain "greater than" would let through.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            std::ostringstream out;
            out << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
                << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
            return ::testing::AssertionFailure() << out.str();
        }
    return ::testing::AssertionSuccess();
}

/// Two rotations within `degrees` of each other.
inline ::testing::AssertionResult RotationNear(const Engine::Quaternion& actual, const Engine::Quaternion& expected,
                                               float degrees = 0.1f)
{
    // Compares the angle between the rotations, so different Euler angles for the same rotation
    // still match. Euler angles serve the message alone.
    const float angle = Engine::Math::Angle(actual, expected);
    if (angle <= degrees)
        return ::testing::AssertionSuccess();
    const Engine::Vector3 a = Engine::Math::ToEuler(actual);
    const Engine::Vector3 e = Engine::Math::ToEuler(expected);
    std::ostringstream out;
    out << "rotations differ by " << angle << " degrees: Euler (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
        << e.x << ", " << e.y << ", " << e.z << ")";
    return ::testing::AssertionFailure() << out.str();
}
