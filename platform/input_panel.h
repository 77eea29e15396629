#pragma once
// The input panel: the shell's on-screen keyboard for typing with the stylus,
// its button, the "preference" calls of programs, and the settings-change
// notice by which a window makes room for the panel.
//
// The panel is a window of the shell (class "HHInputPanel"), across the
// screen just above the shell's bottom row (where the shell menu bar and the
// input-panel button lie), kInputPanelHeight high. Like the task bar it is
// never activated and never takes the focus, and it stays above every other
// window. Its keys, kInputPanelRows rows of kInputPanelColumns columns of
// equal width (the screen's width / 10, the remainder spread over the
// columns), from the top:
//   row 0  the digits 1 2 3 4 5 6 7 8 9 0, left to right
//   row 1  the letters alef .. yod, right to left (alef at the right)
//   row 2  kaf, final kaf, lamed, mem, final mem, nun, final nun, samekh,
//          ayin, pe, right to left
//   row 3  final pe, tsadi, final tsadi, qof, resh, shin, tav (columns 9 to
//          3, right to left); Backspace over columns 0 to 2
//   row 4  Enter over columns 0 to 2; the space bar over columns 3 to 9
// A key acts when the stylus is lifted on the key it went down on (it shows
// pressed meanwhile). It types into the window that has the focus (else the
// active window), exactly as the keyboard does: a letter, digit or space
// arrives as kMsgChar; Backspace and Enter as key down (kVkBack, kVkReturn),
// the character TranslateMessage makes of it, and key up. The input is queued
// like the keyboard's, so a dialog's loop sees Enter as it sees a real one.
//
// The input-panel button (class "HHInputButton") is a shell window of
// kInputButtonSize x kInputButtonSize pixels at the bottom right of the
// screen, shown while the shell state's inputButtonVisible is set (full-screen
// requests, shell.h). A tap on it raises or lowers the panel. A shell menu bar
// made with its own input-panel button does the same (menubar.h).
//
// Raising or lowering the panel sends kMsgSettingChange with wParam
// kSettingInputPanelInfo (lParam 0) to every top-level window of the program
// (the shell's own excepted), in z-order, at once. A window that wants to make
// room hands the message to HandleSettingChange.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/handles.h"

namespace pf {

// kMsgSettingChange wParam: the input panel was raised or lowered.
constexpr WParam kSettingInputPanelInfo = 0xE0;

// SetInputPanelPreference values (the platform's).
constexpr int kInputPanelUp = 0;           // raise the panel
constexpr int kInputPanelDown = 1;         // lower it
constexpr int kInputPanelForceDown = 2;    // lower it
constexpr int kInputPanelUnchanged = 3;    // leave it
constexpr int kInputPanelInputDialog = 4;  // leave it (the window is a dialog that takes typing)

constexpr int kInputPanelRows = 5;
constexpr int kInputPanelColumns = 10;
constexpr int kInputPanelRowHeight = 16;
constexpr int kInputPanelHeight = kInputPanelRows * kInputPanelRowHeight;
constexpr int kInputButtonSize = 26;

// A window's wish about the panel, as a program states it when a window that
// takes typing gains or loses the focus. Up raises the panel, Down and
// ForceDown lower it, the others leave it as it is. The call is recorded in
// the state. False for a window that is not null and not live, or an unknown
// value (nothing changes then).
bool SetInputPanelPreference(HWin window, int preference);

// Raises (true) or lowers (false) the panel. When that changes it, the
// settings-change notice goes out before the call returns. False only when
// the platform is not running (raising needs the screen).
bool ShowInputPanel(bool show);

struct InputPanelState {
  bool shown = false;
  HWin window = nullptr;       // the panel window once made (shown or not)
  HWin preferenceWindow = nullptr;
  int preference = 0;
  int settingChanges = 0;      // calls of HandleSettingChange
};
InputPanelState GetInputPanelState();

// Where the panel lies (or would lie) on the screen.
Rect InputPanelRect();

// The shell's handler for kMsgSettingChange. For kSettingInputPanelInfo and a
// top-level window: when the panel is up and covers the lower part of the
// window, the window is made shorter so that it ends where the panel begins
// (its old bottom is remembered); when the panel is down again, a window made
// shorter gets its height back. Other windows and notices are left alone.
// Returns false only for kSettingInputPanelInfo with a window that is not a
// live top-level window.
bool HandleSettingChange(HWin window, WParam wParam, LParam lParam);

// One key of the panel: its rectangle in the panel's client coordinates, the
// character it types (0 for Backspace and Enter) or the virtual key.
struct InputPanelKey {
  Rect rect;
  char16_t character = 0;
  std::uint32_t virtualKey = 0;  // kVkBack or kVkReturn; 0 for a character
  std::u16string_view label;
};
// The keys for the current screen width, in the order of the rows above.
std::vector<InputPanelKey> InputPanelKeys();

}  // namespace pf
