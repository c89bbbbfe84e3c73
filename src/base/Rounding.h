#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/Exceptions.h"

namespace quorvane {

// Range-checked conversion of an integer into a narrower (or differently signed) type.
template <typename T, typename S>
[[nodiscard]] T RangeChecked(S Value) {
    static_assert(std::is_integral_v<T> && std::is_integral_v<S>);
    if (!std::in_range<T>(Value)) throw ERangeError();
    return static_cast<T>(Value);
}

// Rounds to the nearest integer, halves to even, then checks that the result
// fits T. Infinities and NaN never fit.
template <typename T>
[[nodiscard]] T RoundTo(long double Value) {
    static_assert(std::is_integral_v<T>);
    if (!std::isfinite(Value)) throw ERangeError();
    const long double R = std::nearbyint(Value);  // default mode: halves to even
    if (R < static_cast<long double>(std::numeric_limits<T>::min()) ||
        R > static_cast<long double>(std::numeric_limits<T>::max()))
        throw ERangeError();
    return static_cast<T>(R);
}

[[nodiscard]] inline int32_t RoundToInt32(long double Value) { return RoundTo<int32_t>(Value); }
[[nodiscard]] inline uint32_t RoundToUInt32(long double Value) { return RoundTo<uint32_t>(Value); }

// Checked 32-bit arithmetic: overflow raises "Integer overflow".
[[nodiscard]] int32_t CheckedMul(int32_t A, int32_t B);
[[nodiscard]] int32_t CheckedAdd(int32_t A, int32_t B);
[[nodiscard]] int32_t CheckedSub(int32_t A, int32_t B);
[[nodiscard]] uint32_t CheckedMulU(uint32_t A, uint32_t B);
// Integer division truncating toward zero; a zero divisor raises "Division by zero".
[[nodiscard]] int32_t CheckedDiv(int32_t A, int32_t B);
[[nodiscard]] int32_t CheckedMod(int32_t A, int32_t B);

}  // namespace quorvane
