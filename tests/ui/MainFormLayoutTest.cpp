/*
 * Pins the data behind the main window, namely control rows, captions, menus, shortcuts, tab order
 * and tool tips, along with the functions that resize the controls and place the window on a
 * screen. Many expectations are literals, so a deliberate change to those tables has to be
 * repeated here. Rows hold positions relative to their parent, and the geometry checks first turn
 * them into window coordinates, then compare them pair by pair. Each test builds its own local
 * sets and lists, so none relies on another having run. A layout lookup gives null for the form
 * and for actions, so other ids are the ones whose result may be dereferenced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/uCompatibilityOptions.h"
#include "ui/uMainFormLayout.h"

namespace quorvane {
namespace {

using enum TControlId;

// Edges in window coordinates. Right and Bottom are exclusive, being Left + Width and Top +
// Height.
struct TBox {
    int32_t Left, Top, Right, Bottom;
};

// Adds the parent's offset to a row: Left 10 in a box with Left 300 becomes 310. One level is
// resolved, so a box inside another box would come out wrong. A parent other than frmMain must
// have a row of its own, because the lookup result is dereferenced at once.
TBox WindowRect(const TControlLayout& Row) {
    TBox B{Row.Left, Row.Top, Row.Left + Row.Width, Row.Top + Row.Height};
    if (Row.Parent != frmMain) {
        const TControlLayout* Box = FindControlLayout(Row.Parent);
        B.Left += Box->Left;
        B.Right += Box->Left;
        B.Top += Box->Top;
        B.Bottom += Box->Top;
    }
    return B;
}

// Strict comparisons let neighbours share an edge: spans 0 to 10 and 10 to 20 do not overlap,
// because 10 < 10 is false.
bool Overlap(const TBox& A, const TBox& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TEST(MainFormLayout, EveryControlHasOneRowAndAUniqueName) {
    std::set<std::string> Names;
    // Relies on the ids being contiguous from 0 up to ControlIdCount - 1, since each integer is
    // cast straight to an id.
    for (int32_t I = 0; I < ControlIdCount; ++I) {
        const auto Id = static_cast<TControlId>(I);
        EXPECT_TRUE(Names.insert(ControlName(Id)).second) << ControlName(Id);
        // The form itself and the actions are ids without a place in the window, so they must have
        // no row, while every other id must have one.
        if (Id == frmMain || IsAction(Id))
            EXPECT_EQ(FindControlLayout(Id), nullptr) << ControlName(Id);
        else
            EXPECT_NE(FindControlLayout(Id), nullptr) << ControlName(Id);
    }
    EXPECT_STREQ(ControlName(btnGenerate), "btnGenerate");
    EXPECT_STREQ(ControlName(ProgressBar1), "ProgressBar1");
    EXPECT_STREQ(ControlName(actExportJSON), "actExportJSON");
}

// The boxes, paint boxes, buttons and bars do not cover one another and stay
// inside the window's client area.
TEST(MainFormLayout, BoxesAndButtonsDoNotOverlap) {
    std::vector<const TControlLayout*> Solid;
    for (const TControlLayout& Row : MainFormLayout()) {
        // Controls inside a group box are left out, as they would necessarily overlap the box that
        // holds them.
        if (Row.Parent != frmMain || Row.Kind == TControlKind::ckLabel) continue;
        const TBox B = WindowRect(Row);
        EXPECT_GE(B.Left, 0) << ControlName(Row.Id);
        EXPECT_GE(B.Top, 0) << ControlName(Row.Id);
        EXPECT_LE(B.Right, MainFormClientWidth) << ControlName(Row.Id);
        EXPECT_LE(B.Bottom, MainFormClientHeight) << ControlName(Row.Id);
        // These kinds only get the bounds check above. They are neither compared with the others
        // nor added to Solid.
        if (Row.Kind == TControlKind::ckCheckBox || Row.Kind == TControlKind::ckEdit ||
            Row.Kind == TControlKind::ckComboBox)
            continue;
        // Solid holds only the rows already visited, so each pair is compared once and a row never
        // meets itself.
        for (const TControlLayout* Other : Solid)
            EXPECT_FALSE(Overlap(B, WindowRect(*Other))) << ControlName(Row.Id) << " / " << ControlName(Other->Id);
        Solid.push_back(&Row);
    }
    const TControlLayout* Batch = FindControlLayout(gbBatch);
    EXPECT_EQ(Batch->Width, 280);
    EXPECT_EQ(Batch->Height, 128);
}

TEST(MainFormLayout, ButtonsRunTheirActionsWithTheActionsCaptions) {
    // Ties each button to its action through the button's row, then checks the caption on the
    // action, so the text is pinned once for both.
    const struct {
        TControlId Button;
        TControlId Action;
        const char* Caption;
    } Cases[] = {{btnLoadWavUI, actLoadWav, "Load WAV..."},
                 {btnLoadLipUI, actLoadLip, "Load LIP..."},
                 {btnValidateUI, actValidate, "Validate"},
                 {btnCompareUI, actCompare, "Compare"}};
    for (const auto& C : Cases) {
        EXPECT_EQ(FindControlLayout(C.Button)->Action, C.Action);
        EXPECT_STREQ(ActionCaption(C.Action), C.Caption);
    }
    // Adding or removing an action changes this count, which is a prompt to update the captions,
    // keys and menus checked in this suite.
    EXPECT_EQ(MainFormActions().size(), 14u);
    EXPECT_STREQ(ActionCaption(actImportDialog), "Import Dialogue File...");
    EXPECT_STREQ(ActionCaption(actLipEditor), "Lip Editor...");
    EXPECT_STREQ(ActionCaption(actExportAcm), "Export ACM...");
    EXPECT_STREQ(ActionCaption(actExportWav), "Export WAV...");
    EXPECT_STREQ(ActionCaption(actAbout), "About");
    EXPECT_STREQ(ActionCaption(actExportDebug), "Export Debug");
}

// Each command of the view shows on its menu entry or its button, Generate on both; each option box is a check
// box, and what a generation locks is every option with the dialog text.
TEST(MainFormLayout, TheViewsMeaningsHaveTheirControls) {
    // Collects the controls that trigger each command. One command may have several, as Generate
    // has both a menu action and a button.
    std::map<TMainAction, std::set<TControlId>> Shown;
    for (const TActionControl& Row : MainFormActionControls()) {
        // The order of the operands matters: an action has no layout row, so IsAction must
        // short-circuit before the lookup is dereferenced.
        EXPECT_TRUE(IsAction(Row.Control) || FindControlLayout(Row.Control)->Kind == TControlKind::ckButton)
            << ControlName(Row.Control);
        Shown[Row.Action].insert(Row.Control);
    }
    // Must come before the lookups below, because operator[] on a map inserts a missing key and
    // would raise the size being checked.
    EXPECT_EQ(Shown.size(), static_cast<size_t>(MainActionCount));
    EXPECT_EQ(Shown[maGenerate], (std::set<TControlId>{actGenerate, btnGenerate}));
    EXPECT_EQ(Shown[maProcessBatch], std::set<TControlId>{btnProcessBatch});
    std::set<TControlId> Boxes;
    for (const TOptionBox& Row : MainFormOptionBoxes()) {
        EXPECT_EQ(FindControlLayout(Row.Box)->Kind, TControlKind::ckCheckBox) << ControlName(Row.Box);
        Boxes.insert(Row.Box);
    }
    EXPECT_EQ(Boxes, (std::set<TControlId>{chkNormalize, chkExtendedData, chkDebug, chkAlignToText, chkWriteAcm}));
    // Begin and end come from two separate calls, so the function has to return a view of the same
    // storage each time. Being sets, both sides ignore order and repeats.
    const std::set<TControlId> Locked(MainFormOptionControls().begin(), MainFormOptionControls().end());
    std::set<TControlId> Expected = Boxes;
    Expected.insert({cmbFPS, edtThreshold, memDialogText, cmbLanguage});
    EXPECT_EQ(Locked, Expected);
}

TEST(MainFormLayout, TabOrderAndMenus) {
    // The established order, with the Generation box's additions where they appear in it.
    const std::vector<TControlId> Order(MainFormTabOrder().begin(), MainFormTabOrder().end());
    EXPECT_EQ(Order,
              (std::vector<TControlId>{edtInputFile,       edtOutputFile, cmbFPS,       edtThreshold,  chkNormalize,
                                       chkExtendedData,    chkDebug,      lbBatchList,  cmbLanguage,   chkAlignToText,
                                       memDialogText,      chkWriteAcm,   btnGenerate,  btnAddToBatch, btnClearBatch,
                                       btnRemoveFromBatch, btnLoadWavUI,  btnLoadLipUI, btnValidateUI, btnCompareUI,
                                       btnProcessBatch}));
    // Within the Generation box focus goes left to right, then down.
    auto Place = [](TControlId Id) {
        // Tops up to 30 count as one line, so small vertical offsets do not disturb the order.
        // Tops of 22 and 26 both become 0, and Left then decides; below that line the real Top is
        // compared first.
        const TControlLayout* Row = FindControlLayout(Id);
        return std::pair{Row->Top > 30 ? Row->Top : 0, Row->Left};
    };
    // Compares the neighbours from index 8 to 11: cmbLanguage, chkAlignToText, memDialogText and
    // chkWriteAcm. Inserting a control earlier in the order shifts these indices.
    for (size_t I = 8; I < 11; ++I) EXPECT_LT(Place(Order[I]), Place(Order[I + 1])) << ControlName(Order[I]);
    // An ASSERT rather than an EXPECT, since the code below indexes menus 0 to 2 and must not run
    // with fewer.
    ASSERT_EQ(MainFormMenus().size(), 3u);
    EXPECT_STREQ(MainFormMenus()[2].Caption, "&Help");
    const auto Help = MainFormMenus()[2].Actions;
    EXPECT_EQ(std::vector<TControlId>(Help.begin(), Help.end()), std::vector<TControlId>{actAbout});
    const auto File = MainFormMenus()[0].Actions;
    EXPECT_EQ(std::vector<TControlId>(File.begin(), File.end()),
              (std::vector<TControlId>{actNew, actLoadWav, actLoadLip, actImportDialog, actExportJSON, actExportDebug,
                                       actExportAcm, actExportWav, actQuit}));
    const auto Tools = MainFormMenus()[1].Actions;
    EXPECT_EQ(std::vector<TControlId>(Tools.begin(), Tools.end()), (std::vector<TControlId>{actValidate, actCompare}));
}

TEST(MainFormLayout, ShortcutsAndMenuMnemonics) {
    const struct {
        TControlId Action;
        const char* Shortcut;
        const char* MenuText;
    } Cases[] = {
        {actLoadWav, "Ctrl+O", "Load &WAV..."},
        {actLoadLip, "Ctrl+L", "&Load LIP..."},
        {actGenerate, "Ctrl+G", "Generate"},
        {actNew, "Ctrl+N", "&New"},
        {actQuit, "Ctrl+Q", "&Quit"},
        {actAbout, "F1", "&About"},
        {actExportJSON, "", "Export &JSON"},
        {actValidate, "", "&Validate"},
        {actExportAcm, "", "Export AC&M..."},
        {actExportWav, "", "Export W&AV..."},
        {actLipEditor, "Ctrl+E", "&Lip Editor..."},
        {actImportDialog, "", "&Import Dialogue File..."},
    };
    for (const auto& C : Cases) {
        const TActionKeys* Keys = FindActionKeys(C.Action);
        // Stops the test on a missing entry, because the next line dereferences it.
        ASSERT_NE(Keys, nullptr) << ControlName(C.Action);
        EXPECT_STREQ(Keys->Shortcut, C.Shortcut) << ControlName(C.Action);
        // Plain captions carry no '&'. MenuCaption adds it for the menu, so "Load WAV..." becomes
        // "Load &WAV...".
        EXPECT_EQ(MenuCaption(C.Action, ActionCaption(C.Action)), C.MenuText);
    }
    std::set<std::string> Shortcuts;
    // Only rows that have a shortcut enter the set; the rows without one would otherwise collide
    // with each other.
    for (const TActionKeys& Row : MainFormActionKeys())
        if (*Row.Shortcut) {
            EXPECT_TRUE(Shortcuts.insert(Row.Shortcut).second) << Row.Shortcut;
        }
    // The table above lists seven distinct shortcuts, so together with the uniqueness check this
    // count shows that no further action has one.
    EXPECT_EQ(Shortcuts.size(), 7u);
    // Every menu entry has a mnemonic of its own within its menu.
    for (const TMenuLayout& Menu : MainFormMenus()) {
        // Created afresh for each menu, so two menus may use the same letter.
        std::set<char> Letters;
        for (TControlId Id : Menu.Actions) {
            const std::string Text = MenuCaption(Id, ActionCaption(Id));
            const size_t At = Text.find('&');
            // Needed before At + 1 is used: npos + 1 wraps round to 0 and would quietly pick the
            // first letter of the caption.
            ASSERT_NE(At, std::string::npos) << Text;
            ASSERT_LT(At + 1, Text.size()) << Text;
            // Upper-casing makes the comparison ignore case. In the File menu W belongs to "Load
            // &WAV...", so "Export W&AV..." has to use another letter, here A.
            EXPECT_TRUE(Letters.insert(static_cast<char>(std::toupper(Text[At + 1]))).second) << Text;
        }
    }
    // A literal '&' stays a character.
    EXPECT_EQ(MenuCaption(actNew, "Save & New"), "Save && &New");
    // A button id gets its caption back unchanged, with no mnemonic added.
    EXPECT_EQ(MenuCaption(btnGenerate, "Generate"), "Generate");
}

TEST(MainFormLayout, EveryOptionExplainsItselfAndWhatTheAlignedModeIgnores) {
    std::set<TControlId> WithTip;
    for (const TToolTip& Row : MainFormToolTips()) {
        EXPECT_NE(FindControlLayout(Row.Control), nullptr);
        EXPECT_GT(std::string(Row.Text).size(), 20u) << ControlName(Row.Control);
        WithTip.insert(Row.Control);
    }
    // The same nine controls that a generation locks, so a new option needs a tip as well as a
    // place in the locked list.
    EXPECT_EQ(WithTip, (std::set<TControlId>{cmbFPS, edtThreshold, chkNormalize, chkExtendedData, chkDebug,
                                             chkAlignToText, memDialogText, chkWriteAcm, cmbLanguage}));
    // Gives an empty string when the control has no tip, so the searches below fail as ordinary
    // expectations.
    auto TipOf = [](TControlId Id) {
        for (const TToolTip& Row : MainFormToolTips())
            if (Row.Control == Id) return std::string(Row.Text);
        return std::string();
    };
    for (TControlId Id : {cmbFPS, edtThreshold})
        EXPECT_NE(TipOf(Id).find("does not apply to the aligned mode"), std::string::npos) << TipOf(Id);
    EXPECT_NE(TipOf(chkAlignToText).find("FPS and Threshold do not apply"), std::string::npos);
    // The options kept for compatibility say that they change nothing; the others do not.
    for (const TToolTip& Row : MainFormToolTips())
        EXPECT_EQ(std::string(Row.Text).find(compat::NoEffectNote) != std::string::npos,
                  Row.Control == edtThreshold || Row.Control == chkExtendedData)
            << ControlName(Row.Control);
    EXPECT_NE(TipOf(memDialogText).find("Tab moves on"), std::string::npos);
}

// At any size the controls stay apart and inside the content; more room goes
// to the waveform and the timeline, which keep the same left edge and width.
TEST(MainFormLayout, WaveformAndTimelineGrowWithTheWindowAndLineUp) {
    // Includes a size smaller than the content, one that is wide but low, and larger ones, so that
    // clamping and growth are both exercised.
    const struct { int32_t Width, Height; } Sizes[] = {{960, 852}, {800, 600}, {1354, 640}, {1920, 1000}, {2560, 1400}};
    // Does for arranged rectangles what WindowRect does for rows. The parent must be arranged at
    // the same size, as its own offset may move with the window.
    auto Global = [](TControlId Id, int32_t W, int32_t H) {
        TScreenRect R = ArrangedControl(Id, W, H);
        if (const TControlId Parent = FindControlLayout(Id)->Parent; Parent != frmMain) {
            const TScreenRect Box = ArrangedControl(Parent, W, H);
            R.Left += Box.Left;
            R.Top += Box.Top;
        }
        return TBox{R.Left, R.Top, R.Left + R.Width, R.Top + R.Height};
    };
    for (const auto& S : Sizes) {
        SCOPED_TRACE(testing::Message() << S.Width << " x " << S.Height);
        // Below the least size the controls stop shrinking, so the bounds are those of the content
        // and not of the smaller window.
        const int32_t Width = std::max(S.Width, MainFormClientWidth);
        const int32_t Height = std::max(S.Height, MainFormContentHeight);
        std::vector<std::pair<TControlId, TBox>> Solid;
        for (const TControlLayout& Row : MainFormLayout()) {
            // sbMain starts exactly at MainFormContentHeight, below the content, so it would fail
            // the Bottom check.
            if (Row.Id == sbMain || Row.Kind == TControlKind::ckLabel) continue;
            const TBox B = Global(Row.Id, S.Width, S.Height);
            EXPECT_GE(B.Left, 0) << ControlName(Row.Id);
            EXPECT_GE(B.Top, 0) << ControlName(Row.Id);
            EXPECT_LE(B.Right, Width) << ControlName(Row.Id);
            EXPECT_LE(B.Bottom, Height) << ControlName(Row.Id);
            // Children of a box are checked against the content bounds but not for overlap, as
            // they lie within a box that is itself in Solid.
            if (Row.Parent != frmMain || Row.Kind == TControlKind::ckEdit || Row.Kind == TControlKind::ckCheckBox ||
                Row.Kind == TControlKind::ckComboBox)
                continue;
            for (const auto& [Other, OtherBox] : Solid)
                EXPECT_FALSE(Overlap(B, OtherBox)) << ControlName(Row.Id) << " / " << ControlName(Other);
            Solid.emplace_back(Row.Id, B);
        }
        const TBox Wave = Global(pbWaveform, S.Width, S.Height);
        const TBox Lip = Global(pbLipSync, S.Width, S.Height);
        EXPECT_EQ(Lip.Left, Wave.Left);
        EXPECT_EQ(Lip.Right, Wave.Right);
        // All extra width goes to both views: a window 100 wider than the least width gives 608 +
        // 100 = 708.
        EXPECT_EQ(Wave.Right - Wave.Left, 608 + Width - MainFormClientWidth);
        // Only the sum of the two heights is fixed, 468 at the least size. A window 50 higher
        // gives 518, however the two views divide it.
        EXPECT_EQ(Wave.Bottom - Wave.Top + Lip.Bottom - Lip.Top, 272 + 196 + Height - MainFormContentHeight);
        // The command buttons stay right of the path fields, level with the right edge.
        EXPECT_LT(Global(edtInputFile, S.Width, S.Height).Right, Global(btnGenerate, S.Width, S.Height).Left);
        // The button's right edge is 922 at the least width, and its distance from the window's
        // right edge stays constant as the window widens.
        EXPECT_EQ(Width - Global(btnAddToBatch, S.Width, S.Height).Right, MainFormClientWidth - 922);
    }
    // At the least size every control is where its row says.
    for (const TControlLayout& Row : MainFormLayout())
        EXPECT_EQ(ArrangedControl(Row.Id, MainFormClientWidth, MainFormContentHeight),
                  (TScreenRect{Row.Left, Row.Top, Row.Width, Row.Height}))
            << ControlName(Row.Id);
    EXPECT_LE(FindControlLayout(pbLipSync)->Top + FindControlLayout(pbLipSync)->Height, MainFormContentHeight);
    EXPECT_EQ(FindControlLayout(sbMain)->Top, MainFormContentHeight);
}

// The window's inside for a screen: whole and centred where it fits, else cut
// to the area with room for the scroll bar, never above or left of the area.
TEST(MainFormLayout, WindowPlacementKeepsTheWindowOnTheScreen) {
    // Expected is the inside of the window, without its frame. With the frame {2, 30, 2, 2} the
    // outer size is 964 x 922, so Left is (1920 - 964) / 2 + 2 = 480 and Top is (1080 - 922) / 2 +
    // 30 = 109. On the laptop the height is cut to 768, which adds 12 to the width for the scroll
    // bar: 972, centred at (1366 - 972) / 2 = 197. At 965 x 700 a width of 960 would fit, but 972
    // does not, so the width is cut too.
    const struct {
        const char* Name;
        TScreenRect Available;
        TFrameMargins Frame;
        TScreenRect Expected;
    } Cases[] = {
        {"fits", {0, 0, 1920, 1080}, {}, {480, 95, 960, 890}},
        {"fits with a frame", {0, 0, 1920, 1080}, {2, 30, 2, 2}, {480, 109, 960, 890}},
        {"laptop", {0, 0, 1366, 768}, {}, {197, 0, 972, 768}},
        {"laptop with a panel and a frame", {0, 27, 1366, 741}, {1, 30, 1, 1}, {197, 57, 972, 710}},
        {"second screen", {1920, 0, 1366, 768}, {}, {2117, 0, 972, 768}},
        {"narrow", {0, 0, 900, 1000}, {}, {0, 49, 900, 902}},
        {"both cut", {0, 0, 800, 600}, {}, {0, 0, 800, 600}},
        {"narrow only once the scroll bar is in", {0, 0, 965, 700}, {}, {0, 0, 965, 700}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The wanted inside is 960 x 890, and 12 is the scroll bar's thickness, added to one
        // dimension when the other is cut.
        const TScreenRect R = PlaceMainWindow(C.Available, C.Frame, 960, 890, 12);
        EXPECT_EQ(R, C.Expected) << R.Left << ", " << R.Top << ", " << R.Width << " x " << R.Height;
        // These four checks add the frame back, so it is the outer window that must stay within
        // the available area, including one that does not start at 0, 0.
        EXPECT_GE(R.Left - C.Frame.Left, C.Available.Left);
        EXPECT_GE(R.Top - C.Frame.Top, C.Available.Top);
        EXPECT_LE(R.Left + R.Width + C.Frame.Right, C.Available.Left + C.Available.Width);
        EXPECT_LE(R.Top + R.Height + C.Frame.Bottom, C.Available.Top + C.Available.Height);
    }
}

}  // namespace
}  // namespace quorvane
