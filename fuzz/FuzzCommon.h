#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Exceptions.h"
#include "base/Streams.h"

namespace quorvane::fuzz {

inline TMemoryStream StreamOf(const uint8_t* Data, size_t Size) {
    return TMemoryStream(std::vector<uint8_t>(Data, Data + Size));
}

// Runs one step that may legitimately refuse the input with our own exception.
template <typename F>
void Tolerate(F&& Step) {
    try {
        Step();
    } catch (const Exception&) {
    }
}

}  // namespace quorvane::fuzz
