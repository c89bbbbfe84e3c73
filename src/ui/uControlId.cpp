/*
 * Looks up a control's name by position: the numeric value of the id is the index into one
 * constant table. Nothing compares the texts with the enumerators, so the order of the entries
 * alone decides which name an id gets.
 */
#include "ui/uControlId.h"

#include <array>
#include <cstddef>

namespace quorvane {

namespace {
constexpr std::array<const char*, ControlIdCount> ControlNames{{
    "frmMain",
    "lblTitle",
    "lblVersion",
    "lblInputFile",
    "edtInputFile",
    "lblOutputFile",
    "edtOutputFile",
    "lblFPS",
    "cmbFPS",
    "lblThreshold",
    "edtThreshold",
    "chkNormalize",
    "chkExtendedData",
    "chkDebug",
    "lblThresholdVal",
    "gbAudioInfo",
    "lblAudioFile",
    "lblAudioDuration",
    "lblAudioDurationVal",
    "lblAudioSampleRate",
    "lblAudioSampleRateVal",
    "lblBitsPerSample",
    "lblBitsPerSampleVal",
    "lblChannels",
    "lblChannelsVal",
    "gbLipInfo",
    "lblLipFile",
    "lblLipDuration",
    "lblLipDurationVal",
    "lblLipFrameCount",
    "lblLipFrameCountVal",
    "lblLipFPS",
    "lblLipFPSVal",
    "gbBatch",
    "lbBatchList",
    "gbWaveform",
    "pbWaveform",
    "gbGeneration",
    "lblDialogText",
    "memDialogText",
    "chkAlignToText",
    "cmbLanguage",
    "btnGenerate",
    "btnAddToBatch",
    "btnClearBatch",
    "btnRemoveFromBatch",
    "btnLoadWavUI",
    "btnLoadLipUI",
    "btnValidateUI",
    "btnCompareUI",
    "btnProcessBatch",
    "ProgressBar1",
    "pbLipSync",
    "sbMain",
    "actGenerate",
    "actLoadWav",
    "actLoadLip",
    "actValidate",
    "actCompare",
    "actExportJSON",
    "actExportDebug",
    "actNew",
    "actQuit",
    "actAbout",
}};
}  // namespace

// The returned pointer refers to a string literal and stays valid for the whole run; the caller
// must not free it. at() checks the index, so a value cast from a number of ControlIdCount or more
// raises std::out_of_range instead of reading past the table.
const char* ControlName(TControlId Id) { return ControlNames.at(static_cast<size_t>(Id)); }

}  // namespace quorvane
