#pragma once

// A batch's progress on a terminal or in a log.

#include <cstddef>
#include <iosfwd>
#include <string>

#include "engine/uLipGenerator.h"

namespace quorvane {

// The progress line of an interactive terminal: bar, count, rate, time left.
[[nodiscard]] std::string FormatProgressBar(size_t Finished, size_t Total, double ElapsedSeconds);
// One line per finished item for logs: "[3/10] OK a.wav -> a.lip (...)".
[[nodiscard]] std::string FormatItemLine(size_t Finished, size_t Total, const TLipGenResult& Result);

// Shows the progress of a batch on standard error.
class TBatchProgress {
public:
    TBatchProgress(std::ostream& Err, bool Terminal, size_t Total);
    void ItemFinished(const TLipGenResult& Result);
    void Finish();

private:
    std::ostream& FErr;
    bool FTerminal;
    size_t FTotal;
    size_t FFinished = 0;
    double FStart;
};

}  // namespace quorvane
