#pragma once

#include <string>

namespace Quorvel::GameUtils {

/// Number texts as the interface shows them: times, whole numbers and zero-padded fields.
///
/// | Helper        | Rule                                                      | Examples                      |
/// |---------------|-----------------------------------------------------------|-------------------------------|
/// | ToStringTime  | truncate to whole seconds, then "00:00" of s / 60, s % 60 | 75.9 -> 01:15, -75 -> -01:-15 |
/// | ToString0     | nearest integer, halves away from zero                    | 2.5 -> 3, -2.5 -> -3          |
/// | ToString00    | at least two digits, sign before them, never cut          | 5 -> 05, -5 -> -05, 100 -> 100|
/// | RoundToEven   | nearest integer, halves to the even neighbour             | 10.5 -> 10, 11.5 -> 12        |
/// | Truncate      | toward zero                                               | 75.9 -> 75, -0.7 -> 0         |
class QvFloatExtensions {
public:
    /// Seconds as "mm:ss"; minutes are not wrapped into hours (3600 gives 60:00), negatives give negative fields.
    static std::string ToStringTime(float that);
    /// The custom format "0". The float is first taken at 7 significant digits, as the interface's number
    /// formatting does, so 2.4999999f shows 3. A result of zero has no sign.
    static std::string ToString0(float that);
    /// The custom format "00" for an integer.
    static std::string ToString00(int that);
    static int RoundToEven(float that);
    static int Truncate(float that);
};

} // namespace Quorvel::GameUtils
