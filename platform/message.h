#pragma once
// The message queue of the GUI thread: post, send, get, peek, translate,
// dispatch, quit; the default window procedure; nested modal loops; the hook
// through which a presenter feeds input while the program is idle; and the
// input-injection calls the presenters use.
//
// Order in which GetMessage / PeekMessage hand out messages: posted messages
// (input included) first, in the order posted; then the quit message once
// PostQuitMessage was called; then a paint message for a visible window whose
// update region is not empty (synthesised, topmost window first, parent before
// children; it is not queued and comes again until the region is empty); then
// a timer that is due (SetTimer; the presenter's wait ends in time for it). Only
// when none of these is there does the loop go idle: it composes nothing
// itself but calls the presenter's idle hook (or, without a presenter, waits
// on the cross-process endpoint).

#include <cstdint>
#include <functional>

#include "platform/constants.h"
#include "platform/handles.h"

namespace pf {

// Puts a message at the end of the queue. A null window posts a message for
// the thread (GetMessage returns it with a null window; DispatchMessage drops
// it). False for an invalid or proxy window, or when the queue is full
// (100000 messages).
bool PostMessage(HWin window, std::uint32_t message, WParam wParam, LParam lParam);

// Calls the window's procedure at once and returns its result; for a proxy
// window, asks the running copy to do so (integer parameters only, bounded
// wait; 0 on failure). 0 for an invalid window.
LResult SendMessage(HWin window, std::uint32_t message, WParam wParam, LParam lParam);

// Takes the next message (order above), waiting while there is none. Returns
// 0 for the quit message (its code is in msg->wParam and QuitCode()), 1 for
// any other, and -1 when nothing can ever arrive (no presenter is installed
// and no endpoint is listening): the caller must stop then.
int GetMessage(Msg* msg);

// Like GetMessage without waiting: false when there is nothing. With `remove`
// false the message stays (a paint message always stays until validated).
// The quit message is returned (and with `remove` consumed) like any other.
bool PeekMessage(Msg* msg, bool remove);

// Posts kMsgChar for kMsgKeyDown of a key that types a character: letters
// (lower case, upper case while Shift is down), digits, space, Return (0x0D),
// Back (0x08), Tab (0x09), Escape (0x1B). Nothing while Control or Alt is
// down (the key is a shortcut then). The character is queued after the
// messages posted so far but before any input that came in after its key, so
// quick input (taps on the input panel) keeps its order. Returns true when it
// posted one.
bool TranslateMessage(const Msg& msg);

// Whether a virtual key (below 256) is down, as the key messages handed out
// so far tell: the state changes as each kMsgKeyDown / kMsgKeyUp leaves the
// queue, so a window handling a key sees the modifiers of that moment
// (kVkShift, kVkControl, kVkMenu for Alt), whatever presenter sent them.
bool IsKeyDown(std::uint32_t virtualKey);

// Calls the procedure of msg.window; returns its result (0 for a thread
// message or an invalid window). A paint message whose procedure left the
// update region untouched gets the region validated afterwards, so a window
// that ignores paint cannot make the loop spin.
LResult DispatchMessage(const Msg& msg);

// Asks the loop to end: GetMessage returns 0 with `code` once the posted
// messages before it are handed out.
void PostQuitMessage(int code);
// The code of the last quit message handed out by GetMessage / PeekMessage.
int QuitCode();

// The default window procedure: close destroys the window; paint validates
// the update region (BeginPaint / EndPaint); erase background fills the
// client area with the class's brush (result 1) or returns 0 without one;
// set text / get text / get text length keep the title; the kMsgNc* stylus
// messages go to the non-client hooks; every other message returns 0 and does
// nothing. (Activation moves the focus by itself, see window.h.)
LResult DefaultWindowProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam);

// Runs a nested message loop until `done()` returns true (checked before each
// wait and after each message), a quit message arrives, or the program is
// closed from outside (InjectClose). Each message is
// first offered to `preTranslate` (when given; true means it was handled,
// e.g. dialog keyboard navigation), then translated and dispatched, so other
// windows keep painting. A quit message is posted again with its code so that
// the enclosing loop ends too. Returns true when done() ended the loop, false
// for quit, a close from outside, or when GetMessage returned -1.
//
// A close from outside (the desktop window closed, SIGTERM, the script's
// `quit`) while modal loops run does not go to the window that happens to be
// active (a menu, a message box, a dialog): it ends every nested loop without
// choosing anything in it (a menu chooses no command, a message box answers
// as dismissed, a dialog ends with kIdCancel), and a loop started before the
// outermost one has returned ends at once too. Once no nested loop runs any
// more, kMsgClose goes to the program's own top-level window (the active
// window's owner, its owner's owner, ...), which closes the regular way.
bool RunModalLoop(const std::function<bool()>& done,
                  const std::function<bool(Msg&)>& preTranslate = {});

