#include "ui/editor/uLipEditorLogic.h"

namespace quorvane {
// UNFINISHED stubs.
std::unique_ptr<TAudioBuffer> LoadEditorRecording(const std::string&) { return nullptr; }
TLipEditorLogic::TLipEditorLogic(ILipEditorView& View, IPlaybackClock& Clock)
    : FView(View),
      FDocument(std::make_unique<TLipDocument>()),
      FHistory(std::make_unique<TLipEditHistory>(*FDocument)),
      FPlayback(Clock) {}
TLipEditorLogic::~TLipEditorLogic() = default;
void TLipEditorLogic::FormShow() {}
bool TLipEditorLogic::OpenFiles(const std::string&, const std::string&) { return false; }
void TLipEditorLogic::actOpenRecordingExecute() {}
void TLipEditorLogic::actOpenLipExecute() {}
void TLipEditorLogic::FilesDropped(const std::vector<std::string>&) {}
bool TLipEditorLogic::actSaveExecute() { return false; }
bool TLipEditorLogic::actSaveAsExecute() { return false; }
bool TLipEditorLogic::CloseQuery() { return true; }
void TLipEditorLogic::actUndoExecute() {}
void TLipEditorLogic::actRedoExecute() {}
void TLipEditorLogic::actSplitExecute() {}
void TLipEditorLogic::actDeleteExecute() {}
void TLipEditorLogic::actInsertRestExecute() {}
void TLipEditorLogic::actGenerateExecute() {}
void TLipEditorLogic::SetSelectedSegmentCode(uint8_t) {}
void TLipEditorLogic::SelectSegment(int32_t) {}
void TLipEditorLogic::actZoomInExecute() {}
void TLipEditorLogic::actZoomOutExecute() {}
void TLipEditorLogic::actFitExecute() {}
void TLipEditorLogic::ScrollBarMoved(int32_t) {}
void TLipEditorLogic::MouseWheel(int32_t, bool, int32_t) {}
void TLipEditorLogic::Resized() {}
void TLipEditorLogic::actPlayPauseExecute() {}
void TLipEditorLogic::PlaybackTick() {}
void TLipEditorLogic::TrackMouseDown(int32_t, int32_t) {}
void TLipEditorLogic::TrackMouseMove(int32_t, int32_t, bool) {}
void TLipEditorLogic::TrackMouseUp(int32_t, int32_t) {}
void TLipEditorLogic::RulerMouseDown(int32_t) {}
void TLipEditorLogic::WaveformMouseDown(int32_t) {}
bool TLipEditorLogic::OverBoundary(int32_t) const { return false; }
bool TLipEditorLogic::KeyDown(const TEditorKeyPress&) { return false; }
TPaintOps TLipEditorLogic::PaintWaveform() const { return {}; }
TPaintOps TLipEditorLogic::PaintRuler() const { return {}; }
TPaintOps TLipEditorLogic::PaintTrack() const { return {}; }
TPaintOps TLipEditorLogic::PaintMouth() const { return {}; }
TMouthAtTime TLipEditorLogic::MouthNow() const { return {}; }
std::string TLipEditorLogic::Title() const { return "Lip Editor"; }
bool TLipEditorLogic::Modified() const { return false; }
}  // namespace quorvane
