/*
 * Tests characters by their ASCII codes and compares names after lower-casing both.
 */
#include "model/uGameNames.h"

#include <cstdint>
#include <cstring>

#include "base/StringUtils.h"

namespace quorvane {

namespace {

constexpr const char* DosForbidden = " \"*+,./:;<=>?[\\]|";

}  // namespace

bool IsSafeGameNameChar(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
}

bool DosNameCannotHold(char C) {
    // Unsigned, so bytes from 0x80 up land in the upper range even where plain char is signed.
    const auto B = static_cast<uint8_t>(C);
    return B < 0x20 || B >= 0x7F || std::strchr(DosForbidden, C) != nullptr;
}

bool SameGameName(std::string_view A, std::string_view B) { return LowerCaseAscii(A) == LowerCaseAscii(B); }

}  // namespace quorvane
