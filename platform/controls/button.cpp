// The button control: push, default push, owner-drawn, check box, radio.
#include "platform/controls/button.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "platform/constants.h"
#include "platform/controls/controls_draw.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/window.h"

namespace pf {
namespace {

// Per-window button state, allocated in kMsgCreate, kept as the window's user data and freed in
// kMsgDestroy; `pushed` alone decides the pressed look, while `tracking` and `spaceDown` record
// which input started the press.
struct ButtonState {
  HFont font = nullptr;  // not owned
  unsigned check = kButtonUnchecked;
  bool pushed = false;      // shown pressed
  bool tracking = false;    // the stylus went down on it
  // Set by a Space key-down and cleared by its key-up or by losing the focus, so a Space key-up
  // clicks only after a key-down that reached this button while it had the focus.
  bool spaceDown = false;
};

// Null before kMsgCreate has stored the state and after kMsgDestroy has cleared it, which is why
// every caller checks the result.
ButtonState* StateOf(HWin window) { return reinterpret_cast<ButtonState*>(GetWindowUserData(window)); }

std::uint32_t Kind(HWin window) { return GetWindowStyle(window) & kButtonKindMask; }

bool IsRadio(std::uint32_t kind) { return kind == kButtonRadio || kind == kButtonAutoRadio; }
bool IsCheckBox(std::uint32_t kind) { return kind == kButtonCheckBox || kind == kButtonAutoCheckBox; }

// The stylus position comes packed as x in the low word and y in the high word; casting each
// through int16_t keeps negative values, so 0xFFFF becomes -1 when the captured stylus is left of
// or above the button.
Point Unpack(LParam l) {
  return Point{static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF)};
}

// Repaints only when the pushed flag actually changes, so repeated stylus moves inside or outside
// the button cost nothing.
void SetPushed(HWin window, bool pushed) {
  ButtonState* state = StateOf(window);
  if (state == nullptr || state->pushed == pushed) return;
  state->pushed = pushed;
  InvalidateRect(window, nullptr, false);
}

// Like SetPushed, this invalidates only on a real change, so setting the same check state twice
// does not repaint.
void SetCheck(HWin window, unsigned check) {
  ButtonState* state = StateOf(window);
  if (state == nullptr || state->check == check) return;
  state->check = check;
  InvalidateRect(window, nullptr, false);
}

// The siblings of the group `window` belongs to, in order: from the nearest
// sibling with kStyleGroup at or before it to the last before the next one.
std::vector<HWin> GroupOf(HWin window) {
  // A window with no parent, or one without kStyleChild, forms a group of its own.
  const HWin parent = GetParent(window);
  if (parent == nullptr || (GetWindowStyle(window) & kStyleChild) == 0) return {window};
  const std::vector<HWin> siblings = GetChildren(parent);
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  if (at == siblings.end()) return {window};
  // Walks back to the nearest sibling with kStyleGroup, the window itself included, or stops at
  // the first sibling when there is none. `last` is exclusive and stops at the next kStyleGroup
  // sibling; with siblings A(group) B C D(group), the group of C is A, B, C.
  auto first = at;
  while (first != siblings.begin() && (GetWindowStyle(*first) & kStyleGroup) == 0) --first;
  auto last = at + 1;
  while (last != siblings.end() && (GetWindowStyle(*last) & kStyleGroup) == 0) ++last;
  return std::vector<HWin>(first, last);
}

// Only the auto kinds change their own check state; plain check boxes, plain radio buttons, push
// and owner-drawn buttons just notify the parent, and a disabled button does neither.
void Click(HWin window) {
  if (!IsWindowEnabled(window)) return;
  const std::uint32_t kind = Kind(window);
  if (kind == kButtonAutoCheckBox) {
    const ButtonState* state = StateOf(window);
    // A missing state counts as unchecked, so the toggle then asks for checked.
    SetCheck(window, state != nullptr && state->check == kButtonChecked ? kButtonUnchecked : kButtonChecked);
  } else if (kind == kButtonAutoRadio) {
    // Only auto radio buttons of this window procedure in the group are cleared, and each is
    // cleared through kMsgButtonSetCheck so it updates and repaints its own state.
    for (HWin other : GroupOf(window)) {
      if (other != window && GetWindowProcedure(other) == GetWindowProcedure(window) &&
          (GetWindowStyle(other) & kButtonKindMask) == kButtonAutoRadio) {
        SendMessage(other, kMsgButtonSetCheck, kButtonUnchecked, 0);
      }
    }
    SetCheck(window, kButtonChecked);
  }
  if (const HWin parent = GetParent(window)) {
    // The low word carries the control id and the high word the notification; kButtonClicked is 0,
    // so the high word ends up zero.
    SendMessage(parent, kMsgCommand, static_cast<WParam>((GetWindowId(window) & 0xFFFF) | (kButtonClicked << 16)),
                reinterpret_cast<LParam>(window));
  }
}

// The label without its mnemonic marks, and where the mnemonic is.
std::u16string Label(std::u16string_view text, int* mnemonic) {
  // A doubled '&' gives one literal '&', and a '&' as the last character is dropped. The mnemonic
  // is the label index after the first single '&': "&&Save &As" gives "&Save As" with mnemonic 6.
  std::u16string label;
  *mnemonic = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 >= text.size()) break;
      ++i;
      if (text[i] != u'&' && *mnemonic < 0) *mnemonic = static_cast<int>(label.size());
    }
    label.push_back(text[i]);
  }
  return label;
}

// A disc (or ring of width 1 when not `solid`) of diameter d at (x, y).
void Circle(HDc dc, int x, int y, int d, ColorRef color, bool solid) {
  // Draws one scanline per row: dy is the distance of the row's centre from the circle's centre,
  // and half is the half-chord there. For d = 12, row 0 has dy = -5.5 and half ≈ 2.40, so it fills
  // columns 4 to 7.
  const double r = d / 2.0;
  for (int row = 0; row < d; ++row) {
    const double dy = row + 0.5 - r;
    const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    const int from = static_cast<int>(std::lround(r - half));
    const int to = static_cast<int>(std::lround(r + half));
    if (to <= from) continue;
    if (solid) {
      controls::Fill(dc, Rect{x + from, y + row, x + to, y + row + 1}, color);
    } else {
      controls::Fill(dc, Rect{x + from, y + row, x + to, y + row + 1}, color);
      // The ring fills the full span, then whitens the span of a circle one pixel smaller, leaving
      // a one-pixel rim. Rows beyond that inner circle, at the top and bottom, stay solid; the
      // white matches the background Paint lays down first.
      const double inner = r - 1.0;
      const double innerHalf = inner * inner - dy * dy > 0 ? std::sqrt(inner * inner - dy * dy) : -1.0;
      if (innerHalf > 0) {
        const int a = static_cast<int>(std::lround(r - innerHalf));
        const int b = static_cast<int>(std::lround(r + innerHalf));
        if (b > a) controls::Fill(dc, Rect{x + a, y + row, x + b, y + row + 1}, Rgb(0xFF, 0xFF, 0xFF));
      }
    }
  }
}

// kDtNoPrefix is passed because Label has already removed the '&' marks. The selected font, the
// background mode and the text colour are all put back before returning.
void DrawText(HDc dc, HWin window, const ButtonState& state, const Rect& r, unsigned align, bool enabled) {
  int mnemonic = -1;
  const std::u16string label = Label(GetWindowText(window), &mnemonic);
  const HObj oldFont =
      SelectObject(dc, state.font != nullptr ? state.font : GetStockObject(StockObject::SystemFont));
  const BkMode oldMode = SetBkMode(dc, BkMode::Transparent);
  const ColorRef oldColor = SetTextColor(dc, enabled ? Rgb(0, 0, 0) : controls::kGrayTextColor);
  DrawTextLine(dc, label, r, align | kDtVCenter | kDtSingleLine | kDtNoPrefix);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// Paint fills the whole client white itself, because kMsgEraseBackground erases nothing.
void Paint(HWin window, HDc dc) {
  const ButtonState* state = StateOf(window);
  if (state == nullptr) return;
  Rect client;
  GetClientRect(window, &client);
  const std::uint32_t style = GetWindowStyle(window);
  const std::uint32_t kind = style & kButtonKindMask;
  const bool enabled = IsWindowEnabled(window);
  const bool focused = GetFocus() == window;
  controls::Fill(dc, client, Rgb(0xFF, 0xFF, 0xFF));
  if (kind == kButtonOwnerDraw) {
    DrawItemInfo item;
    item.controlType = kOwnerDrawButton;
    item.controlId = static_cast<unsigned>(GetWindowId(window));
    item.itemAction = kOwnerDrawEntire;
    item.itemState = (state->pushed ? kOwnerDrawSelected : 0u) | (enabled ? 0u : kOwnerDrawDisabled) |
                     (focused ? kOwnerDrawFocus : 0u);
    item.item = window;
    item.dc = dc;
    item.rect = client;
    // The parent draws with the button's own font selected, as it would
    // draw any other button's text.
    const HObj oldFont =
        SelectObject(dc, state->font != nullptr ? state->font : GetStockObject(StockObject::SystemFont));
    if (const HWin parent = GetParent(window)) {
      // `item` lives on this stack frame, so the parent may use it only while handling this
      // kMsgDrawItem.
      SendMessage(parent, kMsgDrawItem, static_cast<WParam>(item.controlId), reinterpret_cast<LParam>(&item));
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    return;
  }
  if (IsRadio(kind) || IsCheckBox(kind)) {
    // The box side is the client height minus 2, held between 6 and 12: a height of 20 gives 12,
    // and a height of 7 gives 6.
    const int box = std::min(12, std::max(client.Height() - 2, 6));
    const bool boxRight = (style & kButtonLeftText) != 0;
    const int bx = boxRight ? client.right - box : 0;
    const int by = (client.Height() - box) / 2;
    if (IsRadio(kind)) {
      Circle(dc, bx, by, box, enabled ? Rgb(0, 0, 0) : controls::kGrayTextColor, false);
      // While pressed but not yet checked, the radio button shows a shadow-coloured dot as a
      // preview, and a black dot once it is checked.
      if (state->check == kButtonChecked || state->pushed) {
        const int dot = std::max(box / 2, 2);
        Circle(dc, bx + (box - dot) / 2, by + (box - dot) / 2, dot,
               state->pushed && state->check != kButtonChecked ? controls::kShadowColor : Rgb(0, 0, 0), true);
      }
    } else {
      const Rect b{bx, by, bx + box, by + box};
      controls::Frame(dc, b, enabled ? Rgb(0, 0, 0) : controls::kGrayTextColor);
      if (state->check == kButtonChecked) controls::CheckMark(dc, Rect{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, Rgb(0, 0, 0));
    }
    // The text area begins 3 pixels past the box, or ends 3 pixels before it for kButtonLeftText,
    // and spans the full client height.
    const Rect text = boxRight ? Rect{0, 0, bx - 3, client.bottom} : Rect{bx + box + 3, 0, client.right, client.bottom};
    DrawText(dc, window, *state, text, boxRight ? kDtRight : kDtLeft, enabled);
    if (focused) controls::Frame(dc, Rect{text.left, 0, text.right, client.bottom}, controls::kShadowColor);
    return;
  }
  // Push buttons: a face with a black frame, two pixels for the default one
  // and the focused one; pressed, the face darkens and the label moves.
  controls::Fill(dc, client, state->pushed ? controls::kShadowColor : controls::kFaceColor);
  // The default push button, and any push button with the focus, gets a second inner frame one
  // pixel in, so its border is two pixels wide.
  const bool thick = kind == kButtonDefPush || focused;
  controls::Frame(dc, client, Rgb(0, 0, 0));
  if (thick) controls::Frame(dc, Rect{1, 1, client.right - 1, client.bottom - 1}, Rgb(0, 0, 0));
  Rect text = client;
  if (state->pushed) {
    text.left += 1;
    text.top += 1;
  }
  DrawText(dc, window, *state, text, kDtCenter, enabled);
}

LResult ButtonProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgCreate: {
      auto* state = new (std::nothrow) ButtonState;
      // Creation fails with no state stored; every other handler tolerates the missing state.
      if (state == nullptr) return -1;
      SetWindowUserData(window, reinterpret_cast<LParam>(state));
      return 0;
    }
    case kMsgDestroy:
      delete StateOf(window);
      SetWindowUserData(window, 0);
      return 0;
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        Paint(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgEraseBackground:
      // Returns 1 without erasing, because Paint covers the whole client itself.
      return 1;
    case kMsgSetFont:
      // The font is only referenced, never deleted; a nonzero lParam asks for a repaint.
      if (ButtonState* state = StateOf(window)) state->font = reinterpret_cast<HFont>(wParam);
      if (lParam != 0) InvalidateRect(window, nullptr, false);
      return 0;
    case kMsgGetFont: {
      const ButtonState* state = StateOf(window);
      return state != nullptr ? reinterpret_cast<LResult>(state->font) : 0;
    }
    case kMsgSetText: {
      // The default procedure stores the new text first, so the repaint that follows draws the new
      // label.
      const LResult result = DefaultWindowProc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, false);
      return result;
    }
    case kMsgEnable:
    case kMsgSetFocus:
    case kMsgKillFocus:
      // Losing the focus cancels any Space press in progress, so a later key-up cannot click this
      // button.
      if (message == kMsgKillFocus) {
        if (ButtonState* state = StateOf(window)) state->spaceDown = false;
        SetPushed(window, false);
      }
      InvalidateRect(window, nullptr, false);
      return 0;
    case kMsgLButtonDown: {
      ButtonState* state = StateOf(window);
      if (state == nullptr) return 0;
      // Tab-stop buttons and every radio button take the focus on a tap. SetFocus can run other
      // windows' code, so the window and its state are checked again before tracking starts.
      if ((GetWindowStyle(window) & kStyleTabStop) != 0 || IsRadio(Kind(window))) SetFocus(window);
      if (!IsWindow(window) || StateOf(window) != state) return 0;
      state->tracking = true;
      // The capture keeps stylus moves and the release coming here even outside the button, so the
      // pressed look can follow the stylus.
      SetCapture(window);
      SetPushed(window, true);
      return 0;
    }
    case kMsgMouseMove: {
      const ButtonState* state = StateOf(window);
      if (state == nullptr || !state->tracking) return 0;
      Rect client;
      GetClientRect(window, &client);
      SetPushed(window, client.Contains(Unpack(lParam)));
      return 0;
    }
    case kMsgLButtonUp: {
      ButtonState* state = StateOf(window);
      if (state == nullptr || !state->tracking) return 0;
      state->tracking = false;
      Rect client;
      GetClientRect(window, &client);
      // The capture is released before Click, so the parent's kMsgCommand handler runs with no
      // capture held; a release outside the button only unpresses it.
      const bool inside = client.Contains(Unpack(lParam));
      SetPushed(window, false);
      if (GetCapture() == window) ReleaseCapture();
      if (inside) Click(window);
      return 0;
    }
    case kMsgCaptureChanged: {
      // Capture taken by another window (lParam non-null) ends the tracking. A plain release
      // (lParam null) is left alone, because the kMsgLButtonUp handler has already cleared
      // `tracking` before it releases the capture.
      if (ButtonState* state = StateOf(window); state != nullptr && state->tracking && GetCapture() != window &&
                                               reinterpret_cast<HWin>(lParam) != nullptr) {
        state->tracking = false;
        SetPushed(window, false);
      }
      return 0;
    }
    case kMsgKeyDown:
      // A repeated key-down only sets the same flags again, so holding Space does not click more
      // than once.
      if (wParam == kVkSpace) {
        if (ButtonState* state = StateOf(window)) state->spaceDown = true;
        SetPushed(window, true);
      }
      return 0;
    case kMsgKeyUp:
      if (wParam == kVkSpace) {
        ButtonState* state = StateOf(window);
        if (state == nullptr || !state->spaceDown) return 0;
        state->spaceDown = false;
        SetPushed(window, false);
        Click(window);
      }
      return 0;
    case kMsgButtonGetCheck: {
      const ButtonState* state = StateOf(window);
      return state != nullptr ? static_cast<LResult>(state->check) : 0;
    }
    case kMsgButtonSetCheck:
      // Only check box and radio kinds accept a check state, and any wParam other than
      // kButtonChecked clears it.
      if (IsRadio(Kind(window)) || IsCheckBox(Kind(window))) {
        SetCheck(window, wParam == kButtonChecked ? kButtonChecked : kButtonUnchecked);
      }
      return 0;
    case kMsgButtonGetState: {
      const ButtonState* state = StateOf(window);
      if (state == nullptr) return 0;
      // The check value is 0 or 1, so the kButtonPushed and kButtonFocused bits (4 and 8) never
      // overlap it.
      return static_cast<LResult>(state->check | (state->pushed ? kButtonPushed : 0u) |
                                  (GetFocus() == window ? kButtonFocused : 0u));
    }
    case kMsgButtonSetState:
      SetPushed(window, wParam != 0);
      return 0;
    case kMsgButtonSetStyle:
      // Only the low 16 bits of the style are replaced; the high word, where the window styles
      // live, is kept.
      SetWindowStyle(window, (GetWindowStyle(window) & ~0xFFFFu) | static_cast<std::uint32_t>(wParam & 0xFFFF));
      if (lParam != 0) InvalidateRect(window, nullptr, false);
      return 0;
    case kMsgButtonClick:
      Click(window);
      return 0;
    case kMsgGetDialogCode: {
      const std::uint32_t kind = Kind(window);
      if (IsRadio(kind)) return kDlgCodeButton | kDlgCodeRadioButton;
      if (kind == kButtonDefPush) return kDlgCodeButton | kDlgCodeDefPushButton;
      if (kind == kButtonPush || kind == kButtonOwnerDraw) return kDlgCodeButton | kDlgCodeUndefPushButton;
      return kDlgCodeButton;
    }
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterButtonControlClass() { return EnsureWindowClass(kClassButton, ButtonProc); }

}  // namespace pf
