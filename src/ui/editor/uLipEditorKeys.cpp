#include "ui/editor/uLipEditorKeys.h"

namespace quorvane {
// UNFINISHED stub.
TEditorKeyDecision DecideEditorKey(const TEditorKeyPress&) { return {}; }
}  // namespace quorvane
