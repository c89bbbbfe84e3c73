#pragma once

// The one way the tests check an exception: its type and its exact message,
//   EXPECT_THAT([&] { Lip.LoadFromStream(S); }, ThrowsExactly<ELipReadError>("Cannot read LIP file header"));
// A different type, another message or no exception at all fails the check.
// For a message of which only a part is fixed, GoogleTest's own
// ThrowsMessage<E>(StartsWith(...)) reads the same way.

#include <gmock/gmock.h>

#include <string>

namespace quorvane::test {

template <typename E>
auto ThrowsExactly(const std::string& Message) {
    return ::testing::ThrowsMessage<E>(::testing::StrEq(Message));
}

}  // namespace quorvane::test
