#pragma once

// The game's own speech lines (../shared/game-lip-samples) sit beside the
// repository, not in it. A test that needs them skips where they are missing,
// except where QUORVANE_REQUIRE_SAMPLES is set (CI): there it fails, so that
// what those tests guard never silently stops being checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvane::test {

inline bool SamplesRequired() {
    const char* Value = std::getenv("QUORVANE_REQUIRE_SAMPLES");
    return Value != nullptr && *Value != '\0' && std::string(Value) != "0";
}

}  // namespace quorvane::test

// Returns from the test (skipped, or failed where samples are required) when Path does not exist.
#define QUORVANE_NEED_SAMPLES(Path)                                                                \
    do {                                                                                           \
        if (!std::filesystem::exists(Path)) {                                                      \
            if (::quorvane::test::SamplesRequired()) FAIL() << "game samples missing: " << (Path); \
            GTEST_SKIP() << "no game samples at " << (Path);                                       \
        }                                                                                          \
    } while (0)
