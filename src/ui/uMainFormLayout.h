#pragma once

// The main window's layout as data: what the toolkit layer builds, and what
// tests check without a toolkit.

#include <cstdint>
#include <span>

#include "ui/uControlId.h"

namespace quorvane {

enum class TControlKind : uint8_t {
    ckLabel,
    ckEdit,
    ckComboBox,  // choices only, no typing
    ckCheckBox,
    ckGroupBox,
    ckListBox,  // one selected entry at most
    ckMemo,
    ckButton,
    ckPaintBox,
    ckProgressBar,  // range 0 to 100
    ckStatusBar,    // one simple text
};

struct TControlLayout {
    TControlId Id;
    TControlKind Kind;
    TControlId Parent;  // frmMain, or the group box the control sits in
    int32_t Left;
    int32_t Top;
    int32_t Width;  // 0 with Height 0: sized to its text
    int32_t Height;
    const char* Caption;  // initial text; a button that runs an action shows the action's caption
    TControlId Action;    // the action a button runs; frmMain for none
    bool Checked;
};

struct TActionLayout {
    TControlId Id;
    const char* Caption;
};

struct TMenuLayout {
    const char* Caption;
    std::span<const TControlId> Actions;
};

inline constexpr int32_t MainFormClientWidth = 960;
inline constexpr int32_t MainFormClientHeight = 871;
inline constexpr int32_t BatchListItemHeight = 15;

// Every control in creation order (a box before what it holds).
[[nodiscard]] std::span<const TControlLayout> MainFormLayout();
// The action list ActionList1 (no shortcuts).
[[nodiscard]] std::span<const TActionLayout> MainFormActions();
// The order in which keyboard focus moves through the controls that take it.
[[nodiscard]] std::span<const TControlId> MainFormTabOrder();
// The menu bar: File and Tools.
[[nodiscard]] std::span<const TMenuLayout> MainFormMenus();
// The layout row of a control, or null for actions and the window.
[[nodiscard]] const TControlLayout* FindControlLayout(TControlId Id);
[[nodiscard]] const char* ActionCaption(TControlId Action);

}  // namespace quorvane
