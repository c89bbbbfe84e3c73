#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/uMainFormLayout.h"

namespace quorvane {
namespace {

using enum TControlId;

struct TBox {
    int32_t Left, Top, Right, Bottom;
};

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

bool Overlap(const TBox& A, const TBox& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TEST(MainFormLayout, EveryControlHasOneRowAndAUniqueName) {
    std::set<std::string> Names;
    for (int32_t I = 0; I < ControlIdCount; ++I) {
        const auto Id = static_cast<TControlId>(I);
        EXPECT_TRUE(Names.insert(ControlName(Id)).second) << ControlName(Id);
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
        if (Row.Parent != frmMain || Row.Kind == TControlKind::ckLabel) continue;
        const TBox B = WindowRect(Row);
        EXPECT_GE(B.Left, 0) << ControlName(Row.Id);
        EXPECT_GE(B.Top, 0) << ControlName(Row.Id);
        EXPECT_LE(B.Right, MainFormClientWidth) << ControlName(Row.Id);
        EXPECT_LE(B.Bottom, MainFormClientHeight) << ControlName(Row.Id);
        if (Row.Kind == TControlKind::ckCheckBox || Row.Kind == TControlKind::ckEdit ||
            Row.Kind == TControlKind::ckComboBox)
            continue;
        for (const TControlLayout* Other : Solid)
            EXPECT_FALSE(Overlap(B, WindowRect(*Other))) << ControlName(Row.Id) << " / " << ControlName(Other->Id);
        Solid.push_back(&Row);
    }
    const TControlLayout* Batch = FindControlLayout(gbBatch);
    EXPECT_EQ(Batch->Width, 280);
    EXPECT_EQ(Batch->Height, 128);
}

TEST(MainFormLayout, ButtonsRunTheirActionsWithTheActionsCaptions) {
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
    EXPECT_EQ(MainFormActions().size(), 9u);
    EXPECT_STREQ(ActionCaption(actExportDebug), "Export Debug");
}

TEST(MainFormLayout, TabOrderAndMenus) {
    const std::vector<TControlId> Order(MainFormTabOrder().begin(), MainFormTabOrder().end());
    EXPECT_EQ(Order.front(), edtInputFile);
    EXPECT_EQ(Order[9], btnGenerate);
    EXPECT_EQ(Order[16], btnCompareUI);
    EXPECT_EQ(Order.back(), chkAlignToText);  // the additions come after the established order
    ASSERT_EQ(MainFormMenus().size(), 2u);
    const auto File = MainFormMenus()[0].Actions;
    EXPECT_EQ(std::vector<TControlId>(File.begin(), File.end()),
              (std::vector<TControlId>{actNew, actLoadWav, actLoadLip, actExportJSON, actExportDebug, actQuit}));
    const auto Tools = MainFormMenus()[1].Actions;
    EXPECT_EQ(std::vector<TControlId>(Tools.begin(), Tools.end()), (std::vector<TControlId>{actValidate, actCompare}));
}

}  // namespace
}  // namespace quorvane
