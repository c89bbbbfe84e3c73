#pragma once

// The options kept for compatibility, all in this one place. The window and
// the command line read them, check them and hand them to the engine as they
// always did, but no written file depends on them: the analysis runs with its
// own fixed levels whatever the threshold, and a LIP V2 file has no place for
// extended data. Their help and tooltips say so with NoEffectNote.

namespace quorvane::compat {

inline constexpr const char* NoEffectNote = "Kept for compatibility: it changes nothing in the written files.";

// ---- Threshold: the window's edit, the command line's --threshold ----
// Still checked: the engine refuses one outside 0 to 1.
inline constexpr double ThresholdDefault = 0.08;
inline constexpr const char* ThresholdDefaultText = "0.08";
inline constexpr const char* ThresholdHelp =
    "Threshold option, 0 to 1 (checked, not used by the analysis). "
    "Kept for compatibility: it changes nothing in the written files";
inline constexpr const char* ThresholdToolTip =
    "A number from 0 to 1, typed with your decimal separator; Generate refuses one outside that range.\n"
    "The analysis keeps its own fixed levels, and it does not apply to the aligned mode (Align to text).\n"
    "Kept for compatibility: it changes nothing in the written files.";

// ---- Extended Data: the window's check box only; not kept between runs ----
inline constexpr const char* ExtendedDataToolTip =
    "Handed to the engine with the options; a LIP V2 file has no place for extended data, so the written file is "
    "the same either way.\n"
    "Kept for compatibility: it changes nothing in the written files.";

}  // namespace quorvane::compat
