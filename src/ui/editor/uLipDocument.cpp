#include "ui/editor/uLipDocument.h"

namespace quorvane {
// UNFINISHED stubs.
double PositionToSeconds(TLipPosition P) { return static_cast<double>(P) / LipGamePositionsPerSecond; }
TLipPosition SecondsToPosition(double) { return 0; }
TLipPosition SnapPosition(TLipPosition P) { return P; }
TLipPosition RecordingEndPosition(int64_t, int32_t) { return 0; }
TLipDocument::TLipDocument() = default;
TLipDocument::~TLipDocument() = default;
void TLipDocument::LoadFromFile(const std::string&, TLipPosition) {}
void TLipDocument::NewForRecording(TLipPosition) {}
void TLipDocument::SetEnd(TLipPosition) {}
TLipPosition TLipDocument::SegmentEnd(int32_t) const { return 0; }
int32_t TLipDocument::SegmentAt(TLipPosition) const { return -1; }
std::unique_ptr<TFalloutLipFileV2> TLipDocument::BuildLipFile(const std::string&) const { return nullptr; }
std::vector<std::string> TLipDocument::GameCheck(const std::string&) const { return {}; }
void TLipDocument::SaveToFile(const std::string&) {}
TLipTrack TLipDocument::TrackFromLipFile(const TFalloutLipFileV2&) { return {}; }
TLipTrack TLipDocument::TrackFromPhonemeSegments(const TPhonemeSegmentArray&, TLipPosition) { return {}; }
}  // namespace quorvane