// Keyboard accelerators. LoadAccelerators finds the table resource by number
// (null when there is none; the handle lives as long as the process).
// TranslateAccelerator takes a key-down (or system key-down) message whose key
// and held modifiers (Shift, Ctrl, Alt, exactly) match an entry: it sends
// kMsgCommand (the entry's command, notification 1) to `window` and returns
// 1. Any other message, a null table, or a disabled `window` (a modal dialog
// is up): 0, nothing done.
struct AcceleratorTable;
using HAccel = AcceleratorTable*;
HAccel LoadAccelerators(HInstance instance, unsigned resourceId);
int TranslateAccelerator(HWin window, HAccel table, const Msg& msg);

// Timers. Once `ms` milliseconds (at least 1) have passed, and then every
// `ms` again, the loop hands out kMsgTimer for `window` with wParam `id` when
// nothing else is waiting (after posted messages and paint); with `proc`,
// DispatchMessage calls proc(window, kMsgTimer, id, 0) instead of the
// window's procedure. Setting a timer that exists (same window and id)
// starts it again with the new time. A timer dies with its window. False for
// an invalid window.
using TimerProc = void (*)(HWin window, std::uint32_t message, WParam id, LParam time);
bool SetTimer(HWin window, WParam id, unsigned ms, TimerProc proc = nullptr);
bool KillTimer(HWin window, WParam id);

// ---------------------------------------------------------------------------
// The presenter hook

struct IdleRequest {
  // A descriptor that becomes readable when another process is talking to
  // this one (-1 when none). A presenter that can wait on descriptors includes
  // it; one that cannot, waits no longer than `maxWaitMs`. The loop gives the
  // time until the task bar's clock turns to the next minute.
  int wakeFd = -1;
  int maxWaitMs = 100;
};

// Installed by a presenter (the desktop window or the headless script
// runner). Called by the message loop on the GUI thread whenever nothing is
// posted and nothing needs painting. It should present the screen if it
// changed (ComposeScreen in shell.h), then wait for outside input (or run the
// next script command) and feed it through the Inject* calls or PostMessage,
// and return. Returning without feeding anything is fine: the loop services
// the endpoint and calls again. Empty: no presenter.
using IdleHandler = std::function<void(const IdleRequest&)>;
void SetIdleHandler(IdleHandler handler);
bool HasIdleHandler();

// ---------------------------------------------------------------------------
// Input injection (screen coordinates; called by presenters and tests)

// The stylus touches the screen: the topmost enabled, visible window under
// the point gets kMsgLButtonDown (client coordinates, low word x, high word y)
// or kMsgNcLButtonDown outside its client area, and keeps the stylus
// (capture) until it is lifted. A touch on an inactive top-level window
// activates it first; a touch on a disabled window (e.g. the owner of a modal
// dialog) is dropped. Nothing under the point: dropped.
void InjectStylusDown(int x, int y);
// Moves while pressed go to the capture window (coordinates may lie outside
// it; negative ones wrap into the 16-bit words). Without capture: the window
// under the point gets kMsgMouseMove.
void InjectStylusMove(int x, int y);
void InjectStylusUp(int x, int y);
// Key down / up of a virtual key, to the focus window (the active window when
// nothing has the focus). Keys held are tracked (IsKeyDown). F10,
// Alt and any key while Alt is down come as kMsgSysKeyDown / kMsgSysKeyUp. The
// help key (F1) going down sends kMsgHelp to the active window instead.
void InjectKeyDown(std::uint32_t virtualKey);
void InjectKeyUp(std::uint32_t virtualKey);
// A typed character (any UTF-16 unit, e.g. a Hebrew letter) as kMsgChar.
void InjectChar(char16_t character);
// The mouse wheel turned by `distance` (kWheelDelta a notch, positive away
// from the user) with the pointer at screen point (x, y): kMsgMouseWheel to
// the focus window (the active window when nothing has the focus).
void InjectWheel(int distance, int x, int y);
// The pointer left the screen: the window it last moved over gets
// kMsgMouseLeave. (Moving from one window to another sends it by itself.)
void InjectPointerLeft();
// Every modifier key counts as up again, without key messages (the desktop
// took the keyboard away while keys were held).
void InjectModifiersReleased();
// The platform's close for the program: kMsgClose to the foreground (active)
// window's top-level owner, after any nested loops have ended (see
// RunModalLoop); false when there is no active window.
bool InjectClose();
// True while a close from outside waits for nested loops to end.
bool OutsideClosePending();
// The number of nested loops (RunModalLoop) running now.
int ModalLoopDepth();

}  // namespace pf
