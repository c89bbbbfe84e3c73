/*
 * Describes the main window as constant tables and works out where its controls and the window
 * itself go. The tables are tied together by control id: layout rows, captions, menus, keys, tool
 * tips and option boxes each name the control they belong to. Short accessors hand out the tables
 * as spans, and the Find functions search them row by row. ArrangedControl starts from a layout
 * row and adds the room a larger window offers, while PlaceMainWindow picks the window's size and
 * position on the screen.
 */
#include "ui/uMainFormLayout.h"

#include <algorithm>
#include <array>

#include "ui/uMainFormTexts.h"

namespace quorvane {

namespace {

using enum TControlId;
using enum TControlKind;

// The window itself is not an action, so its id can stand for "none" in the action column.
constexpr TControlId NoAction = frmMain;

// Labels size themselves to their text; those inside the boxes have no size here (0 × 0).
constexpr std::array Layout{
    TControlLayout{lblTitle, ckLabel, frmMain, 16, 16, 152, 21, "Quorvane", NoAction, false},
    TControlLayout{lblVersion, ckLabel, frmMain, 16, 40, 56, 15, "Version 1.0", NoAction, false},
    TControlLayout{lblInputFile, ckLabel, frmMain, 16, 76, 56, 15, "Input WAV", NoAction, false},
    TControlLayout{edtInputFile, ckEdit, frmMain, 88, 72, 560, 23, "", NoAction, false},
    TControlLayout{lblOutputFile, ckLabel, frmMain, 16, 108, 57, 15, "Output LIP", NoAction, false},
    TControlLayout{edtOutputFile, ckEdit, frmMain, 88, 104, 560, 23, "", NoAction, false},
    TControlLayout{lblFPS, ckLabel, frmMain, 16, 140, 19, 15, "FPS", NoAction, false},
    TControlLayout{cmbFPS, ckComboBox, frmMain, 88, 136, 89, 23, "", NoAction, false},
    TControlLayout{lblThreshold, ckLabel, frmMain, 200, 140, 53, 15, "Threshold", NoAction, false},
    TControlLayout{edtThreshold, ckEdit, frmMain, 272, 136, 89, 23, "", NoAction, false},
    TControlLayout{chkNormalize, ckCheckBox, frmMain, 384, 138, 89, 17, "Normalize", NoAction, true},
    TControlLayout{chkExtendedData, ckCheckBox, frmMain, 480, 138, 113, 17, "Extended Data", NoAction, false},
    TControlLayout{chkDebug, ckCheckBox, frmMain, 600, 138, 65, 17, "Debug", NoAction, false},
    // Moved from 640, 140, where the Debug check box and the Validate button covered
    // it, to the free strip under the threshold edit; its size is kept.
    TControlLayout{lblThresholdVal, ckLabel, frmMain, 272, 160, 69, 15, "Threshold: --", NoAction, false},
    TControlLayout{gbAudioInfo, ckGroupBox, frmMain, 16, 176, 280, 136, "Audio Info", NoAction, false},
    TControlLayout{lblAudioFile, ckLabel, gbAudioInfo, 12, 24, 0, 0, "No file loaded", NoAction, false},
    TControlLayout{lblAudioDuration, ckLabel, gbAudioInfo, 12, 52, 0, 0, "Duration", NoAction, false},
    TControlLayout{lblAudioDurationVal, ckLabel, gbAudioInfo, 120, 52, 0, 0, "--", NoAction, false},
    TControlLayout{lblAudioSampleRate, ckLabel, gbAudioInfo, 12, 72, 0, 0, "Sample Rate", NoAction, false},
    TControlLayout{lblAudioSampleRateVal, ckLabel, gbAudioInfo, 120, 72, 0, 0, "--", NoAction, false},
    TControlLayout{lblBitsPerSample, ckLabel, gbAudioInfo, 12, 92, 0, 0, "Bits Per Sample", NoAction, false},
    TControlLayout{lblBitsPerSampleVal, ckLabel, gbAudioInfo, 120, 92, 0, 0, "--", NoAction, false},
    TControlLayout{lblChannels, ckLabel, gbAudioInfo, 12, 112, 0, 0, "Channels", NoAction, false},
    TControlLayout{lblChannelsVal, ckLabel, gbAudioInfo, 120, 112, 0, 0, "--", NoAction, false},
    TControlLayout{gbLipInfo, ckGroupBox, frmMain, 16, 321, 280, 121, "LIP Info", NoAction, false},
    TControlLayout{lblLipFile, ckLabel, gbLipInfo, 12, 24, 0, 0, "No file loaded", NoAction, false},
    TControlLayout{lblLipDuration, ckLabel, gbLipInfo, 12, 52, 0, 0, "Duration", NoAction, false},
    TControlLayout{lblLipDurationVal, ckLabel, gbLipInfo, 120, 52, 0, 0, "--", NoAction, false},
    TControlLayout{lblLipFrameCount, ckLabel, gbLipInfo, 12, 72, 0, 0, "Frame Count", NoAction, false},
    TControlLayout{lblLipFrameCountVal, ckLabel, gbLipInfo, 120, 72, 0, 0, "--", NoAction, false},
    TControlLayout{lblLipFPS, ckLabel, gbLipInfo, 12, 92, 0, 0, "FPS", NoAction, false},
    TControlLayout{lblLipFPSVal, ckLabel, gbLipInfo, 120, 92, 0, 0, "--", NoAction, false},
    // Moved out of the Waveform box (whose rectangle held it) into the free
    // space left of the timeline; its size is kept.
    TControlLayout{gbBatch, ckGroupBox, frmMain, 16, 627, 280, 128, "Batch Queue", NoAction, false},
    TControlLayout{lbBatchList, ckListBox, gbBatch, 12, 24, 256, 93, "", NoAction, false},
    TControlLayout{gbWaveform, ckGroupBox, frmMain, 302, 182, 632, 308, "Waveform", NoAction, false},
    TControlLayout{pbWaveform, ckPaintBox, gbWaveform, 12, 24, 608, 272, "", NoAction, false},
    TControlLayout{gbGeneration, ckGroupBox, frmMain, 16, 451, 280, 128, "Generation Options", NoAction, false},
    TControlLayout{lblDialogText, ckLabel, gbGeneration, 12, 24, 0, 0, "Dialog Text:", NoAction, false},
    // 18 pixels lower than at first, for the Write ACM box under it.
    TControlLayout{memDialogText, ckMemo, gbGeneration, 12, 40, 256, 55, "", NoAction, false},
    // The aligned mode's switch, in the free space right of the "Dialog Text:" caption;
    // checked at start: with typed text it follows the game's own files far more closely.
    TControlLayout{chkAlignToText, ckCheckBox, gbGeneration, 168, 20, 100, 17, "Align to text", NoAction, true},
    // Game-ready files: Generate also writes the ACM beside the LIP file.
    TControlLayout{chkWriteAcm, ckCheckBox, gbGeneration, 12, 101, 256, 17, "Write ACM", NoAction, false},
    // The aligned mode's language of the text, between the caption and the switch.
    TControlLayout{cmbLanguage, ckComboBox, gbGeneration, 88, 16, 76, 22, "", NoAction, false},
    TControlLayout{btnGenerate, ckButton, frmMain, 674, 34, 120, 25, "Generate", NoAction, false},
    TControlLayout{btnAddToBatch, ckButton, frmMain, 802, 34, 120, 25, "Add To Batch", NoAction, false},
    TControlLayout{btnClearBatch, ckButton, frmMain, 674, 66, 120, 25, "Clear Batch", NoAction, false},
    TControlLayout{btnRemoveFromBatch, ckButton, frmMain, 802, 66, 120, 25, "Remove Selected", NoAction, false},
    TControlLayout{btnLoadWavUI, ckButton, frmMain, 674, 102, 120, 25, "", actLoadWav, false},
    TControlLayout{btnLoadLipUI, ckButton, frmMain, 802, 102, 120, 25, "", actLoadLip, false},
    TControlLayout{btnValidateUI, ckButton, frmMain, 674, 134, 120, 25, "", actValidate, false},
    TControlLayout{btnCompareUI, ckButton, frmMain, 802, 134, 120, 25, "", actCompare, false},
    // Runs the batch queue; under the Batch Queue box, at its right edge.
    TControlLayout{btnProcessBatch, ckButton, frmMain, 176, 763, 120, 25, "Process Batch", NoAction, false},
    TControlLayout{ProgressBar1, ckProgressBar, frmMain, 24, 585, 928, 17, "", NoAction, false},
    // Under the waveform and as wide, so that the two show the same time at the same x
    // (at first 489, 627, 433 x 196).
    TControlLayout{pbLipSync, ckPaintBox, frmMain, 314, 627, 608, 196, "", NoAction, false},
    TControlLayout{sbMain, ckStatusBar, frmMain, 0, 852, 960, 19, "", NoAction, false},
};

// The plain captions, without mnemonic marks; MenuCaption adds those. btnLoadWavUI, btnLoadLipUI,
// btnValidateUI and btnCompareUI have an empty caption in Layout and name an action from this
// table instead.
constexpr std::array Actions{
    TActionLayout{actGenerate, "Generate"},
    TActionLayout{actLoadWav, "Load WAV..."},
    TActionLayout{actLoadLip, "Load LIP..."},
    TActionLayout{actValidate, "Validate"},
    TActionLayout{actCompare, "Compare"},
    TActionLayout{actExportJSON, "Export JSON"},
    TActionLayout{actExportDebug, "Export Debug"},
    TActionLayout{actNew, "New"},
    TActionLayout{actQuit, "Quit"},
    TActionLayout{actAbout, "About"},
    TActionLayout{actExportAcm, "Export ACM..."},
    TActionLayout{actExportWav, "Export WAV..."},
    TActionLayout{actLipEditor, "Lip Editor..."},
    TActionLayout{actImportDialog, "Import Dialogue File..."},
};

// The Generation box's controls in the order they appear in it, around the dialog text.
constexpr std::array TabOrder{
    edtInputFile,  edtOutputFile,      cmbFPS,         edtThreshold,  chkNormalize,  chkExtendedData, chkDebug,
    lbBatchList,   cmbLanguage,        chkAlignToText, memDialogText, chkWriteAcm,   btnGenerate,     btnAddToBatch,
    btnClearBatch, btnRemoveFromBatch, btnLoadWavUI,   btnLoadLipUI,  btnValidateUI, btnCompareUI,    btnProcessBatch,
};

// Menu order from top to bottom. The letters these actions have in ActionKeys must differ from
// each other: N, W, L, I, J, D, M, A and Q. actLipEditor has L as well, so it could not join this
// menu without a new letter.
constexpr std::array FileMenu{actNew,         actLoadWav,   actLoadLip,   actImportDialog, actExportJSON,
                              actExportDebug, actExportAcm, actExportWav, actQuit};
// Free to reuse letters of the File menu, since a mnemonic has to be unique only within its own
// menu; here they are V and C.
constexpr std::array ToolsMenu{actValidate, actCompare};

constexpr std::array HelpMenu{actAbout};

// The rows refer to the arrays above without copying their ids, so those arrays must live as long
// as this table. The & in a title marks its own mnemonic: F, T and H.
const std::array Menus{
    TMenuLayout{"&File", FileMenu},
    TMenuLayout{"&Tools", ToolsMenu},
    TMenuLayout{"&Help", HelpMenu},
};

// Mnemonics differ within each menu (Generate is in none); the shortcuts
// follow common desktop use.
constexpr std::array ActionKeys{
    TActionKeys{actNew, "Ctrl+N", 'N'},       TActionKeys{actLoadWav, "Ctrl+O", 'W'},
    TActionKeys{actLoadLip, "Ctrl+L", 'L'},   TActionKeys{actGenerate, "Ctrl+G", '\0'},
    TActionKeys{actExportJSON, "", 'J'},      TActionKeys{actExportDebug, "", 'D'},
    TActionKeys{actQuit, "Ctrl+Q", 'Q'},      TActionKeys{actValidate, "", 'V'},
    TActionKeys{actCompare, "", 'C'},         TActionKeys{actAbout, "F1", 'A'},
    TActionKeys{actExportAcm, "", 'M'},       TActionKeys{actExportWav, "", 'A'},
    TActionKeys{actLipEditor, "Ctrl+E", 'L'}, TActionKeys{actImportDialog, "", 'I'},
};

// A control without a row has no tip here. The texts themselves are kept in uMainFormTexts.h.
constexpr std::array ToolTips{
    TToolTip{cmbFPS, texts::FPSToolTip},
    TToolTip{edtThreshold, texts::ThresholdToolTip},
    TToolTip{chkNormalize, texts::NormalizeToolTip},
    TToolTip{chkExtendedData, texts::ExtendedDataToolTip},
    TToolTip{chkDebug, texts::DebugToolTip},
    TToolTip{chkAlignToText, texts::AlignToTextToolTip},
    TToolTip{chkWriteAcm, texts::WriteAcmToolTip},
    TToolTip{cmbLanguage, texts::LanguageToolTip},
    TToolTip{memDialogText, texts::DialogTextToolTip},
};

// One operation may have several rows, one for each control that starts it: maGenerate is listed
// with both actGenerate and btnGenerate. The buttons whose Layout row names an action, such as
// btnLoadWavUI, have no row of their own; actLoadWav is listed for them.
constexpr std::array ActionControls{
    TActionControl{maGenerate, actGenerate},         TActionControl{maGenerate, btnGenerate},
    TActionControl{maLoadWav, actLoadWav},           TActionControl{maLoadLip, actLoadLip},
    TActionControl{maImportDialog, actImportDialog}, TActionControl{maValidate, actValidate},
    TActionControl{maCompare, actCompare},           TActionControl{maExportJSON, actExportJSON},
    TActionControl{maExportDebug, actExportDebug},   TActionControl{maExportAcm, actExportAcm},
    TActionControl{maExportWav, actExportWav},       TActionControl{maAddToBatch, btnAddToBatch},
    TActionControl{maClearBatch, btnClearBatch},     TActionControl{maRemoveFromBatch, btnRemoveFromBatch},
    TActionControl{maProcessBatch, btnProcessBatch},
};

// Pairs each check box with a field of TMainFormOptions through a pointer to member, so one loop
// over the table can handle all of them without a branch per box. The state a box starts with is
// not kept here but in the last column of Layout, where chkNormalize and chkAlignToText are
// checked.
constexpr std::array OptionBoxes{
    TOptionBox{chkNormalize, &TMainFormOptions::Normalize},
    TOptionBox{chkExtendedData, &TMainFormOptions::ExtendedData},
    TOptionBox{chkDebug, &TMainFormOptions::Debug},
    TOptionBox{chkAlignToText, &TMainFormOptions::AlignToText},
    TOptionBox{chkWriteAcm, &TMainFormOptions::WriteAcm},
};

// The five boxes of OptionBoxes together with the options that are not plain flags: cmbFPS,
// edtThreshold, memDialogText and cmbLanguage. A new check box option needs a row in both tables.
constexpr std::array OptionControls{cmbFPS,        edtThreshold,   chkNormalize, chkExtendedData, chkDebug,
                                    memDialogText, chkAlignToText, cmbLanguage,  chkWriteAcm};

}  // namespace

// This span and those returned below view tables with static storage, so callers may keep them for
// the whole run.
std::span<const TActionControl> MainFormActionControls() { return ActionControls; }
std::span<const TOptionBox> MainFormOptionBoxes() { return OptionBoxes; }
std::span<const TControlId> MainFormOptionControls() { return OptionControls; }

// Rows give positions inside their parent: lblAudioFile at 12, 24 is measured from gbAudioInfo and
// not from the window. In the table a parent comes before its children, so a caller can create the
// controls in one pass; keep that order when adding rows.
std::span<const TControlLayout> MainFormLayout() { return Layout; }
std::span<const TActionLayout> MainFormActions() { return Actions; }
std::span<const TControlId> MainFormTabOrder() { return TabOrder; }
std::span<const TMenuLayout> MainFormMenus() { return Menus; }

// A linear search through a small table. frmMain and the actions have no row and give nullptr, so
// the caller has to check the result.
const TControlLayout* FindControlLayout(TControlId Id) {
    for (const TControlLayout& Row : Layout)
        if (Row.Id == Id) return &Row;
    return nullptr;
}

// Gives an empty string and never nullptr for an id that is not in Actions, so the result can be
// used as text without a check.
const char* ActionCaption(TControlId Action) {
    for (const TActionLayout& Row : Actions)
        if (Row.Id == Action) return Row.Caption;
    return "";
}

std::span<const TActionKeys> MainFormActionKeys() { return ActionKeys; }

// A row alone does not mean there is a shortcut: actExportJSON has an empty one, and actGenerate
// has a shortcut but '\0' as its mnemonic.
const TActionKeys* FindActionKeys(TControlId Action) {
    for (const TActionKeys& Row : ActionKeys)
        if (Row.Action == Action) return &Row;
    return nullptr;
}

// Builds the text in two steps: first it escapes what is there, then it marks the mnemonic. "Load
// WAV..." with W becomes "Load &WAV...", and "Export WAV..." with A becomes "Export W&AV...".
std::string MenuCaption(TControlId Action, std::string_view Text) {
    std::string Caption;
    // A single & would be taken as a mnemonic mark, so "A & B" becomes "A && B". This has to come
    // before the insertion below, or the mark itself would be doubled.
    for (const char C : Text) Caption += C == '&' ? std::string("&&") : std::string(1, C);
    const TActionKeys* Keys = FindActionKeys(Action);
    if (!Keys || Keys->Mnemonic == '\0') return Caption;
    // The search is case-sensitive and takes the first match, so the letter in ActionKeys must be
    // written as in the caption. If Text does not contain it, the caption is returned without a
    // mark.
    const size_t At = Caption.find(Keys->Mnemonic);
    if (At != std::string::npos) Caption.insert(At, 1, '&');
    return Caption;
}

std::span<const TToolTip> MainFormToolTips() { return ToolTips; }

// Shares out the extra space: all extra width goes to the edits, the waveform, the progress bar
// and the timeline, and the extra height is split between waveform and timeline. The table's size
// is the minimum. For a window 100 wider and 51 taller, gbWaveform grows from 632 x 308 to 732 x
// 333, and pbLipSync moves from 627 down to 652 and grows from 196 to 222 high.
TScreenRect ArrangedControl(TControlId Id, int32_t ClientWidth, int32_t ClientHeight) {
    const TControlLayout* Row = FindControlLayout(Id);
    // Ids without a layout row, such as the actions, get a default rectangle.
    if (!Row) return {};
    TScreenRect R{Row->Left, Row->Top, Row->Width, Row->Height};
    // A window smaller than the design counts as no extra space, so controls never shrink or move
    // closer together than in the table.
    const int32_t Wider = std::max(ClientWidth - MainFormClientWidth, 0);
    const int32_t Taller = std::max(ClientHeight - MainFormContentHeight, 0);
    // The waveform takes the smaller half of an odd number: 51 gives 25 here, and the timeline
    // gets the other 26.
    const int32_t WaveformTaller = Taller / 2;
    switch (Id) {
        case edtInputFile:
        case edtOutputFile:
            // Grows by as much as the buttons to the right move, so the gap of 26 pixels between
            // them (648 to 674) stays.
            R.Width += Wider;
            break;
        case btnGenerate:
        case btnAddToBatch:
        case btnClearBatch:
        case btnRemoveFromBatch:
        case btnLoadWavUI:
        case btnLoadLipUI:
        case btnValidateUI:
        case btnCompareUI:
            // The buttons keep their size and stay in line with the right edge of the waveform, at
            // 922 in the table.
            R.Left += Wider;
            break;
        case gbWaveform:
        case pbWaveform:
            // The box and the paint box inside it must grow by the same amount, or the margin
            // between them would change. pbWaveform's position is relative to the box and needs no
            // shift.
            R.Width += Wider;
            R.Height += WaveformTaller;
            break;
        case ProgressBar1:
            R.Width += Wider;
            // Lies below the waveform, so it moves down by what the waveform gains in height.
            R.Top += WaveformTaller;
            break;
        case gbBatch:
        case btnProcessBatch:
            // btnProcessBatch stands 8 pixels under gbBatch (755 to 763), so the two move
            // together. lbBatchList needs no case, as it is placed inside gbBatch and moves with
            // it.
            R.Top += WaveformTaller;
            break;
        case pbLipSync:
            // Widens exactly like pbWaveform. Both start at x = 314 (302 + 12 for the waveform)
            // and are 608 wide, and only with equal growth does the same x keep meaning the same
            // time in both.
            R.Width += Wider;
            R.Top += WaveformTaller;
            // Uses the remainder and not Taller / 2, so that the shift and the growth add up to
            // Taller and the bottom edge follows the window to the pixel.
            R.Height += Taller - WaveformTaller;
            break;
        default:
            break;
    }
    return R;
}

// Finds the client rectangle for a window centred in Available, large enough for the content where
// there is room and cut to fit where there is not. With 1024 x 768 available, margins of 8 left,
// right and below and 31 above, content of 960 x 871 and scroll bars of 17, the room is 1008 x
// 729. The height is cut to 729, the width becomes 977 for the scroll bar, and the result is 23,
// 31, 977, 729.
TScreenRect PlaceMainWindow(const TScreenRect& Available, const TFrameMargins& Frame, int32_t ContentWidth,
                            int32_t ContentHeight, int32_t ScrollBarExtent) {
    // The room is what remains inside the frame; at least 1, so that a tiny screen or a wide frame
    // cannot give a zero or negative size.
    const int32_t RoomWidth = std::max(Available.Width - Frame.Left - Frame.Right, 1);
    const int32_t RoomHeight = std::max(Available.Height - Frame.Top - Frame.Bottom, 1);
    int32_t Width = ContentWidth;
    int32_t Height = ContentHeight;
    bool CutWidth = false;
    bool CutHeight = false;
    // A cut brings a scroll bar across the other direction, which may then be cut too.
    for (int Pass = 0; Pass < 2; ++Pass) {
        // The flag lets each direction be cut once, as Height itself stays above the room until
        // after the loop and would otherwise add the scroll bar twice. The second pass is for a
        // width cut that came after this test: with room for 880, a height of 871 fits at first,
        // but 888 with the scroll bar does not.
        if (!CutHeight && Height > RoomHeight) {
            CutHeight = true;
            Width += ScrollBarExtent;
        }
        if (!CutWidth && Width > RoomWidth) {
            CutWidth = true;
            Height += ScrollBarExtent;
        }
    }
    // Applied only after the loop, which has to compare the full wanted size with the room.
    Width = std::min(Width, RoomWidth);
    Height = std::min(Height, RoomHeight);
    const int32_t OuterWidth = Width + Frame.Left + Frame.Right;
    const int32_t OuterHeight = Height + Frame.Top + Frame.Bottom;
    // An outer size beyond the available area would give a negative offset; 0 keeps the top left
    // corner, with the title bar, in view.
    const int32_t Left = Available.Left + std::max((Available.Width - OuterWidth) / 2, 0);
    const int32_t Top = Available.Top + std::max((Available.Height - OuterHeight) / 2, 0);
    // The frame's margins are added because the returned position is that of the client area and
    // not of the outer window.
    return {Left + Frame.Left, Top + Frame.Top, Width, Height};
}

}  // namespace quorvane
