#pragma once
// The screen and the shell around the program: starting and stopping the
// window system, the screen size and its composed picture, the task bar, the
// area the shell gives a new window, and full-screen requests.
//
// The shell's task bar is a top-level window of class "HHTaskBar" with an
// empty title, kTaskBarHeight (26) pixels high across the top of the screen,
// created by StartPlatform. It shows the foreground window's title and the
// time. It is never activated and never takes the focus.

#include <cstdint>

#include "platform/handles.h"
#include "platform/surface.h"

namespace pf {

// The screen size used by the next StartPlatform; default 240 x 320. Values
// are clamped to 64 .. 2048. Ignored (false) while the platform runs.
bool SetScreenSize(int width, int height);
int ScreenWidth();
int ScreenHeight();
// Changes the size of the running screen (clamped to 64 .. 2048), as a
// device whose screen turns or grows: the framebuffer and the desktop take the
// new size and the task bar spans the new width. Each other top-level window
// follows the edges it is tied to: one from the left edge past the middle
// grows with the width, keeping its distance from the right edge; one in the
// right half (or against the right edge) moves with that edge; the same
// downwards for one from the top or the task bar, and one in the lower half.
// So the main window, the shell's dialogs and bars, and the input panel keep
// their places on the new screen. A window left outside it is moved back
// onto it (and made smaller only when it cannot fit). A child spanning the
// width of a window that changed keeps spanning it. Windows whose size changed
// get their size messages. False (nothing done) while the platform is not
// running; true otherwise, also when the size stays.
bool ResizeScreen(int width, int height);

// Starts the window system: the screen, the task bar. Safe to call when
// running (returns true, changes nothing).
bool StartPlatform();
// Destroys every window, empties the queue, forgets classes registered by
// the program, the focus, capture, full-screen state and the idle handler,
// and closes the endpoint (removing its socket if this process made it).
// Tests call it between cases; the program at exit.
void StopPlatform();
bool PlatformRunning();

// The task bar window (null when the platform is not running).
HWin GetTaskBar();

// The area a new top-level window gets for kUseDefault, in screen
// coordinates: the full width, from the bottom of the task bar to the bottom
// of the screen, less the shell's bottom bar when one is set. 0, 26, 240, 320
// on the default screen.
Rect DefaultWindowArea();
// Height of a menu bar the shell keeps at the bottom of the screen (0: none,
// the default); taken off DefaultWindowArea.
void SetShellBottomBarHeight(int height);

// A full-screen request for `window` (kFullScreen* flags): the task-bar flags
// hide or show the task bar window, the input-button flags the input-panel
// button (input_panel.h); the start-icon flags show or hide the start flag of
// the task bar. False for an invalid window.
bool RequestFullScreen(HWin window, std::uint32_t flags);
struct ShellState {
  // The input-panel button (input_panel.h) shows only once a program asks
  // for it with kFullScreenShowInputButton.
  bool inputButtonVisible = false;
  bool startIconVisible = true;
  std::uint32_t lastFullScreenFlags = 0;
};
ShellState GetShellState();

// The shell's dialog set-up (kDialogInit* flags), made when a dialog starts,
// typically from its initialisation message:
//   kDialogInitDoneButton   the caption gets the OK button
//                           (kExStyleCaptionOkButton), which sends command 1
//   kDialogInitSize         the dialog gets the screen's width and the height
//                           from below the task bar down to the shell's menu
//                           bar, or to the input panel when that is up
//   kDialogInitFullScreen   the same down to the menu bar, panel or not
//   kDialogInitNoMenuBar    the same down to the bottom of the screen (the
//                           dialog has no menu bar, and covers the program's)
//   kDialogInitInputPanelDown  the input panel is lowered first
//   kDialogInitEmptyMenu    accepted; our dialogs never have a menu bar
// The dialog is moved and sized with a repaint, so it gets the size message.
// Flags outside these, or a window that is not a live top-level window (the
// shell's own windows included), give false and change nothing.
constexpr std::uint32_t kDialogInitDoneButton = 0x0001;
constexpr std::uint32_t kDialogInitSize = 0x0002;
constexpr std::uint32_t kDialogInitFullScreen = 0x0004;
constexpr std::uint32_t kDialogInitInputPanelDown = 0x0008;
constexpr std::uint32_t kDialogInitNoMenuBar = 0x0010;
constexpr std::uint32_t kDialogInitEmptyMenu = 0x0020;
bool ShellInitDialog(HWin dialog, std::uint32_t flags);

// Composes the screen from the visible windows (desktop, then top-level
// windows bottom to top, each with its children) into the framebuffer and
// returns the bounding box of the pixels that changed since the last call
// (empty: nothing changed). Presenters call it before showing the screen.
Rect ComposeScreen();
// The framebuffer as last composed (ScreenWidth x ScreenHeight).
const Surface& ScreenSurface();
// How many times the composed picture changed; a presenter can compare.
std::uint64_t ScreenChangeCount();

}  // namespace pf
