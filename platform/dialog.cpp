// The dialog manager: dialogs from templates, the dialog window's procedure,
// modal runs and keyboard navigation.
#include "platform/dialog.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/constants.h"
#include "platform/controls/button.h"
#include "platform/controls/standard.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

// What a running modal dialog reports to RunDialog; lives on its stack.
struct ModalRun {
  // RunDialogFromTemplate watches ended to stop its loop; EndDialog fills both fields through
  // DialogState::run.
  bool ended = false;
  std::intptr_t result = 0;
};

// Allocated by MakeDialog, passed as the window's create parameter and kept in slot kStateSlot.
struct DialogState {
  DialogProc procedure = nullptr;
  // Until this is set, every message goes to DefaultDialogHandling.
  bool started = false;  // kMsgInitDialog sent: the procedure gets messages
  // Reset to 0 before each call to the procedure; returned for a handled message whose value is
  // not the procedure's own.
  LResult messageResult = 0;
  bool ended = false;
  std::intptr_t result = 0;
  ModalRun* run = nullptr;  // a modal run's record, else null
  HFont font = nullptr;     // owned
  // When true, FreeState deletes the state and its font; when false, FreeState leaves both alone.
  bool owned = false;       // by the window (freed at kMsgDestroy), else by its maker
  DialogBaseUnits units;
  // Set through kMsgSetDefaultId; 0 means the default id is searched for among the children.
  int defaultId = 0;  // 0: the default push button's, else kIdOk
};

constexpr int kStateSlot = 0;

// The edit control's "select" message (wParam start, lParam end; 0, -1: all).
constexpr std::uint32_t kEditSetSelection = 0x00B1;

// Declared ahead because StateOf uses it.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

DialogState* StateOf(HWin window) {
  // The class check keeps another window's slot from being read as a DialogState.
  if (!EqualsNoCase(GetClassName(window), kClassDialog)) return nullptr;
  return reinterpret_cast<DialogState*>(GetWindowSlot(window, kStateSlot));
}

