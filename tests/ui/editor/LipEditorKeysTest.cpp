/*
 * Checks, press by press, which editor command DecideEditorKey chooses. One table pairs key
 * presses with expected results, and a single parameterized test runs once for each row, so a new
 * shortcut needs a row and no new test code. Rows expecting ecNone pin the presses the editor must
 * leave alone.
 */
#include <gtest/gtest.h>

#include "ui/editor/uLipEditorKeys.h"

namespace quorvane {
namespace {

struct TKeyCase {
    const char* Name;
    // Key first, then Ctrl, Shift and Alt: {'M', false, false, true} is Alt+M.
    TEditorKeyPress Press;
    TEditorCommand Command;
    // Compared only for ecSetCode, so the 0 in other rows is a filler; in the Zero row it is the
    // real expected code.
    uint8_t Code;
};

const TKeyCase KeyCases[] = {
    {"Space", {' '}, ecPlayPause, 0},
    {"CtrlZ", {'Z', true}, ecUndo, 0},
    {"CtrlShiftZ", {'Z', true, true}, ecRedo, 0},
    {"CtrlY", {'Y', true}, ecRedo, 0},
    {"CtrlS", {'S', true}, ecSave, 0},
    {"CtrlShiftS", {'S', true, true}, ecSaveAs, 0},
    {"Plus", {'+'}, ecZoomIn, 0},
    {"ShiftPlus", {'+', false, true}, ecZoomIn, 0},
    {"Equals", {'='}, ecZoomIn, 0},
    {"Minus", {'-'}, ecZoomOut, 0},
    {"CtrlShiftPlus", {'+', true, true}, ecZoomIn, 0},
    {"CtrlZero", {'0', true}, ecFit, 0},
    {"Delete", {ekDelete}, ecDelete, 0},
    {"Backspace", {ekBackspace}, ecDelete, 0},
    {"CtrlK", {'K', true}, ecSplit, 0},
    {"CtrlR", {'R', true}, ecInsertRest, 0},
    {"M", {'M'}, ecSetCode, 32},
    {"A", {'A'}, ecSetCode, 6},
    {"Zero", {'0'}, ecSetCode, 0},
    {"Left", {ekLeft}, ecPrevSegment, 0},
    {"Escape", {ekEscape}, ecDeselect, 0},
    {"ShiftLeft", {ekLeft, false, true}, ecPrevBoundary, 0},
    {"ShiftRight", {ekRight, false, true}, ecNextBoundary, 0},
    {"Right", {ekRight}, ecNextSegment, 0},
    {"Enter", {ekEnter}, ecPlaySelection, 0},
    {"CtrlL", {'L', true}, ecLoopSelection, 0},
    {"L", {'L'}, ecSetCode, 35},
    // Not commands: the window handles them as usual.
    {"Q", {'Q'}, ecNone, 0},
    {"ShiftM", {'M', false, true}, ecNone, 0},
    {"AltM", {'M', false, false, true}, ecNone, 0},
    {"CtrlM", {'M', true}, ecNone, 0},
    {"CtrlShiftO", {'O', true, true}, ecNone, 0},
};

class EditorKeys : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(EditorKeys, DecidesTheCommand) {
    const TEditorKeyDecision D = DecideEditorKey(GetParam().Press);
    EXPECT_EQ(D.Command, GetParam().Command);
    if (D.Command == ecSetCode) {
        EXPECT_EQ(D.Code, GetParam().Code);
    }
}

// The row names become test name suffixes, so gtest needs each to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, EditorKeys, ::testing::ValuesIn(KeyCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorvane
