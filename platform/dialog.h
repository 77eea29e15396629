#pragma once
// Dialogs: windows made from a dialog template (resource.h) with their
// controls, driven by a dialog procedure, run modally in a nested message loop
// or kept modeless, with the keyboard navigation users expect.
//
// Dialog units. A template is laid out in dialog units of its font, which for
// every template of ours is "System" 8: the platform's system face (the one an
// empty face name gives, font.h) at 8 points, i.e. a character height of
// 8 * 96 / 72 = 10.67, rounded to 11 pixels, on the 96 pixels-per-inch screen
// (GetPixelsPerInchY). Its base units are
//   horizontal  the average width of the 52 letters A..Z a..z in that font,
//               rounded: (extent of the 52 letters / 26 + 1) / 2
//   vertical    the font's cell height (ascent + descent)
// which gives 6 and 13 with the default face (DejaVu Sans) and with the
// built-in test font alike. A horizontal dialog unit is a quarter of the
// horizontal base unit, a vertical one an eighth of the vertical base unit:
// x pixels = x units * horizontal / 4, y pixels = y units * vertical / 8, both
// truncated. GetDialogBaseUnits (system.h) reports these same units.
//
// The dialog procedure. It gets no message before kMsgInitDialog (the
// dialog's own creation, sizing and its controls' creation are the dialog
// manager's business); from then on it gets every message of the dialog window and
// returns TRUE (nonzero) when it handled one, FALSE (0) to let the dialog
// manager's default handling run. For a handled message the window's result
// is the value set with SetDialogMessageResult (0 unless set), except for
// kMsgInitDialog, kMsgGetDialogCode and kMsgCtlColor*, whose result is the
// procedure's own return value.
//
// Creation order (CreateDialogFromTemplate, RunDialog): the dialog window is
// created hidden (create, size, move); then its controls in template order
// (each gets create, size, move and, when visible, show); each control gets
// kMsgSetFont with the dialog's font; then kMsgInitDialog goes to the dialog
// procedure with wParam the first tab-stop control and lParam the caller's
// parameter. When it returns TRUE the focus goes to that first tab-stop
// control; when FALSE the procedure has set the focus itself, or the dialog
// window gets it when it is shown. A template with kStyleVisible is shown
// then (modeless dialogs); RunDialog shows every dialog it runs.
//
// Default handling (the procedure returned FALSE):
//   kMsgClose            posts kMsgCommand kIdCancel to the dialog
//   kMsgEraseBackground  fills the client area white (result 1)
//   kMsgGetDialogCode    0
//   kMsgGetDefaultId     the id set with kMsgSetDefaultId, else the first
//                        default push button's, else kIdOk (with the mark)
//   everything else      DefaultWindowProc (so the caption's OK button sends
//                        kMsgCommand kIdOk)
// kIdOk and kIdCancel do not end a dialog by themselves: the procedure calls
// EndDialog.
//
// Keyboard (IsDialogMessage, which RunDialog applies to every message for the
// dialog or one of its controls):
//   Tab / Shift+Tab   focus to the next / previous visible, enabled control
//                     with kStyleTabStop, wrapping around
//   arrows            focus to the next (Right, Down) or previous (Left, Up)
//                     control of the group (a group runs from a control with
//                     kStyleGroup up to the next one), wrapping within it; an
//                     auto radio button reached so is clicked
//   Return            a focused push button is clicked; otherwise kMsgCommand
//                     with the default id (the default push button's, else
//                     kIdOk) goes to the dialog
//   Escape            kMsgCommand kIdCancel goes to the dialog
// A control keeps the keys it asks for in its kMsgGetDialogCode answer
// (kDlgCodeWantArrows, kDlgCodeWantTab, kDlgCodeWantAllKeys). When the dialog
// window itself has the focus (a dialog without controls), arrows and page
// keys reach its procedure as kMsgKeyDown.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handles.h"
#include "platform/resource.h"

namespace pf {

// Dialog styles (template style bits).
constexpr std::uint32_t kDialogAbsoluteAlign = 0x0001;  // x, y on the screen, not the owner's client area
constexpr std::uint32_t kDialogSetFont = 0x0040;
constexpr std::uint32_t kDialogModalFrame = 0x0080;
constexpr std::uint32_t kDialogSetForeground = 0x0200;
constexpr std::uint32_t kDialogCenter = 0x0800;  // centred in the shell's default window area

// The dialog manager's messages.
constexpr std::uint32_t kMsgGetDefaultId = 0x0400;  // result: default id | 0x534B << 16
constexpr std::uint32_t kMsgSetDefaultId = 0x0401;  // wParam: the new default id
constexpr LResult kDefaultIdMark = 0x534B;

// Window class of dialogs (ASCII case ignored).
constexpr std::u16string_view kClassDialog = u"CorvellaDialog";

using DialogProc = LResult (*)(HWin dialog, std::uint32_t message, WParam wParam, LParam lParam);

// The dialog base units of the template font, see above.
struct DialogBaseUnits {
  int horizontal = 6;
  int vertical = 13;
};
// Of "System" 8 (the units GetDialogBaseUnits reports).
DialogBaseUnits SystemDialogBaseUnits();
// Of the dialog's own font; the system units for a window that is not a dialog.
DialogBaseUnits GetDialogUnitsOf(HWin dialog);
// Converts a rectangle in dialog units of the dialog to pixels. False for a
// window that is not a dialog (the rectangle is converted with the system
// units then).
bool MapDialogRect(HWin dialog, Rect* rect);

// Checks a template before use: every control's class is registered (the
// standard classes are registered first), every control lies inside the
// dialog (x, y >= 0, x + cx <= dialog cx, y + cy <= dialog cy, sizes not
// negative), and the dialog's size is positive. False with `error` saying
// which control of which template and why.
bool CheckDialogTemplate(const DialogTemplate& dialogTemplate, std::string* error);
// Checks every installed dialog template; false at the first bad one.
bool CheckDialogResources(std::string* error);

// Creates a dialog (order above) owned by `owner` (may be null). Null when
// the template is bad (see CheckDialogTemplate), a window or control cannot be
// made (nothing is left behind then), or the procedure ended it during
// kMsgInitDialog... in which case it is destroyed. A modeless dialog is
// destroyed with DestroyWindow; EndDialog only hides it.
HWin CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HWin owner, DialogProc procedure,
                              LParam param);

// Runs a dialog modally: the top-level window of `owner` is disabled while it
// runs and enabled again before the dialog is destroyed; returns the value
// given to EndDialog. -1 when the template (by number, among the installed
// resources) is missing or bad, or the dialog cannot be made; the owner is
// then left as it was. A close request from outside ends the dialog at once
// with kIdCancel without the procedure choosing anything (see message.h).
std::intptr_t RunDialog(unsigned templateId, HWin owner, DialogProc procedure, LParam param);
std::intptr_t RunDialogFromTemplate(const DialogTemplate& dialogTemplate, HWin owner, DialogProc procedure,
                                    LParam param);

// The innermost modal dialog now running (RunDialog), or null. For tests and
// the automation script.
HWin GetOpenDialog();

// Ends a modal dialog with `result` once the procedure returns (the loop ends
// and RunDialog returns it); hides a modeless one. False when `dialog` is not
// a dialog.
bool EndDialog(HWin dialog, std::intptr_t result);

// The value a handled message returns (see the procedure convention).
bool SetDialogMessageResult(HWin dialog, LResult result);

// Keyboard navigation of `dialog` for `msg` (see above). True when the
// message was used (the caller must not dispatch it); false when it is not
// for this dialog or not a navigation key, and the caller dispatches it.
bool IsDialogMessage(HWin dialog, const Msg& msg);

// The next (or previous) tab-stop control after `control` (null: from the
// start), wrapping around; null when there is none.
HWin GetNextTabItem(HWin dialog, HWin control, bool previous);
// The next (or previous) control of the group of `control`, wrapping.
HWin GetNextGroupItem(HWin dialog, HWin control, bool previous);

// Controls by id. Every call with an id the dialog does not have fails
// harmlessly: null, false, 0 or an empty text, and changes nothing.
HWin GetDialogItem(HWin dialog, int id);
LResult SendDialogItemMessage(HWin dialog, int id, std::uint32_t message, WParam wParam, LParam lParam);
bool SetDialogItemText(HWin dialog, int id, std::u16string_view text);
std::u16string GetDialogItemText(HWin dialog, int id);
// The control's text into `buffer` of `capacity` units, 0-terminated; the
// number of units copied (0 for a missing control or capacity 0).
int GetDialogItemText(HWin dialog, int id, char16_t* buffer, int capacity);

// Check state of a button control (button.h kButtonChecked etc.).
bool CheckDialogButton(HWin dialog, int id, unsigned check);
unsigned IsDialogButtonChecked(HWin dialog, int id);
// Checks `check` and clears every other button with an id from first to last.
bool CheckRadioButton(HWin dialog, int first, int last, int check);

}  // namespace pf
