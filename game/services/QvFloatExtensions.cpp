#include "game/services/QvFloatExtensions.h"

#include "engine/base/Math.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Quorvel::GameUtils {

namespace {

/// Whole-number conversions saturate instead of overflowing on huge or non-finite values.
int ClampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

/// Adds one to a string of decimal digits.
void Increment(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

std::string QvFloatExtensions::ToStringTime(float that)
{
    const int s = Truncate(that);
    // Integer division and remainder truncate toward zero, so a negative time gives two negative fields.
    return ToString00(s / 60) + ":" + ToString00(s % 60);
}

std::string QvFloatExtensions::ToString0(float that)
{
    if (std::isnan(that))
        return "NaN";
    if (std::isinf(that))
        return that > 0 ? "Infinity" : "-Infinity";
    // Round at 7 significant digits first, then to a whole number on the decimal digits (halves away from
    // zero), so the decimal text decides, not the binary value behind it.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(that));
    const std::string text = buffer; // [-]d.dddddde[+-]xx
    const bool negative = text.front() == '-';
    const size_t start = negative ? 1 : 0;
    const std::string digits = text.substr(start, 1) + text.substr(start + 2, 6);
    const int exponent = std::atoi(text.c_str() + text.find('e') + 1);

    std::string whole;
    bool roundUp = false;
    if (exponent >= 6) {
        whole = digits + std::string(static_cast<size_t>(exponent - 6), '0');
    } else if (exponent >= 0) {
        whole = digits.substr(0, static_cast<size_t>(exponent) + 1);
        roundUp = digits[static_cast<size_t>(exponent) + 1] >= '5';
    } else {
        whole = "0";
        roundUp = exponent == -1 && digits[0] >= '5';
    }
    if (roundUp)
        Increment(whole);
    const size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return "0"; // no "-0"
    whole.erase(0, firstNonZero);
    return negative ? "-" + whole : whole;
}

std::string QvFloatExtensions::ToString00(int that)
{
    const int64_t value = that;
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2)
        digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}

int QvFloatExtensions::RoundToEven(float that)
{
    return ClampToInt(static_cast<double>(Engine::Math::Round(that)));
}

int QvFloatExtensions::Truncate(float that)
{
    return ClampToInt(std::trunc(static_cast<double>(that)));
}

} // namespace Quorvel::GameUtils
