#pragma once

// The main window's layout as data: what the toolkit layer builds, and what
// tests check without a toolkit.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/uControlId.h"
#include "ui/uMainFormView.h"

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
// The client area above the status line, which lies along the window's bottom
// edge: the content's least size, scrolled when the screen is smaller.
inline constexpr int32_t MainFormContentHeight = 852;
inline constexpr int32_t BatchListItemHeight = 15;

// ---- Keyboard ----

struct TActionKeys {
    TControlId Action;
    const char* Shortcut;  // in the toolkits' portable form ("Ctrl+O"); empty for none
    char Mnemonic;         // the caption's letter that the menu underlines
};

struct TToolTip {
    TControlId Control;
    const char* Text;
};

// ---- What the view's meanings are on screen ----

// The controls that follow a command's enabled state.
struct TActionControl {
    TMainAction Action;
    TControlId Control;
};

// The check box that shows an option.
struct TOptionBox {
    TControlId Box;
    bool TMainFormOptions::*Option;
};

// ---- Placing the window on a screen ----

struct TScreenRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

// What the window manager draws around the window (title bar, borders).
struct TFrameMargins {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// Every control in creation order (a box before what it holds).
[[nodiscard]] std::span<const TControlLayout> MainFormLayout();
// The action list ActionList1.
[[nodiscard]] std::span<const TActionLayout> MainFormActions();
// The order in which keyboard focus moves through the controls that take it.
[[nodiscard]] std::span<const TControlId> MainFormTabOrder();
// The menu bar: File, Tools and Help.
[[nodiscard]] std::span<const TMenuLayout> MainFormMenus();
// The layout row of a control, or null for actions and the window.
[[nodiscard]] const TControlLayout* FindControlLayout(TControlId Id);
[[nodiscard]] const char* ActionCaption(TControlId Action);

// Shortcuts and menu mnemonics of the actions that have them.
[[nodiscard]] std::span<const TActionKeys> MainFormActionKeys();
[[nodiscard]] const TActionKeys* FindActionKeys(TControlId Action);
// An action's caption as its menu entry shows it: '&' before the mnemonic letter.
[[nodiscard]] std::string MenuCaption(TControlId Action, std::string_view Caption);
// The options' tooltips.
[[nodiscard]] std::span<const TToolTip> MainFormToolTips();

// Each command with the actions and buttons that run it.
[[nodiscard]] std::span<const TActionControl> MainFormActionControls();
[[nodiscard]] std::span<const TOptionBox> MainFormOptionBoxes();
// The controls that are off while a generation runs: the options and the dialog text.
[[nodiscard]] std::span<const TControlId> MainFormOptionControls();

// Where a control goes, relative to its parent as in its layout row, when the
// content is ClientWidth x ClientHeight: its row's place at the least size or
// less. More room widens the path fields and moves the command buttons right;
// the waveform and the timeline take the rest, half the height each, with the
// same left edge and width so that their times line up.
[[nodiscard]] TScreenRect ArrangedControl(TControlId Id, int32_t ClientWidth, int32_t ClientHeight);

// Where the window's inside (menu bar and content, Content wide and high) goes
// in a screen's available area: whole when it fits; otherwise cut to the area,
// with room for the scroll bar that the cut brings. Centred, but never above or
// left of the area, so the title bar and the menu stay on the screen.
[[nodiscard]] TScreenRect PlaceMainWindow(const TScreenRect& Available, const TFrameMargins& Frame,
                                          int32_t ContentWidth, int32_t ContentHeight, int32_t ScrollBarExtent);

}  // namespace quorvane
