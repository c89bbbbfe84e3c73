#pragma once

// What the window keeps between runs: its options and the recent files. The
// toolkit layer stores them where the system keeps a user's settings; tests
// keep them in memory.

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class IMainFormSettings {
public:
    virtual ~IMainFormSettings() = default;
    // None when the key was never written.
    [[nodiscard]] virtual std::optional<std::string> ReadText(const std::string& Key) const = 0;
    virtual void WriteText(const std::string& Key, const std::string& Value) = 0;
    [[nodiscard]] virtual std::vector<std::string> ReadList(const std::string& Key) const = 0;
    virtual void WriteList(const std::string& Key, const std::vector<std::string>& Values) = 0;
};

}  // namespace quorvane
