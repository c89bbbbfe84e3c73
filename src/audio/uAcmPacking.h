#pragma once

#include <array>
#include <cstdint>

namespace quorvane {

// How one column of an ACM block is coded: the 5-bit mode in front of each
// column picks one of these. The decoder reads by it and the encoder costs
// and writes by it, so the two cannot disagree on a mode.
enum TAcmPackingKind : uint8_t {
    apIllegal,      // no game decoder knows it
    apZero,         // the whole column is zero, no bits follow
    apLinear,       // every value in Width bits, biased by 2^(Width-1)
    apZeroPairs,    // 0 = two zeros, 10 = one zero, 11 = a value of the family
    apZeroSingles,  // 0 = a zero, 1 = a value of the family
    apGrouped,      // Digits values of Base levels each in one Width-bit code
};

struct TAcmPacking {
    TAcmPackingKind Kind = apIllegal;
    int32_t Width = 0;   // linear: bits per value; grouped: bits per code
    int32_t Peak = 0;    // the largest magnitude a small packing codes
    int32_t Family = 0;  // zero-run packings: 1 to 4, how a non-zero value is coded
    int32_t Base = 0;    // grouped
    int32_t Digits = 0;  // grouped
};

namespace acmpacking {

constexpr TAcmPacking Linear(int32_t Width) { return {apLinear, Width}; }
constexpr TAcmPacking Pairs(int32_t Family) { return {apZeroPairs, 0, Family, Family}; }
constexpr TAcmPacking Singles(int32_t Family) { return {apZeroSingles, 0, Family, Family}; }
constexpr TAcmPacking Grouped(int32_t Width, int32_t Base, int32_t Digits) {
    return {apGrouped, Width, Base / 2, 0, Base, Digits};
}

// By mode.
constexpr std::array<TAcmPacking, 32> Table = {{
    {apZero},           // 0
    {},                 // 1
    {},                 // 2
    Linear(3),          // 3
    Linear(4),          // 4
    Linear(5),          // 5
    Linear(6),          // 6
    Linear(7),          // 7
    Linear(8),          // 8
    Linear(9),          // 9
    Linear(10),         // 10
    Linear(11),         // 11
    Linear(12),         // 12
    Linear(13),         // 13
    Linear(14),         // 14
    Linear(15),         // 15
    Linear(16),         // 16
    Pairs(1),           // 17
    Singles(1),         // 18
    Grouped(5, 3, 3),   // 19
    Pairs(2),           // 20
    Singles(2),         // 21
    Grouped(7, 5, 3),   // 22
    Pairs(3),           // 23
    Singles(3),         // 24
    {},                 // 25
    Pairs(4),           // 26
    Singles(4),         // 27
    {},                 // 28
    Grouped(7, 11, 2),  // 29
    {},                 // 30
    {},                 // 31
}};

// The non-zero values of the zero-run families 2 to 4, by code.
constexpr int32_t Near[4] = {-2, -1, 1, 2};
constexpr int32_t Far[4] = {-3, -2, 2, 3};
constexpr int32_t Wide[8] = {-4, -3, -2, -1, 1, 2, 3, 4};

}  // namespace acmpacking

constexpr const TAcmPacking& AcmPacking(int32_t Mode) { return acmpacking::Table[static_cast<uint32_t>(Mode) & 31]; }

}  // namespace quorvane
