/*
 * 32-bit integer arithmetic that throws where the plain operators would wrap around or be
 * undefined.
 */
#include "base/Rounding.h"

namespace quorvane {

int32_t CheckedMul(int32_t A, int32_t B) {
    int32_t R;
    // The builtin works out the exact result and returns true when it does not fit R.
    if (__builtin_mul_overflow(A, B, &R)) throw EIntOverflow();
    return R;
}

int32_t CheckedAdd(int32_t A, int32_t B) {
    int32_t R;
    if (__builtin_add_overflow(A, B, &R)) throw EIntOverflow();
    return R;
}

int32_t CheckedSub(int32_t A, int32_t B) {
    int32_t R;
    if (__builtin_sub_overflow(A, B, &R)) throw EIntOverflow();
    return R;
}

uint32_t CheckedMulU(uint32_t A, uint32_t B) {
    uint32_t R;
    if (__builtin_mul_overflow(A, B, &R)) throw EIntOverflow();
    return R;
}

int32_t CheckedDiv(int32_t A, int32_t B) {
    if (B == 0) throw EDivByZero();
    // -2147483648 / -1 would be 2147483648, one more than int32_t holds.
    if (A == std::numeric_limits<int32_t>::min() && B == -1) throw EIntOverflow();
    return A / B;
}

int32_t CheckedMod(int32_t A, int32_t B) {
    if (B == 0) throw EDivByZero();
    // The remainder is 0 for every A, and returning early avoids the smallest value % -1, which is
    // undefined because its quotient overflows.
    if (B == -1) return 0;
    return A % B;
}

}  // namespace quorvane
