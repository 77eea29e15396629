// The input panel, its button, the preference calls and the settings-change
// handler that makes room for the panel.
#include "platform/input_panel.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/constants.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

using namespace core;

constexpr std::u16string_view kPanelClass = u"HHInputPanel";
constexpr std::u16string_view kButtonClass = u"HHInputButton";
// Labels use a positive height, so it is the cell height: 12 pixels, which fits inside a 16-pixel
// row with room for the 1-pixel gap.
constexpr int kLabelHeight = 12;

// The gap colour is what shows between keys, because every key face is inset by one pixel at its
// left and top edges.
constexpr ColorRef kGapColor = Rgb(0x80, 0x80, 0x80);
constexpr ColorRef kFaceColor = Rgb(0xFF, 0xFF, 0xFF);
constexpr ColorRef kPressedColor = Rgb(0x00, 0x00, 0x00);
constexpr ColorRef kButtonFace = Rgb(0xC0, 0xC0, 0xC0);

// The single state shared by the panel's window procedure, the button's procedure and the public
// calls; ResetInputPanel replaces it whole.
struct Panel {
  InputPanelState state;
  HWin button = nullptr;
  HFont font = nullptr;   // the labels' font, owned by the panel window
  // An index into the order Keys() returns, or -1; it stays valid only while the panel's client
  // width is unchanged.
  int pressed = -1;       // the key the stylus went down on
  bool pressedInside = false;
  bool buttonDown = false;
  // Only windows that HandleSettingChange actually shortened appear here, so only they get their
  // height back.
  std::map<HWin, int> shortened;  // window -> its bottom before the panel came up (screen)
};

Panel& P() {
  static Panel panel;
  return panel;
}

// The letters of rows 1 to 3, in alphabetical order; each row runs right to left.
constexpr std::array<std::u16string_view, 3> kLetterRows = {
    u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9",
    u"\u05DB\u05DA\u05DC\u05DE\u05DD\u05E0\u05DF\u05E1\u05E2\u05E4",
    u"\u05E3\u05E6\u05E5\u05E7\u05E8\u05E9\u05EA",
};
constexpr std::u16string_view kDigits = u"1234567890";

// Integer division spreads the remainder over the columns, and column 10's left edge is always
// exactly `width`. For example, with width 245, column 1 starts at 24, column 2 at 49 and the end
// at 245.
int ColumnLeft(int column, int width) { return column * width / kInputPanelColumns; }

// The right edge is the next column's left edge, so neighbouring cells meet with no gap or
// overlap.
Rect Cell(int row, int first, int last, int width) {
  return Rect{ColumnLeft(first, width), row * kInputPanelRowHeight, ColumnLeft(last + 1, width),
              (row + 1) * kInputPanelRowHeight};
}

// The order is 10 digits, then rows 1 to 3 of letters (10, 10 and 7), then Backspace, Enter and
// space: 40 keys in all. Indices into this order are what `pressed` holds.
std::vector<InputPanelKey> Keys(int width) {
  std::vector<InputPanelKey> keys;
  for (int c = 0; c < kInputPanelColumns; ++c) {
    keys.push_back(InputPanelKey{Cell(0, c, c, width), kDigits[static_cast<std::size_t>(c)], 0,
                                 kDigits.substr(static_cast<std::size_t>(c), 1)});
  }
  for (int row = 1; row <= 3; ++row) {
    const std::u16string_view letters = kLetterRows[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < letters.size(); ++i) {
      // The first letter of a row lands in column 9 and the rest move left. Row 3's seven letters
      // therefore fill columns 9 to 3, leaving 0 to 2 for Backspace.
      const int column = kInputPanelColumns - 1 - static_cast<int>(i);
      keys.push_back(InputPanelKey{Cell(row, column, column, width), letters[i], 0, letters.substr(i, 1)});
    }
  }
  keys.push_back(InputPanelKey{Cell(3, 0, 2, width), 0, kVkBack, u"\u2190"});
  keys.push_back(InputPanelKey{Cell(4, 0, 2, width), 0, kVkReturn, u"\u21B5"});
  // The space bar's label is empty, so nothing is drawn on it.
  keys.push_back(InputPanelKey{Cell(4, 3, 9, width), u' ', 0, u""});
  return keys;
}

// This is a linear search that returns the first key containing `p`, or -1 for a point on no key,
// such as one below the last row.
int KeyAt(const std::vector<InputPanelKey>& keys, Point p) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].rect.Contains(p)) return static_cast<int>(i);
  }
  return -1;
}

// Each 16-bit half is sign-extended, so a point to the left of or above the client area comes out
// negative and hits no key.
Point Unpack(LParam l) {
  return Point{static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF)};
}

void Fill(HDc dc, const Rect& r, ColorRef colour) {
  const HBrush brush = CreateSolidBrush(colour);
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

// The whole client area is filled grey first, then each inset face is drawn over it. The one key
// drawn inverted is the pressed key, and only while the stylus is still over it.
void PaintPanel(HWin window, HDc dc) {
  Panel& p = P();
  Rect client;
  GetClientRect(window, &client);
  Fill(dc, client, kGapColor);
  // When the label font could not be made, the context's current font is used and nothing is
  // restored.
  const HObj oldFont = p.font != nullptr ? SelectObject(dc, p.font) : nullptr;
  SetBkMode(dc, BkMode::Transparent);
  const std::vector<InputPanelKey> keys = Keys(client.Width());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const bool down = static_cast<int>(i) == p.pressed && p.pressedInside;
    const Rect face{keys[i].rect.left + 1, keys[i].rect.top + 1, keys[i].rect.right, keys[i].rect.bottom};
    Fill(dc, face, down ? kPressedColor : kFaceColor);
    SetTextColor(dc, down ? kFaceColor : kPressedColor);
    DrawTextLine(dc, keys[i].label, face, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix);
  }
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// Types one key into the focus window, as the keyboard would.
void Type(const InputPanelKey& key) {
  if (key.virtualKey != 0) {
    InjectKeyDown(key.virtualKey);
    InjectKeyUp(key.virtualKey);
  } else {
    InjectChar(key.character);
  }
}

LResult PanelProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  Panel& p = P();
  switch (message) {
    case kMsgCreate: {
      FontDescription d;
      d.height = kLabelHeight;
      p.font = CreateFont(d);
      return 0;
    }
    // Clearing `pressed` keeps a lift that arrives later from typing a key of the destroyed
    // window.
    case kMsgDestroy:
      if (p.font != nullptr) DeleteObject(p.font);
      p.font = nullptr;
      p.pressed = -1;
      return 0;
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        PaintPanel(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgEraseBackground:
      return 1;  // the paint covers everything
    case kMsgLButtonDown: {
      Rect client;
      GetClientRect(window, &client);
      // A press on no key stores -1, and the moves and the lift that follow are then ignored.
      p.pressed = KeyAt(Keys(client.Width()), Unpack(lParam));
      p.pressedInside = p.pressed >= 0;
      InvalidateRect(window, nullptr, false);
      return 0;
    }
    case kMsgMouseMove: {
      if (p.pressed < 0) return 0;
      Rect client;
      GetClientRect(window, &client);
      // Sliding off the key shows it raised, and sliding back shows it pressed again; the panel
      // repaints only when that changes.
      const bool inside = KeyAt(Keys(client.Width()), Unpack(lParam)) == p.pressed;
      if (inside != p.pressedInside) {
        p.pressedInside = inside;
        InvalidateRect(window, nullptr, false);
      }
      return 0;
    }
    case kMsgLButtonUp: {
      Rect client;
      GetClientRect(window, &client);
      const std::vector<InputPanelKey> keys = Keys(client.Width());
      // The state is cleared before typing. A key types only when the lift lands on the key the
      // press began on: down on '4' and up on '5' types nothing.
      const int was = p.pressed;
      p.pressed = -1;
      p.pressedInside = false;
      InvalidateRect(window, nullptr, false);
      if (was >= 0 && KeyAt(keys, Unpack(lParam)) == was) Type(keys[static_cast<std::size_t>(was)]);
      return 0;
    }
    case kMsgCancelMode:  // (capture ends before the lift arrives: that is no cancel)
      if (p.pressed >= 0) InvalidateRect(window, nullptr, false);
      p.pressed = -1;
      p.pressedInside = false;
      return 0;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

void PaintButton(HWin window, HDc dc) {
  Rect r;
  GetClientRect(window, &r);
  // The button looks pressed while the stylus is down on it and also for as long as the panel is
  // up.
  const bool down = P().state.shown || P().buttonDown;
  Fill(dc, r, down ? kGapColor : kButtonFace);
  // A frame, then a small keyboard: an outline with two rows of keys.
  Fill(dc, Rect{r.left, r.top, r.right, r.top + 1}, down ? kPressedColor : kFaceColor);
  Fill(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, down ? kPressedColor : kFaceColor);
  Fill(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, down ? kFaceColor : kPressedColor);
  Fill(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, down ? kFaceColor : kPressedColor);
  // The 17 x 11 keyboard picture is centred. With a 26-pixel button, x = r.left + 4 and y = r.top
  // + 7.
  const int x = r.left + (r.Width() - 17) / 2;
  const int y = r.top + (r.Height() - 11) / 2;
  Fill(dc, Rect{x, y, x + 17, y + 11}, kPressedColor);
  Fill(dc, Rect{x + 1, y + 1, x + 16, y + 10}, kFaceColor);
  // Two rows of five 2 x 2 keys sit 3 pixels apart, spanning x + 2 to x + 16 inside the outline's
  // inner area.
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 5; ++k) {
      const int kx = x + 2 + 3 * k;
      const int ky = y + 2 + 3 * row;
      Fill(dc, Rect{kx, ky, kx + 2, ky + 2}, kPressedColor);
    }
  }
  Fill(dc, Rect{x + 4, y + 8, x + 13, y + 9}, kPressedColor);  // the space bar
}

LResult ButtonProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  Panel& p = P();
  switch (message) {
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        PaintButton(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgEraseBackground:
      return 1;
    case kMsgLButtonDown:
      p.buttonDown = true;
      InvalidateRect(window, nullptr, false);
      return 0;
    case kMsgLButtonUp: {
      const bool was = p.buttonDown;
      p.buttonDown = false;
      InvalidateRect(window, nullptr, false);
      Rect client;
      GetClientRect(window, &client);
      // The panel toggles only when a press that began on the button is also lifted inside it.
      if (was && client.Contains(Unpack(lParam))) ShowInputPanel(!p.state.shown);
      return 0;
    }
    case kMsgCancelMode:
      p.buttonDown = false;
      InvalidateRect(window, nullptr, false);
      return 0;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

// A window that FindLocal does not find, the task bar, a window being destroyed and any child
// window are all excluded.
bool IsProgramTopLevel(HWin window) {
  const WindowRecord* r = FindLocal(window);
  return r != nullptr && !r->taskBar && !r->destroying && (r->style & kStyleChild) == 0;
}

// Tells every top-level window of the program that the panel came or went.
void Notify() {
  // SendMessage is synchronous, so every window has handled the notice before ShowInputPanel
  // returns.
  for (HWin w : GetTopLevelWindows()) {
    if (IsProgramTopLevel(w)) SendMessage(w, kMsgSettingChange, kSettingInputPanelInfo, 0);
  }
}

// A live panel window is reused. Otherwise it is made at the current panel rectangle as a topmost
// popup; the result is null when the platform is not running or the class cannot be registered.
HWin EnsurePanelWindow() {
  Panel& p = P();
  if (IsWindow(p.state.window)) return p.state.window;
  p.state.window = nullptr;
  if (!PlatformRunning() || !RegisterShellClass(kPanelClass, PanelProc)) return nullptr;
  const Rect r = InputPanelRect();
  p.state.window = CreateWindow(kExStyleTopmost, kPanelClass, u"", kStylePopup, r.left, r.top, r.Width(),
                                r.Height(), nullptr, 0, nullptr, nullptr);
  return p.state.window;
}

}  // namespace

namespace core {

// Hiding never creates the button. Showing creates it once at the bottom right, and kShowNA shows
// it without activating it.
void ShowInputButton(bool show) {
  Panel& p = P();
  if (!show) {
    if (IsWindow(p.button)) ShowWindow(p.button, kShowHide);
    return;
  }
  if (!IsWindow(p.button)) {
    p.button = nullptr;
    if (!PlatformRunning() || !RegisterShellClass(kButtonClass, ButtonProc)) return;
    p.button = CreateWindow(kExStyleTopmost, kButtonClass, u"", kStylePopup, ScreenWidth() - kInputButtonSize,
                            ScreenHeight() - kInputButtonSize, kInputButtonSize, kInputButtonSize, nullptr, 0,
                            nullptr, nullptr);
  }
  if (p.button != nullptr) ShowWindow(p.button, kShowNA);
}

// Every field returns to its default, the handles and the `shortened` map included.
void ResetInputPanel() { P() = Panel{}; }

}  // namespace core

bool SetInputPanelPreference(HWin window, int preference) {
  // A rejected call changes nothing, not even the recorded preference.
  if ((window != nullptr && !IsWindow(window)) || preference < kInputPanelUp || preference > kInputPanelInputDialog) {
    return false;
  }
  Panel& p = P();
  p.state.preferenceWindow = window;
  p.state.preference = preference;
  if (preference == kInputPanelUp) return ShowInputPanel(true);
  if (preference == kInputPanelDown || preference == kInputPanelForceDown) return ShowInputPanel(false);
  // Unchanged and InputDialog are recorded only.
  return true;
}

bool ShowInputPanel(bool show) {
  Panel& p = P();
  if (show) {
    const HWin panel = EnsurePanelWindow();
    if (panel == nullptr) return false;
    // Raising a panel that is already up and visible does nothing: there is no move and no notice.
    if (p.state.shown && IsWindowVisible(panel)) return true;
    const Rect r = InputPanelRect();
    // The rectangle is taken again on every raise, so the panel follows the current screen size.
    MoveWindow(panel, r.left, r.top, r.Width(), r.Height(), true);
    ShowWindow(panel, kShowNA);
    BringWindowToTop(panel);
    p.state.shown = true;
  } else {
    // Lowering a panel that is already down sends no notice.
    if (!p.state.shown) return true;
    if (IsWindow(p.state.window)) ShowWindow(p.state.window, kShowHide);
    // Clearing `pressed` means a key held at the moment the panel is lowered is not typed.
    p.pressed = -1;
    p.state.shown = false;
  }
  if (IsWindow(p.button)) InvalidateRect(p.button, nullptr, false);
  Notify();
  return true;
}

InputPanelState GetInputPanelState() {
  InputPanelState s = P().state;
  if (!IsWindow(s.window)) s.window = nullptr;
  return s;
}

Rect InputPanelRect() {
  // The panel's bottom sits on the button row, and the max keeps it on screen. With a screen
  // height of 320 the panel spans 214 to 294; with 90 it spans 0 to 80.
  const int bottom = std::max(kInputPanelHeight, ScreenHeight() - kInputButtonSize);
  return Rect{0, bottom - kInputPanelHeight, ScreenWidth(), bottom};
}

bool HandleSettingChange(HWin window, WParam wParam, LParam lParam) {
  (void)lParam;
  Panel& p = P();
  // Every call is counted, including other notices and rejected windows.
  p.state.settingChanges++;
  if (wParam != kSettingInputPanelInfo) return true;
  if (!IsProgramTopLevel(window)) return false;
  // Entries for windows destroyed since are dropped, so their handles cannot match new windows.
  for (auto it = p.shortened.begin(); it != p.shortened.end();) {
    it = IsWindow(it->first) ? std::next(it) : p.shortened.erase(it);
  }
  Rect r;
  GetWindowRect(window, &r);
  const auto known = p.shortened.find(window);
  if (p.state.shown) {
    const int top = InputPanelRect().top;
    // A window is shortened only when the panel's top falls strictly inside it. For example, a
    // window spanning 0 to 320 with the panel at 214 becomes 214 high. A second notice keeps the
    // first remembered bottom.
    if (r.top < top && r.bottom > top) {
      if (known == p.shortened.end()) p.shortened[window] = r.bottom;
      MoveWindow(window, r.left, r.top, r.Width(), top - r.top, true);
    }
  } else if (known != p.shortened.end()) {
    const int bottom = known->second;
    p.shortened.erase(known);
    // The entry goes either way, but the height is restored only when the window is still shorter
    // than before. The new height is measured from the window's current top to the remembered
    // bottom.
    if (bottom > r.bottom) MoveWindow(window, r.left, r.top, r.Width(), bottom - r.top, true);
  }
  return true;
}

// The screen width is used because the panel spans the whole screen, so the rectangles match the
// panel's client area.
std::vector<InputPanelKey> InputPanelKeys() { return Keys(ScreenWidth()); }

}  // namespace pf