std::vector<HWin>& OpenDialogs() {
  // The running modal dialogs, innermost last.
  static std::vector<HWin> dialogs;
  return dialogs;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    // Only ASCII letters are folded; every other character must match exactly.
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

// The font a template asks for; "System" is the platform's system face.
HFont TemplateFont(const DialogTemplate& t) {
  FontDescription description;
  const int points = t.fontPoints > 0 ? t.fontPoints : 8;
  const int ppi = GetPixelsPerInchY(nullptr);
  // Points are converted to pixels at the screen's vertical resolution: 8 points at 96 pixels per
  // inch give lround(10.67) = 11, so the height is -11. Any spelling of "System" leaves the face
  // name unset.
  description.height = -static_cast<int>(std::lround(points * ppi / 72.0));
  if (!EqualsNoCase(t.fontFace, u"System")) description.faceName = std::u16string(t.fontFace);
  return CreateFont(description);
}

// Returns default-constructed units when the context, the font selection or the measurement fails.
DialogBaseUnits UnitsOf(HFont font) {
  DialogBaseUnits units;
  const HDc dc = CreateCompatibleDc(nullptr);
  if (dc == nullptr) return units;
  const HObj old = SelectObject(dc, font);
  if (old != nullptr) {
    const TextFit fit = MeasureText(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    TextMetrics metrics;
    if (fit.extent > 0 && GetTextMetrics(dc, &metrics) && metrics.height > 0) {
      // Half the width of the 52 letters over 26, rounded: an extent of 364 gives (14 + 1) / 2 =
      // 7.
      units.horizontal = std::max(1, (fit.extent / 26 + 1) / 2);
      units.vertical = metrics.height;
    }
    SelectObject(dc, old);
  }
  DeleteDc(dc);
  return units;
}

// Horizontal values are quarters of the horizontal unit, and vertical values are eighths of the
// vertical one. Each product is truncated: with a horizontal unit of 7, x = 10 gives 17.
Rect ToPixels(const DialogBaseUnits& u, int x, int y, int cx, int cy) {
  const int left = x * u.horizontal / 4;
  const int top = y * u.vertical / 8;
  return Rect{left, top, left + cx * u.horizontal / 4, top + cy * u.vertical / 8};
}

bool IsControlOf(HWin dialog, HWin control) {
  // Only direct children of the dialog count.
  return control != nullptr && control != dialog && IsChild(dialog, control) && GetParent(control) == dialog;
}

bool Navigable(HWin control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

unsigned DialogCode(HWin control, const Msg* msg) {
  // The message's key goes in wParam and a pointer to the whole message in lParam, so a control
  // can decide per key.
  return static_cast<unsigned>(
      SendMessage(control, kMsgGetDialogCode, msg != nullptr ? msg->wParam : 0, reinterpret_cast<LParam>(msg)));
}

// The default command id: from kMsgGetDefaultId when the answer carries the
// mark, else kIdOk.
int DefaultId(HWin dialog) {
  const LResult answer = SendMessage(dialog, kMsgGetDefaultId, 0, 0);
  // Without the mark in the high word, as when the answer is 0, the default is kIdOk.
  if (((answer >> 16) & 0xFFFF) == kDefaultIdMark) return static_cast<int>(answer & 0xFFFF);
  return kIdOk;
}

// The group's checked auto radio button when `control` is a radio button of
// a group that has one; else `control`.
HWin CheckedInGroup(HWin dialog, HWin control) {
  // Returns the control unchanged when it is not a radio button or when no member of its group is
  // checked.
  if ((DialogCode(control, nullptr) & kDlgCodeRadioButton) == 0) return control;
  HWin probe = control;
  // Walks the group in order; the walk stops on wrapping back to the start, on a null, or after at
  // most 1000 steps.
  for (int guard = 0; guard < 1000; ++guard) {
    if (SendMessage(probe, kMsgButtonGetCheck, 0, 0) == kButtonChecked) return probe;
    probe = GetNextGroupItem(dialog, probe, false);
    if (probe == nullptr || probe == control) break;
  }
  return control;
}

// Used before the procedure starts and for every message the procedure leaves unhandled.
LResult DefaultDialogHandling(HWin window, DialogState* state, std::uint32_t message, WParam wParam,
                              LParam lParam) {
  switch (message) {
    case kMsgClose:
      // Closing does not destroy the dialog: it posts a Cancel command, whose lParam is the Cancel
      // control or null.
      PostMessage(window, kMsgCommand, static_cast<WParam>(kIdCancel),
                  reinterpret_cast<LParam>(GetDialogItem(window, kIdCancel)));
      return 0;
    case kMsgEraseBackground: {
      const HDc dc = reinterpret_cast<HDc>(wParam);
      if (dc == nullptr) return 0;
      Rect client;
      GetClientRect(window, &client);
      FillRect(dc, client, static_cast<HBrush>(GetStockObject(StockObject::WhiteBrush)));
      return 1;
    }
    case kMsgGetDialogCode:
      return 0;
    case kMsgGetDefaultId: {
      // An id set through kMsgSetDefaultId wins. Otherwise the first child answering as the
      // default push button is used, and otherwise kIdOk.
      if (state != nullptr && state->defaultId != 0) return state->defaultId | (kDefaultIdMark << 16);
      for (HWin child : GetChildren(window)) {
        if ((DialogCode(child, nullptr) & kDlgCodeDefPushButton) != 0) {
          return (GetWindowId(child) & 0xFFFF) | (kDefaultIdMark << 16);
        }
      }
      return kIdOk | (kDefaultIdMark << 16);
    }
    case kMsgSetDefaultId:
      // Only the low 16 bits are kept; 0 brings back the search.
      if (state != nullptr) state->defaultId = static_cast<int>(wParam & 0xFFFF);
      return 1;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

bool ReturnsOwnValue(std::uint32_t message) {
  // For these messages, the procedure's return value is the answer itself. For all other messages,
  // a nonzero return means handled, and the answer comes from messageResult.
  return message == kMsgInitDialog || message == kMsgGetDialogCode ||
         (message >= kMsgCtlColorMsgBox && message <= kMsgCtlColorStatic);
}

// Frees the state when the window owns it (its maker frees it otherwise).
void FreeState(DialogState* state) {
  if (!state->owned) return;
  if (state->font != nullptr) DeleteObject(state->font);
  delete state;
}

// The procedure sees a message only once the state exists and has started. Before that, the
// default handling answers.
LResult DialogWindowProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == kMsgCreate) {
    const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
    // The create parameter is the DialogState made by MakeDialog.
    SetWindowSlot(window, kStateSlot, reinterpret_cast<LParam>(info != nullptr ? info->param : nullptr));
    return 0;
  }
  DialogState* state = reinterpret_cast<DialogState*>(GetWindowSlot(window, kStateSlot));
  // A dialog destroyed before kMsgInitDialog frees its state without calling the procedure.
  if (message == kMsgDestroy && state != nullptr && !state->started) {
    SetWindowSlot(window, kStateSlot, 0);
    FreeState(state);
    return 0;
  }
  if (state == nullptr || !state->started || state->procedure == nullptr) {
    return DefaultDialogHandling(window, state, message, wParam, lParam);
  }
  state->messageResult = 0;
  const LResult handled = state->procedure(window, message, wParam, lParam);
  // The procedure may have destroyed the dialog.
  state = reinterpret_cast<DialogState*>(GetWindowSlot(window, kStateSlot));
  // The slot is cleared before the free, so nothing later reads the freed state.
  if (message == kMsgDestroy) {
    if (state != nullptr) {
      SetWindowSlot(window, kStateSlot, 0);
      FreeState(state);
    }
    return 0;
  }
  if (ReturnsOwnValue(message)) {
    // A zero answer from the procedure falls through to the default handling, except for
    // kMsgInitDialog, whose 0 stands as the result.
    if (handled != 0 || message == kMsgInitDialog) return handled;
  } else if (handled != 0) {
    return state != nullptr ? state->messageResult : 0;
  }
  // Nothing more is done for a window the procedure destroyed.
  if (!IsWindow(window)) return 0;
  return DefaultDialogHandling(window, state, message, wParam, lParam);
}

bool EnsureClasses() {
  return EnsureStandardControlClasses() && EnsureWindowClass(kClassDialog, DialogWindowProc);
}

// Makes the dialog; null on failure with nothing left behind.
HWin MakeDialog(const DialogTemplate& t, HWin owner, DialogProc procedure, LParam param, ModalRun* run) {
  if (procedure == nullptr || !PlatformRunning() || !EnsureClasses()) return nullptr;
  if (!CheckDialogTemplate(t, nullptr)) return nullptr;
  auto* state = new (std::nothrow) DialogState;
  if (state == nullptr) return nullptr;
  state->procedure = procedure;
  state->run = run;
  state->font = TemplateFont(t);
  if (state->font == nullptr) {
    delete state;
    return nullptr;
  }
  state->units = UnitsOf(state->font);
  const Rect client = ToPixels(state->units, 0, 0, t.cx, t.cy);

  const HWin ownerTop = owner != nullptr ? core::TopLevelOf(owner) : nullptr;
  // Visible and child are removed and popup is forced, so the caller decides when the dialog
  // shows.
  const std::uint32_t style = (t.style & ~(kStyleVisible | kStyleChild)) | kStylePopup;
  const HWin dialog = CreateWindow(t.exStyle, kClassDialog, t.caption, style, 0, 0, client.Width(), client.Height(),
                                   ownerTop, 0, nullptr, state);
  if (dialog == nullptr) {
    // Creation failed; marking the state owned lets FreeState delete both the state and its font.
    state->owned = true;
    FreeState(state);
    return nullptr;
  }
  // From here the window owns the state (freed at kMsgDestroy).
  state->owned = true;
  Rect outer;
  Rect inner;
  GetWindowRect(dialog, &outer);
  GetClientRect(dialog, &inner);
  // The frame's size is added, so the client area matches the template's size in pixels.
  const int width = client.Width() + (outer.Width() - inner.Width());
  const int height = client.Height() + (outer.Height() - inner.Height());
  int x = 0;
  int y = 0;
  if ((t.style & kDialogCenter) != 0) {
    const Rect area = DefaultWindowArea();
    x = area.left + (area.Width() - width) / 2;
    // The dialog is centred in the default area, but its top never goes above the area's top.
    y = std::max(area.top, area.top + (area.Height() - height) / 2);
  } else {
    const Rect offset = ToPixels(state->units, t.x, t.y, 0, 0);
    Point origin{offset.left, offset.top};
    // The template position is relative to the owner's client area, unless kDialogAbsoluteAlign is
    // set.
    if (ownerTop != nullptr && (t.style & kDialogAbsoluteAlign) == 0) ClientToScreen(ownerTop, &origin);
    x = origin.x;
    y = origin.y;
  }
  MoveWindow(dialog, x, y, width, height, false);

  std::vector<HWin> controls;
  for (const DialogItemTemplate& item : t.items) {
    const Rect r = ToPixels(state->units, item.x, item.y, item.cx, item.cy);
    const HWin control = CreateWindow(item.exStyle, item.className, item.text, item.style | kStyleChild, r.left, r.top,
                                      r.Width(), r.Height(), dialog, static_cast<std::uintptr_t>(item.id), nullptr,
                                      nullptr);
    // If a control fails, or the dialog dies meanwhile, the dialog is destroyed and its destroy
    // frees the state.
    if (control == nullptr || !IsWindow(dialog)) {
      if (IsWindow(dialog)) DestroyWindow(dialog);
      return nullptr;
    }
    controls.push_back(control);
  }
  for (HWin control : controls) {
    // lParam 0: the controls take the font without being asked to repaint.
    if (IsWindow(control)) SendMessage(control, kMsgSetFont, reinterpret_cast<WParam>(state->font), 0);
  }
  // From here the procedure receives messages. kMsgInitDialog carries the first tab stop in
  // wParam.
  state->started = true;
  const HWin first = GetNextTabItem(dialog, nullptr, false);
  const LResult setFocus = SendMessage(dialog, kMsgInitDialog, reinterpret_cast<WParam>(first), param);
  // The procedure may destroy the dialog during kMsgInitDialog.
  if (!IsWindow(dialog)) return nullptr;
  // A nonzero answer moves focus to the first tab stop, or to its group's checked radio button.
  if (setFocus != 0 && first != nullptr && IsWindow(first)) SetFocus(CheckedInGroup(dialog, first));
  return dialog;
}

}  // namespace

// Uses the font of a default-constructed template; the font is created and deleted on each call.
DialogBaseUnits SystemDialogBaseUnits() {
  DialogTemplate system;
  const HFont font = TemplateFont(system);
  if (font == nullptr) return DialogBaseUnits{};
  const DialogBaseUnits units = UnitsOf(font);
  DeleteObject(font);
  return units;
}

DialogBaseUnits GetDialogUnitsOf(HWin dialog) {
  const DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
  return state != nullptr ? state->units : SystemDialogBaseUnits();
}

// Converts in place with the system units when the window is no dialog; the result says whether
// the dialog's own units were used.
bool MapDialogRect(HWin dialog, Rect* rect) {
  if (rect == nullptr) return false;
  const DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
  const DialogBaseUnits units = state != nullptr ? state->units : SystemDialogBaseUnits();
  const Rect r = *rect;
  rect->left = r.left * units.horizontal / 4;
  rect->right = r.right * units.horizontal / 4;
  rect->top = r.top * units.vertical / 8;
  rect->bottom = r.bottom * units.vertical / 8;
  return state != nullptr;
}

bool CheckDialogTemplate(const DialogTemplate& t, std::string* error) {
  // Only the first failure is reported, prefixed with the dialog's id. A null error skips the
  // text.
  const auto fail = [&](const std::string& message) {
    if (error != nullptr) *error = "dialog " + std::to_string(t.id) + ": " + message;
    return false;
  };
  if (!EnsureStandardControlClasses()) return fail("the standard control classes cannot be registered");
  if (t.cx <= 0 || t.cy <= 0) return fail("its size " + std::to_string(t.cx) + " x " + std::to_string(t.cy) +
                                          " is not positive");
  for (std::size_t i = 0; i < t.items.size(); ++i) {
    const DialogItemTemplate& item = t.items[i];
    const std::string which = "control " + std::to_string(i + 1) + " (id " + std::to_string(item.id) + ")";
    WindowClass info;
    if (!GetWindowClassInfo(item.className, &info)) {
      return fail(which + " has the unknown class \"" + Utf16ToUtf8(item.className) + "\"");
    }
    // Every item must lie wholly within the dialog's size, in dialog units.
    if (item.cx < 0 || item.cy < 0 || item.x < 0 || item.y < 0 || item.x + item.cx > t.cx ||
        item.y + item.cy > t.cy) {
      return fail(which + " at " + std::to_string(item.x) + ", " + std::to_string(item.y) + " size " +
                  std::to_string(item.cx) + " x " + std::to_string(item.cy) + " lies outside the dialog's " +
                  std::to_string(t.cx) + " x " + std::to_string(t.cy));
    }
  }
  return true;
}

bool CheckDialogResources(std::string* error) {
  for (const DialogTemplate& t : DialogResources()) {
    // Stops at the first template that fails.
    if (!CheckDialogTemplate(t, error)) return false;
  }
  return true;
}

HWin CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HWin owner, DialogProc procedure,
                              LParam param) {
  const HWin dialog = MakeDialog(dialogTemplate, owner, procedure, param, nullptr);
  if (dialog == nullptr) return nullptr;
  const DialogState* state = StateOf(dialog);
  // Shown only when the template asks for it and the procedure did not end the dialog during
  // kMsgInitDialog.
  if (state != nullptr && !state->ended && (dialogTemplate.style & kStyleVisible) != 0) ShowWindow(dialog, kShow);
  return dialog;
}

std::intptr_t RunDialog(unsigned templateId, HWin owner, DialogProc procedure, LParam param) {
  const DialogTemplate* t = FindDialogResource(templateId);
  // -1 when there is no template with that id.
  if (t == nullptr) return -1;
  return RunDialogFromTemplate(*t, owner, procedure, param);
}

std::intptr_t RunDialogFromTemplate(const DialogTemplate& dialogTemplate, HWin owner, DialogProc procedure,
                                    LParam param) {
  ModalRun run;
  const HWin ownerTop = owner != nullptr ? core::TopLevelOf(owner) : nullptr;
  // The owner is disabled only if it was enabled, so an owner disabled by someone else is not
  // enabled afterwards.
  const bool disableOwner = ownerTop != nullptr && IsWindowEnabled(ownerTop);
  const HWin dialog = MakeDialog(dialogTemplate, owner, procedure, param, &run);
  if (dialog == nullptr) return -1;
  OpenDialogs().push_back(dialog);
  // A dialog ended during kMsgInitDialog skips the loop and is destroyed at once.
  if (!run.ended) {
    if (disableOwner) EnableWindow(ownerTop, false);
    
    ShowWindow(dialog, kShow);
    
    if (GetActiveWindow() == dialog && GetFocus() == nullptr) SetFocus(dialog);
    // The loop runs until EndDialog or the window's death; each message is first offered to
    // IsDialogMessage.
    RunModalLoop([&run, dialog] { return run.ended || !IsWindow(dialog); },
                 [dialog](Msg& msg) { return IsDialogMessage(dialog, msg); });
  }
  auto& open = OpenDialogs();
  open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
  // Ended by EndDialog: its result. Ended by a close from outside, a quit or
  // the window's death: Cancel, chosen by nobody.
  const std::intptr_t result = run.ended ? run.result : kIdCancel;
  // run lives in this frame, which is about to return, so the state must stop pointing at it.
  if (DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr) state->run = nullptr;
  // The owner is enabled before the dialog is destroyed.
  if (disableOwner && IsWindow(ownerTop)) EnableWindow(ownerTop, true);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

// A modal dialog only records the result, and its run loop then ends. A modeless one is hidden.
// Neither is destroyed here.
bool EndDialog(HWin dialog, std::intptr_t result) {
  DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
  if (state == nullptr) return false;
  state->ended = true;
  state->result = result;
  if (state->run != nullptr) {
    state->run->ended = true;
    state->run->result = result;
  } else {
    ShowWindow(dialog, kShowHide);
  }
  return true;
}

bool SetDialogMessageResult(HWin dialog, LResult result) {
  DialogState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
  if (state == nullptr) return false;
  state->messageResult = result;
  return true;
}

HWin GetOpenDialog() {
  const auto& open = OpenDialogs();
  // The innermost running modal dialog, or null.
  return open.empty() ? nullptr : open.back();
}

HWin GetNextTabItem(HWin dialog, HWin control, bool previous) {
  std::vector<HWin> children = GetChildren(dialog);
  if (children.empty()) return nullptr;
  if (previous) std::reverse(children.begin(), children.end());
  const auto at = std::find(children.begin(), children.end(), control);
  const std::size_t n = children.size();
  // A control that is not found starts from the last index, so the first step lands on the first
  // child. The walk wraps and can return the control itself.
  const std::size_t start = at == children.end() ? n - 1 : static_cast<std::size_t>(at - children.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    const HWin candidate = children[(start + step) % n];
    if (Navigable(candidate) && (GetWindowStyle(candidate) & kStyleTabStop) != 0) return candidate;
  }
  return nullptr;
}

HWin GetNextGroupItem(HWin dialog, HWin control, bool previous) {
  const std::vector<HWin> children = GetChildren(dialog);
  const auto at = std::find(children.begin(), children.end(), control);
  if (at == children.end()) return nullptr;
  // The group runs back to the nearest child with kStyleGroup, included, and forward to the next
  // one, excluded. With A(group) B C D(group), the group of C is A, B, C.
  auto first = at;
  while (first != children.begin() && (GetWindowStyle(*first) & kStyleGroup) == 0) --first;
  auto last = at + 1;
  while (last != children.end() && (GetWindowStyle(*last) & kStyleGroup) == 0) ++last;
  std::vector<HWin> group(first, last);
  if (previous) std::reverse(group.begin(), group.end());
  const auto self = std::find(group.begin(), group.end(), control);
  const std::size_t n = group.size();
  const std::size_t start = static_cast<std::size_t>(self - group.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    const HWin candidate = group[(start + step) % n];
    if (Navigable(candidate)) return candidate;
  }
  return nullptr;
}

// Only key presses aimed at the dialog or one of its descendants are handled; true means the key
// was used.
bool IsDialogMessage(HWin dialog, const Msg& msg) {
  if (!IsWindow(dialog) || msg.window == nullptr) return false;
  if (msg.window != dialog && !IsChild(dialog, msg.window)) return false;
  if (msg.message != kMsgKeyDown) return false;
  // The control is the message's target, not the window that GetFocus reports.
  const HWin focus = msg.window;
  const unsigned code = focus != dialog ? DialogCode(focus, &msg) : 0;
  if ((code & kDlgCodeWantAllKeys) != 0) return false;
  switch (msg.wParam) {
    case kVkTab: {
      if ((code & kDlgCodeWantTab) != 0) return false;
      HWin next = GetNextTabItem(dialog, focus == dialog ? nullptr : focus, IsKeyDown(kVkShift));
      if (next != nullptr) {
        next = CheckedInGroup(dialog, next);
        SetFocus(next);
        // Tabbing into a control that takes a selection, such as an edit, selects its whole text.
        if ((DialogCode(next, nullptr) & kDlgCodeHasSetSel) != 0) SendMessage(next, kEditSetSelection, 0, -1);
      }
      return true;
    }
    case kVkLeft:
    case kVkUp:
    case kVkRight:
    case kVkDown: {
      if (focus == dialog || (code & kDlgCodeWantArrows) != 0) return false;
      const HWin next = GetNextGroupItem(dialog, focus, msg.wParam == kVkLeft || msg.wParam == kVkUp);
      if (next != nullptr && next != focus) {
        SetFocus(next);
        // Moving onto an auto radio button clicks it, which checks it.
        if ((DialogCode(next, nullptr) & kDlgCodeRadioButton) != 0 &&
            (GetWindowStyle(next) & kButtonKindMask) == kButtonAutoRadio) {
          SendMessage(next, kMsgButtonClick, 0, 0);
        }
      }
      return true;
    }
    case kVkReturn: {
      // A focused push button is clicked. Otherwise the default id is commanded, and a disabled
      // default control swallows the key.
      if ((code & (kDlgCodeDefPushButton | kDlgCodeUndefPushButton)) != 0 && IsWindowEnabled(focus)) {
        SendMessage(focus, kMsgButtonClick, 0, 0);
        return true;
      }
      const int id = DefaultId(dialog);
      const HWin control = GetDialogItem(dialog, id);
      if (control != nullptr && !IsWindowEnabled(control)) return true;
      SendMessage(dialog, kMsgCommand, static_cast<WParam>(id & 0xFFFF), reinterpret_cast<LParam>(control));
      return true;
    }
    case kVkEscape:
      SendMessage(dialog, kMsgCommand, static_cast<WParam>(kIdCancel),
                  reinterpret_cast<LParam>(GetDialogItem(dialog, kIdCancel)));
      return true;
    default:
      return false;
  }
}

HWin GetDialogItem(HWin dialog, int id) {
  if (!IsWindow(dialog)) return nullptr;
  const HWin control = FindChildById(dialog, id);
  // Only direct children of the dialog are returned.
  return IsControlOf(dialog, control) ? control : nullptr;
}

LResult SendDialogItemMessage(HWin dialog, int id, std::uint32_t message, WParam wParam, LParam lParam) {
  const HWin control = GetDialogItem(dialog, id);
  return control != nullptr ? SendMessage(control, message, wParam, lParam) : 0;
}

bool SetDialogItemText(HWin dialog, int id, std::u16string_view text) {
  const HWin control = GetDialogItem(dialog, id);
  return control != nullptr && SetWindowText(control, text);
}

std::u16string GetDialogItemText(HWin dialog, int id) {
  const HWin control = GetDialogItem(dialog, id);
  return control != nullptr ? GetWindowText(control) : std::u16string{};
}

int GetDialogItemText(HWin dialog, int id, char16_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  // The buffer is emptied first, so a missing control leaves an empty string.
  buffer[0] = u'\0';
  const HWin control = GetDialogItem(dialog, id);
  if (control == nullptr) return 0;
  return static_cast<int>(
      SendMessage(control, kMsgGetText, static_cast<WParam>(capacity), reinterpret_cast<LParam>(buffer)));
}

bool CheckDialogButton(HWin dialog, int id, unsigned check) {
  const HWin control = GetDialogItem(dialog, id);
  if (control == nullptr) return false;
  SendMessage(control, kMsgButtonSetCheck, check, 0);
  return true;
}

unsigned IsDialogButtonChecked(HWin dialog, int id) {
  return static_cast<unsigned>(SendDialogItemMessage(dialog, id, kMsgButtonGetCheck, 0, 0));
}

bool CheckRadioButton(HWin dialog, int first, int last, int check) {
  if (!IsWindow(dialog) || first > last) return false;
  // Every id in the range is set; only `check` is checked, and missing ids are skipped.
  for (int id = first; id <= last; ++id) {
    CheckDialogButton(dialog, id, id == check ? kButtonChecked : kButtonUnchecked);
  }
  return true;
}

}  // namespace pf
