#pragma once

// Every control and action of the main window, named as the widgets' object names.

#include <cstdint>

namespace quorvane {

enum class TControlId : uint8_t {
    frmMain,  // the window itself: its caption
    lblTitle,
    lblVersion,
    lblInputFile,
    edtInputFile,
    lblOutputFile,
    edtOutputFile,
    lblFPS,
    cmbFPS,
    lblThreshold,
    edtThreshold,
    chkNormalize,
    chkExtendedData,
    chkDebug,
    lblThresholdVal,
    gbAudioInfo,
    lblAudioFile,
    lblAudioDuration,
    lblAudioDurationVal,
    lblAudioSampleRate,
    lblAudioSampleRateVal,
    lblBitsPerSample,
    lblBitsPerSampleVal,
    lblChannels,
    lblChannelsVal,
    gbLipInfo,
    lblLipFile,
    lblLipDuration,
    lblLipDurationVal,
    lblLipFrameCount,
    lblLipFrameCountVal,
    lblLipFPS,
    lblLipFPSVal,
    gbBatch,
    lbBatchList,
    gbWaveform,
    pbWaveform,
    gbGeneration,
    lblDialogText,
    memDialogText,
    chkAlignToText,
    cmbLanguage,
    btnGenerate,
    btnAddToBatch,
    btnClearBatch,
    btnRemoveFromBatch,
    btnLoadWavUI,
    btnLoadLipUI,
    btnValidateUI,
    btnCompareUI,
    btnProcessBatch,
    ProgressBar1,
    pbLipSync,
    sbMain,
    chkWriteAcm,
    actGenerate,
    actLoadWav,
    actLoadLip,
    actValidate,
    actCompare,
    actExportJSON,
    actExportDebug,
    actNew,
    actQuit,
    actAbout,
    actExportAcm,
    actExportWav,
    actLipEditor,  // run by the toolkit layer: the editor is a window of its own
    actImportDialog,
};

inline constexpr int32_t ControlIdCount = static_cast<int32_t>(TControlId::actImportDialog) + 1;

// The object name of a control or action ("btnGenerate").
[[nodiscard]] const char* ControlName(TControlId Id);

[[nodiscard]] constexpr bool IsAction(TControlId Id) { return Id >= TControlId::actGenerate; }

}  // namespace quorvane
