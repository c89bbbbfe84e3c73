#pragma once

#include "base/Exceptions.h"

namespace quorvane::fuzz {

// Runs one step that may legitimately refuse the input with our own exception.
template <typename F>
void Tolerate(F&& Step) {
    try {
        Step();
    } catch (const Exception&) {
    }
}

}  // namespace quorvane::fuzz
