#pragma once

// Scripted answers that stand in for a user's replies to file dialogs.

#include <deque>
#include <optional>
#include <string>

namespace quorvane::test {

// The next answer: a file name, or cancel (an empty answer, or none left).
inline bool NextFileName(std::deque<std::optional<std::string>>& Answers, std::string& FileName) {
    if (Answers.empty()) return false;
    const std::optional<std::string> Reply = Answers.front();
    Answers.pop_front();
    if (!Reply) return false;
    FileName = *Reply;
    return true;
}

}  // namespace quorvane::test
