#include "ui/editor/uMouthPreview.h"

namespace quorvane {
// UNFINISHED stubs.
TMouthAtTime MouthAt(const TLipDocument&, double) { return {}; }
TPaintOps PaintMouthShape(int32_t, int32_t, int32_t, const std::string&) { return {}; }
}  // namespace quorvane
