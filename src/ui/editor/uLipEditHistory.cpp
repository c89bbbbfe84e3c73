#include "ui/editor/uLipEditHistory.h"

namespace quorvane {
// UNFINISHED stubs.
TLipEditHistory::TLipEditHistory(TLipDocument& Document) : FDocument(Document) {}
bool TLipEditHistory::SetCode(int32_t, uint8_t) { return false; }
bool TLipEditHistory::MoveBoundary(int32_t, TLipPosition) { return false; }
TLipPosition TLipEditHistory::ClampBoundary(int32_t, TLipPosition P) const { return P; }
bool TLipEditHistory::SplitAt(TLipPosition) { return false; }
bool TLipEditHistory::DeleteSegment(int32_t) { return false; }
bool TLipEditHistory::InsertRest(TLipPosition) { return false; }
bool TLipEditHistory::ReplaceAll(TLipTrack, const std::string&) { return false; }
void TLipEditHistory::BeginDrag(int32_t) {}
void TLipEditHistory::DragTo(TLipPosition) {}
bool TLipEditHistory::EndDrag() { return false; }
int32_t TLipEditHistory::Undo() { return -1; }
int32_t TLipEditHistory::Redo() { return -1; }
std::string TLipEditHistory::UndoName() const { return {}; }
std::string TLipEditHistory::RedoName() const { return {}; }
bool TLipEditHistory::Modified() const { return false; }
void TLipEditHistory::MarkSaved() {}
void TLipEditHistory::Clear() {}
bool TLipEditHistory::Record(std::string, TLipTrack, int32_t) { return false; }
}  // namespace quorvane
