// The bar window shared by the command bar and the shell menu bar: its
// buttons, pictures, tooltips, painting and stylus handling.
#include "platform/controls/commandbar.h"

#include <algorithm>
#include <memory>

#include "platform/controls/bar_internal.h"
#include "platform/constants.h"
#include "platform/controls/controls_draw.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/controls/menu.h"
#include "platform/controls/menubar.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"

namespace pf {
namespace {

constexpr std::u16string_view kBarClass = u"CorvellaCommandBar";
constexpr std::u16string_view kToolTipClass = u"CorvellaToolTip";
constexpr int kBarMargin = 2;      // left of the first button, right of the last
constexpr int kButtonInset = 2;    // above and below the buttons
constexpr int kToolTipPadding = 4;
constexpr int kToolTipGap = 2;     // between the bar and its tooltip
// The largest image width or height that CommandBarAddBitmap accepts.
constexpr int kMaxImageSide = 256;

// One button. Its kind decides its layout width, its look and what a tap does. `rect` is
// recomputed by LayOut before every hit test, paint and listing.
struct Item {
  BarButtonKind kind = BarButtonKind::Image;
  int command = 0;
  int image = kBarImageNone;
  std::uint8_t state = kBarStateEnabled;
  std::uint8_t style = kBarStyleButton;
  std::u16string label;
  HMenu popup = nullptr;  // Menu and drop-down Text buttons (owned through `menu`)
  Rect rect;              // set by LayOut
};

// A loaded bitmap holding `count` images side by side, each width by height pixels. Images are
// numbered across strips in the order they were added: after strips of 5 and 3 images, image 6 is
// the second picture of the second strip.
struct Strip {
  HBitmap bitmap = nullptr;  // owned
  int first = 0;
  int count = 0;
  int width = 0;
  int height = 0;
};

// Per-window bar state, passed as the creation parameter, stored as user data in kMsgCreate and
// freed by Release in kMsgDestroy. `shell` marks the shell menu bar: its rule is on top and its
// menus drop upward.
struct Bar {
  bool shell = false;
  HWin notify = nullptr;  // where commands go
  HMenu menu = nullptr;   // owned
  std::vector<Item> items;   // menu, text, image and separator buttons in order
  std::vector<Item> extras;  // close, help, ok, input panel: laid out from the right
  std::vector<Strip> strips;
  // The index the next added strip's first image gets.
  int imageCount = 0;
  // Indexed by the position among non-separator items; extras have no tooltips.
  std::vector<std::u16string> tips;
  // Set by the first CommandBarAddAdornments, so later calls are refused.
  bool adorned = false;
  // Stylus.
  int pressed = -1;  // index into AllButtons order (items, then extras), -1 none
  // Whether the stylus is still over the pressed button; it decides both the sunken look and
  // whether the release acts.
  bool pressedInside = false;
  // The button whose hover tooltip is up while nothing is pressed, or -1 for none.
  int hover = -1;
  // Created on first use by ShowToolTip, reused after that, and destroyed by Release.
  HWin toolTip = nullptr;
};

Bar* BarOf(HWin window) {
  // The class check makes every public function return its failure value when handed a window that
  // is not a bar.
  if (!IsWindow(window) || GetClassName(window) != kBarClass) return nullptr;
  return reinterpret_cast<Bar*>(GetWindowUserData(window));
}

HWin& ShownToolTip() {
  // One slot shared by all bars, naming the tooltip currently shown; it is cleared when that
  // tooltip hides or is destroyed, and GetShownToolTip reads it.
  static HWin shown = nullptr;
  return shown;
}

// The button at index i of items followed by extras.
Item* ButtonAt(Bar& bar, int i) {
  // Example: with 3 items and 2 extras, index 4 is extras[1] and index 5 gives null. The unsigned
  // subtraction runs only once n is at least items.size().
  if (i < 0) return nullptr;
  const auto n = static_cast<std::size_t>(i);
  if (n < bar.items.size()) return &bar.items[n];
  if (n - bar.items.size() < bar.extras.size()) return &bar.extras[n - bar.items.size()];
  return nullptr;
}
int ButtonCount(const Bar& bar) { return static_cast<int>(bar.items.size() + bar.extras.size()); }

bool Hidden(const Item& item) { return (item.state & kBarStateHidden) != 0; }
bool Enabled(const Item& item) { return (item.state & kBarStateEnabled) != 0; }

// Items run left to right from kBarMargin; a hidden item gets zero width at the current x and so
// takes no room. Extras run right to left from client.right - kBarMargin with a one-pixel gap: on
// a 240-wide bar, a close button of width W spans 238-W to 238. `bottom` is kept at least `top`,
// so rectangles never invert.
void LayOut(HWin window, Bar& bar) {
  Rect client;
  GetClientRect(window, &client);
  const int top = kButtonInset;
  const int bottom = std::max(top, client.bottom - kButtonInset);
  int x = kBarMargin;
  for (Item& item : bar.items) {
    int width = 0;
    if (!Hidden(item)) {
      switch (item.kind) {
        case BarButtonKind::Menu:
        case BarButtonKind::Text:
          width = controls::LabelExtent(item.label).cx + 2 * kBarTextButtonPadding;
          break;
        case BarButtonKind::Separator:
          width = kBarSeparatorWidth;
          break;
        default:
          width = kBarImageButtonWidth;
          break;
      }
    }
    item.rect = Rect{x, top, x + width, bottom};
    x += width;
  }
  int right = client.right - kBarMargin;
  for (Item& item : bar.extras) {
    const int width = item.kind == BarButtonKind::InputPanel ? kMenuBarInputButtonWidth : kBarCloseButtonWidth;
    item.rect = Rect{right - width, top, right, bottom};
    right -= width + 1;
  }
}

// Lays out first so the rectangles match the current size. Separators and hidden buttons are never
// hit, and items are tested before extras.
int HitButton(HWin window, Bar& bar, Point p) {
  LayOut(window, bar);
  for (int i = 0; i < ButtonCount(bar); ++i) {
    const Item* item = ButtonAt(bar, i);
    if (!Hidden(*item) && item->kind != BarButtonKind::Separator && item->rect.Contains(p)) return i;
  }
  return -1;
}

// The tooltip text of button i (empty when none): the n-th non-separator
// button among the items gets the n-th text.
std::u16string ToolTipOf(const Bar& bar, int i) {
  // Example: for items Image, Separator, Image, index 2 gets tips[1]. Extras, separators and items
  // past the end of `tips` get no text.
  if (i < 0 || static_cast<std::size_t>(i) >= bar.items.size()) return {};
  std::size_t n = 0;
  for (int k = 0; k < i; ++k) {
    if (bar.items[static_cast<std::size_t>(k)].kind != BarButtonKind::Separator) ++n;
  }
  if (bar.items[static_cast<std::size_t>(i)].kind == BarButtonKind::Separator) return {};
  return n < bar.tips.size() ? bar.tips[n] : std::u16string{};
}

// ---------------------------------------------------------------------------
// Tooltip window

LResult ToolTipProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgNcHitTest:
      // Being transparent to hit tests lets stylus input pass through the tooltip to whatever lies
      // beneath it.
      return kHitTransparent;
    case kMsgEraseBackground:
      return 1;
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        Rect client;
        GetClientRect(window, &client);
        controls::Fill(dc, client, controls::kToolTipColor);
        controls::Frame(dc, client, controls::kDarkColor);
        controls::Label(dc, GetWindowText(window), client, kDtCenter | kDtVCenter, controls::kDarkColor);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgDestroy:
      if (ShownToolTip() == window) ShownToolTip() = nullptr;
      return 0;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

void HideToolTip(Bar& bar) {
  // Hides the window but keeps it for reuse, and clears the shared slot only when it names this
  // bar's tooltip.
  if (bar.toolTip != nullptr && IsWindow(bar.toolTip) && IsWindowVisible(bar.toolTip)) {
    ShowWindow(bar.toolTip, kShowHide);
  }
  if (ShownToolTip() == bar.toolTip) ShownToolTip() = nullptr;
}

void ShowToolTip(HWin window, Bar& bar, int button) {
  const std::u16string text = ToolTipOf(bar, button);
  const Item* item = ButtonAt(bar, button);
  // A button with no text hides the tooltip instead, which covers separators, extras and items
  // past the end of `tips`.
  if (text.empty() || item == nullptr) {
    HideToolTip(bar);
    return;
  }
  if (bar.toolTip == nullptr || !IsWindow(bar.toolTip)) {
    if (!EnsureWindowClass(kToolTipClass, ToolTipProc)) return;
    // A topmost pop-up owned by the bar's top-level window, created at 1x1 and sized below each
    // time it is shown.
    bar.toolTip = CreateWindow(kExStyleTopmost, kToolTipClass, u"", kStylePopup, 0, 0, 1, 1,
                               GetTopLevelWindow(window), 0, nullptr, nullptr);
    if (bar.toolTip == nullptr) return;
  }
  const Size extent = controls::LabelExtent(text);
  // The width is the text extent plus padding on both sides, capped at the screen width.
  const int width = std::min(extent.cx + 2 * kToolTipPadding, ScreenWidth());
  const int height = extent.cy + kToolTipPadding;
  Rect barRect;
  GetWindowRect(window, &barRect);
  Point origin{item->rect.left, 0};
  ClientToScreen(window, &origin);
  // The tip's left edge lines up with the button's left edge, clamped so the whole tip stays on
  // screen.
  int x = std::clamp(origin.x, 0, std::max(0, ScreenWidth() - width));
  // Below a bar in the upper half of the screen, above one in the lower half.
  int y = barRect.bottom + kToolTipGap;
  // Example: a bar at the bottom of a 320-high screen has its centre below 160, so its tip goes
  // above it.
  if (barRect.top + barRect.Height() / 2 > ScreenHeight() / 2) y = barRect.top - kToolTipGap - height;
  y = std::clamp(y, 0, std::max(0, ScreenHeight() - height));
  SetWindowText(bar.toolTip, text);
  MoveWindow(bar.toolTip, x, y, width, height, true);
  // Shown without taking the activation, then raised above other windows.
  ShowWindow(bar.toolTip, kShowNA);
  BringWindowToTop(bar.toolTip);
  ShownToolTip() = bar.toolTip;
}

// ---------------------------------------------------------------------------
// Painting

void DrawImage(HDc dc, const Bar& bar, int image, const Rect& r, int shift) {
  // Finds the strip holding the image, centres it in `r`, and offsets it by `shift` when the
  // button is down. The source x is the image's position inside its strip times the image width;
  // an image in no strip draws nothing.
  for (const Strip& s : bar.strips) {
    if (image < s.first || image >= s.first + s.count) continue;
    const HDc memory = CreateCompatibleDc(dc);
    if (memory == nullptr) return;
    const HObj old = SelectObject(memory, s.bitmap);
    if (old != nullptr) {
      const int x = r.left + (r.Width() - s.width) / 2 + shift;
      const int y = r.top + (r.Height() - s.height) / 2 + shift;
      BitBlt(dc, x, y, s.width, s.height, memory, (image - s.first) * s.width, 0, RasterOp::SrcCopy);
      SelectObject(memory, old);
    }
    DeleteDc(memory);
    return;
  }
}

void DrawCross(HDc dc, const Rect& r, int shift) {
  // The cross is two diagonals two pixels thick, 10 pixels smaller than the shorter side: a 20x20
  // button gets a 10-pixel cross. Under 3 pixels, nothing is drawn.
  const int size = std::min(r.Width(), r.Height()) - 10;
  if (size < 3) return;
  const int left = r.left + (r.Width() - size) / 2 + shift;
  const int top = r.top + (r.Height() - size) / 2 + shift;
  for (int i = 0; i < size; ++i) {
    controls::Fill(dc, Rect{left + i, top + i, left + i + 2, top + i + 1}, controls::kDarkColor);
    controls::Fill(dc, Rect{left + size - 2 - i, top + i, left + size - i, top + i + 1}, controls::kDarkColor);
  }
}

void DrawKeyboard(HDc dc, const Rect& r, int shift) {
  // A fixed 16x10 keyboard: a frame, two rows of four 2x2 keys, and an 8-pixel bar below them.
  const int left = r.left + (r.Width() - 16) / 2 + shift;
  const int top = r.top + (r.Height() - 10) / 2 + shift;
  controls::Fill(dc, Rect{left, top, left + 16, top + 10}, controls::kLightColor);
  controls::Frame(dc, Rect{left, top, left + 16, top + 10}, controls::kDarkColor);
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 4; ++k) {
      controls::Fill(dc, Rect{left + 2 + 3 * k, top + 2 + 3 * row, left + 4 + 3 * k, top + 4 + 3 * row},
                     controls::kDarkColor);
    }
  }
  controls::Fill(dc, Rect{left + 4, top + 7, left + 12, top + 8}, controls::kDarkColor);
}

void PaintBar(HWin window, Bar& bar, HDc dc) {
  // A button looks down when it is pressed with the stylus inside, or when its state has Checked
  // or Pressed; a down button's contents move one pixel right and down.
  LayOut(window, bar);
  Rect client;
  GetClientRect(window, &client);
  controls::Fill(dc, client, controls::kFaceColor);
  // The line toward the window: below a command bar, above a shell bar.
  const Rect rule = bar.shell ? Rect{client.left, client.top, client.right, client.top + 1}
                              : Rect{client.left, client.bottom - 1, client.right, client.bottom};
  // The one-pixel rule sits on the edge facing the program's window.
  controls::Fill(dc, rule, controls::kShadowColor);
  for (int i = 0; i < ButtonCount(bar); ++i) {
    const Item& item = *ButtonAt(bar, i);
    if (Hidden(item) || item.rect.Empty()) continue;
    const bool down = (i == bar.pressed && bar.pressedInside) || (item.state & kBarStateChecked) != 0 ||
                      (item.state & kBarStatePressed) != 0;
    const int shift = down ? 1 : 0;
    const ColorRef text = Enabled(item) ? controls::kDarkColor : controls::kGrayTextColor;
    switch (item.kind) {
      case BarButtonKind::Separator: {
        // An etched line: a shadow column and then a light column, centred in the separator's
        // rectangle.
        const int x = item.rect.left + item.rect.Width() / 2 - 1;
        controls::Fill(dc, Rect{x, item.rect.top + 1, x + 1, item.rect.bottom - 1}, controls::kShadowColor);
        controls::Fill(dc, Rect{x + 1, item.rect.top + 1, x + 2, item.rect.bottom - 1}, controls::kLightColor);
        continue;
      }
      case BarButtonKind::Menu:
      case BarButtonKind::Text: {
        // Menu, text and image buttons get an edge only while down, whereas the extras always get
        // an edge drawn according to `down`.
        if (down) controls::Edge(dc, item.rect, true);
        Rect label = item.rect;
        label.left += shift;
        label.top += shift;
        controls::Label(dc, item.label, label, kDtCenter | kDtVCenter, text);
        continue;
      }
      case BarButtonKind::Image:
        if (down) controls::Edge(dc, item.rect, true);
        DrawImage(dc, bar, item.image, item.rect, shift);
        continue;
      case BarButtonKind::Close:
      case BarButtonKind::Help:
      case BarButtonKind::Ok:
      case BarButtonKind::InputPanel: {
        controls::Edge(dc, item.rect, down);
        if (item.kind == BarButtonKind::Close) {
          DrawCross(dc, item.rect, shift);
        } else if (item.kind == BarButtonKind::InputPanel) {
          DrawKeyboard(dc, item.rect, shift);
        } else {
          Rect label = item.rect;
          label.left += shift;
          label.top += shift;
          controls::Label(dc, item.kind == BarButtonKind::Help ? u"?" : u"ok", label, kDtCenter | kDtVCenter, text);
        }
        continue;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Input

Point Unpack(LParam l) {
  return Point{static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF)};
}

bool InputAllowed(const Bar& bar) {
  // Taps are ignored while the top-level window of the notify window is disabled or missing.
  const HWin top = GetTopLevelWindow(bar.notify);
  return top != nullptr && IsWindowEnabled(top);
}

// The menu is anchored at the button's left edge, just below a command bar, or bottom-aligned just
// above the shell bar. TrackPopupMenu returns only when the menu closes, so the button is painted
// pressed beforehand, and `popup` and `notify` are copied because the bar can be freed during
// tracking.
void DropMenu(HWin window, int button) {
  Bar* bar = BarOf(window);
  Item* item = bar != nullptr ? ButtonAt(*bar, button) : nullptr;
  if (item == nullptr || item->popup == nullptr) return;
  Point at{item->rect.left, bar->shell ? item->rect.top - kButtonInset : item->rect.bottom + kButtonInset};
  ClientToScreen(window, &at);
  const HMenu popup = item->popup;
  const HWin notify = bar->notify;
  const std::uint32_t flags = kTrackLeftAlign | (bar->shell ? kTrackBottomAlign : kTrackTopAlign);
  bar->pressed = button;
  bar->pressedInside = true;
  InvalidateRect(window, nullptr, false);
  UpdateWindow(window);
  TrackPopupMenu(popup, flags, at.x, at.y, notify);
  // The bar may have gone meanwhile.
  if (Bar* again = BarOf(window)) {
    again->pressed = -1;
    again->pressedInside = false;
    InvalidateRect(window, nullptr, false);
  }
}

// Disabled buttons do nothing. A checkable button flips Checked before its command is posted.
// Commands are posted, not sent, so the notify window handles them after the stylus handler
// returns; menu and separator kinds fall through to nothing.
void Act(HWin window, Bar& bar, int button) {
  Item* item = ButtonAt(bar, button);
  if (item == nullptr || !Enabled(*item)) return;
  const HWin notify = bar.notify;
  switch (item->kind) {
    case BarButtonKind::Image:
    case BarButtonKind::Text:
      if ((item->style & kBarStyleCheck) != 0) item->state ^= kBarStateChecked;
      PostMessage(notify, kMsgCommand, static_cast<WParam>(item->command & 0xFFFF), reinterpret_cast<LParam>(window));
      break;
    case BarButtonKind::Close:
      PostMessage(notify, kMsgClose, 0, 0);
      break;
    case BarButtonKind::Help:
      PostMessage(notify, kMsgHelp, 0, 0);
      break;
    case BarButtonKind::Ok:
      PostMessage(notify, kMsgCommand, static_cast<WParam>(kIdOk), reinterpret_cast<LParam>(window));
      break;
    case BarButtonKind::InputPanel:
      // Toggles the input panel between shown and hidden.
      ShowInputPanel(!GetInputPanelState().shown);
      break;
    default:
      break;
  }
}

void OnDown(HWin window, Bar& bar, Point p) {
  // Any press hides a hover tooltip first. Menu buttons and drop-down text buttons with a pop-up
  // drop their menu at once, on the down stroke; other buttons stay pressed, showing their
  // tooltip, until the stylus is lifted.
  HideToolTip(bar);
  bar.hover = -1;
  if (!InputAllowed(bar)) return;
  const int button = HitButton(window, bar, p);
  Item* item = ButtonAt(bar, button);
  if (item == nullptr || !Enabled(*item)) return;
  if (item->kind == BarButtonKind::Menu ||
      (item->kind == BarButtonKind::Text && (item->style & kBarStyleDropDown) != 0 && item->popup != nullptr)) {
    DropMenu(window, button);
    return;
  }
  bar.pressed = button;
  bar.pressedInside = true;
  InvalidateRect(window, nullptr, false);
  ShowToolTip(window, bar, button);
}

void OnMove(HWin window, Bar& bar, Point p) {
  if (bar.pressed >= 0) {
    const Item* item = ButtonAt(bar, bar.pressed);
    const bool inside = item != nullptr && item->rect.Contains(p);
    // While a button is pressed, the look and the tooltip change only when the stylus crosses its
    // edge.
    if (inside != bar.pressedInside) {
      bar.pressedInside = inside;
      InvalidateRect(window, nullptr, false);
      if (inside) {
        ShowToolTip(window, bar, bar.pressed);
      } else {
        HideToolTip(bar);
      }
    }
    return;
  }
  // Hovering: the tooltip of the button under the pointer.
  const int button = HitButton(window, bar, p);
  // The tooltip changes only when the pointer moves to another button or off all of them.
  if (button == bar.hover) return;
  bar.hover = button;
  if (button >= 0) {
    ShowToolTip(window, bar, button);
  } else {
    HideToolTip(bar);
  }
}

void OnUp(HWin window, Bar& bar, Point p) {
  // The press state is cleared before Act runs. The button acts only if the stylus is inside at
  // the release; leaving and coming back still counts.
  const int button = bar.pressed;
  const bool inside = bar.pressedInside;
  bar.pressed = -1;
  bar.pressedInside = false;
  HideToolTip(bar);
  if (button < 0) return;
  InvalidateRect(window, nullptr, false);
  const Item* item = ButtonAt(bar, button);
  if (inside && item != nullptr && item->rect.Contains(p)) Act(window, bar, button);
}

// Destroys the tooltip, the menu (and so the pop-ups that menu buttons refer to), and every
// strip's bitmap, then the Bar itself.
void Release(Bar* bar) {
  if (bar == nullptr) return;
  if (bar->toolTip != nullptr && IsWindow(bar->toolTip)) DestroyWindow(bar->toolTip);
  // Clears the shared slot also when the tooltip window no longer exists, so its destroy handler
  // could not have cleared it.
  if (ShownToolTip() == bar->toolTip) ShownToolTip() = nullptr;
  if (bar->menu != nullptr) DestroyMenu(bar->menu);
  for (const Strip& s : bar->strips) DeleteObject(s.bitmap);
  delete bar;
}

LResult BarProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgCreate: {
      const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
      // From here the window owns the Bar that was passed as the creation parameter.
      SetWindowUserData(window, reinterpret_cast<LParam>(info->param));
      return 0;
    }
    case kMsgDestroy: {
      // The user data is detached before the release. A shell bar also gives back the screen
      // height it reserved.
      Bar* bar = reinterpret_cast<Bar*>(SetWindowUserData(window, 0));
      if (bar != nullptr && bar->shell) SetShellBottomBarHeight(0);
      Release(bar);
      return 0;
    }
    case kMsgEraseBackground:
      return 1;
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        if (Bar* bar = BarOf(window)) PaintBar(window, *bar, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgActivate:
      // The shell's bar never keeps the activation: give it back.
      if ((wParam & 0xFFFF) != kActivateInactive) {
        if (Bar* bar = BarOf(window)) {
          HWin back = reinterpret_cast<HWin>(lParam);
          if (back == nullptr || !IsWindow(back) || back == window) back = GetTopLevelWindow(bar->notify);
          if (back != nullptr && back != window) SetActiveWindow(back);
        }
      }
      return 0;
    case kMsgLButtonDown:
      if (Bar* bar = BarOf(window)) OnDown(window, *bar, Unpack(lParam));
      return 0;
    case kMsgMouseMove:
      if (Bar* bar = BarOf(window)) OnMove(window, *bar, Unpack(lParam));
      return 0;
    case kMsgLButtonUp:
      if (Bar* bar = BarOf(window)) OnUp(window, *bar, Unpack(lParam));
      return 0;
    case kMsgMouseLeave:
      // The pointer went elsewhere: no tooltip stays behind it.
      if (Bar* bar = BarOf(window); bar != nullptr && bar->pressed < 0) {
        bar->hover = -1;
        HideToolTip(*bar);
      }
      return 0;
    case kMsgSysCommand: {
      // F10 or Alt in the bar's window: the first button with a menu drops it.
      Bar* bar = BarOf(window);
      // Only the menu key is handled here, and only while the bar is visible and input is allowed;
      // anything else goes to the default procedure.
      if (wParam != kSysCommandKeyMenu || bar == nullptr || !IsWindowVisible(window) || !InputAllowed(*bar)) {
        return DefaultWindowProc(window, message, wParam, lParam);
      }
      // The first enabled item with a pop-up drops it and the message returns 1; 0 means no item
      // has one.
      for (std::size_t i = 0; i < bar->items.size(); ++i) {
        const Item& item = bar->items[i];
        if (item.popup == nullptr || !Enabled(item)) continue;
        HideToolTip(*bar);
        DropMenu(window, static_cast<int>(i));
        return 1;
      }
      return 0;
    }
    case kMsgMenuBarGetSubMenu: {
      Bar* bar = BarOf(window);
      if (bar == nullptr) return 0;
      for (const Item& item : bar->items) {
        // lParam is matched against the item's command. Menu buttons made by
        // CommandBarInsertMenubar keep command 0, while record buttons carry their own.
        if (item.popup != nullptr && item.command == static_cast<int>(lParam)) {
          return reinterpret_cast<LResult>(item.popup);
        }
      }
      return 0;
    }
    case kMsgMenuBarGetMenu: {
      Bar* bar = BarOf(window);
      return bar != nullptr ? reinterpret_cast<LResult>(bar->menu) : 0;
    }
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

// Repaints with erase; the layout is recomputed by the paint that follows.
void Changed(HWin window) { InvalidateRect(window, nullptr, true); }

}  // namespace

// ---------------------------------------------------------------------------

HWin CommandBarCreate(HInstance instance, HWin parent, int barId) {
  // A visible child across the full width of the parent's client area, kCommandBarHeight tall. The
  // unique_ptr keeps the Bar owned until creation succeeds, so a failed creation frees it.
  if (!IsWindow(parent) || !EnsureWindowClass(kBarClass, BarProc)) return nullptr;
  Rect client;
  GetClientRect(parent, &client);
  auto bar = std::make_unique<Bar>();
  bar->notify = parent;
  const HWin window = CreateWindow(0, kBarClass, u"", kStyleChild | kStyleVisible, 0, 0, client.Width(),
                                   kCommandBarHeight, parent, static_cast<std::uintptr_t>(barId), instance, bar.get());
  if (window != nullptr) bar.release();  // the window owns it now
  return window;
}

int CommandBarHeight(HWin bar) {
  // A window that is not a bar reports 0.
  if (BarOf(bar) == nullptr) return 0;
  Rect r;
  GetWindowRect(bar, &r);
  return r.Height();
}

bool CommandBarInsertMenubar(HWin window, HInstance instance, unsigned menuId, int button) {
  Bar* bar = BarOf(window);
  // A bar takes one menu only; a second call fails.
  if (bar == nullptr || bar->menu != nullptr) return false;
  const HMenu menu = LoadMenu(instance, menuId);
  if (menu == nullptr) return false;
  std::vector<Item> added;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    Item item;
    const std::uint32_t state = GetMenuState(menu, static_cast<unsigned>(i), kMenuByPosition);
    // Separators are skipped. An entry with a pop-up becomes a Menu button, any other becomes a
    // Text button carrying its command id, and a grayed or disabled entry gets state 0, which
    // clears Enabled.
    if ((state & kMenuSeparator) != 0) continue;
    item.label = SplitMenuText(GetMenuItemText(menu, static_cast<unsigned>(i), kMenuByPosition)).label;
    item.popup = GetSubMenu(menu, i);
    if (item.popup != nullptr) {
      item.kind = BarButtonKind::Menu;
    } else {
      item.kind = BarButtonKind::Text;
      item.command = static_cast<int>(GetMenuItemId(menu, i));
    }
    if ((state & (kMenuGrayed | kMenuDisabled)) != 0) item.state = 0;
    added.push_back(std::move(item));
  }
  bar->menu = menu;
  // The position is clamped: a negative `button` inserts at the front and one past the end
  // appends, so with 4 items, 9 inserts at 4.
  const auto at = static_cast<std::size_t>(std::clamp<int>(button, 0, static_cast<int>(bar->items.size())));
  bar->items.insert(bar->items.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  Changed(window);
  return true;
}

HMenu CommandBarGetMenu(HWin window, int button) {
  Bar* bar = BarOf(window);
  if (bar == nullptr) return nullptr;
  (void)button;  // every menu button belongs to the one inserted menu
  return bar->menu;
}

int CommandBarAddBitmap(HWin window, HInstance, unsigned bitmapId, int imageCount, int imageWidth, int imageHeight) {
  Bar* bar = BarOf(window);
  if (bar == nullptr || imageCount <= 0 || imageWidth <= 0 || imageHeight <= 0 || imageWidth > kMaxImageSide ||
      imageHeight > kMaxImageSide || imageCount > 4096) {
    return -1;
  }
  const HBitmap bitmap = LoadBitmapResource(bitmapId);
  if (bitmap == nullptr) return -1;
  BitmapInfo info;
  // The bitmap must be at least imageCount * imageWidth wide and imageHeight tall. Dividing rather
  // than multiplying keeps the test from overflowing: 80 pixels wide with 16-pixel images allows
  // up to 5.
  if (!GetBitmapInfo(bitmap, &info) || info.width / imageWidth < imageCount || info.height < imageHeight) {
    DeleteObject(bitmap);
    return -1;
  }
  Strip strip;
  strip.bitmap = bitmap;
  strip.first = bar->imageCount;
  strip.count = imageCount;
  strip.width = imageWidth;
  strip.height = imageHeight;
  bar->strips.push_back(strip);
  bar->imageCount += imageCount;
  Changed(window);
  // Returns the number of the strip's first image, which is what a BarButton's `image` refers to.
  return strip.first;
}

bool CommandBarAddButtons(HWin window, std::span<const BarButton> buttons) {
  Bar* bar = BarOf(window);
  if (bar == nullptr) return false;
  for (const BarButton& b : buttons) {
    Item item;
    // Buttons added here are only separators or image buttons; text and menu buttons come from
    // menus or shell records.
    item.kind = (b.style & kBarStyleSeparator) != 0 ? BarButtonKind::Separator : BarButtonKind::Image;
    item.command = b.command;
    item.image = b.image;
    item.state = b.state;
    item.style = b.style;
    bar->items.push_back(std::move(item));
  }
  Changed(window);
  return true;
}

bool CommandBarAddToolTips(HWin window, std::span<const std::u16string_view> tips) {
  Bar* bar = BarOf(window);
  if (bar == nullptr) return false;
  // Replaces any earlier tooltip texts.
  bar->tips.assign(tips.begin(), tips.end());
  return true;
}

bool CommandBarAddAdornments(HWin window, std::uint32_t flags) {
  Bar* bar = BarOf(window);
  if (bar == nullptr || bar->adorned) return false;
  bar->adorned = true;
  // Laid out from the right: close first, then ok, then help.
  Item close;
  // Close is inserted at the front of the extras, Ok and Help after it. Since LayOut places
  // extras[0] rightmost, close always ends up at the right edge. Close is added whatever the flags
  // are.
  close.kind = BarButtonKind::Close;
  bar->extras.insert(bar->extras.begin(), close);
  std::size_t at = 1;
  if ((flags & kBarAdornOk) != 0) {
    Item ok;
    ok.kind = BarButtonKind::Ok;
    bar->extras.insert(bar->extras.begin() + static_cast<std::ptrdiff_t>(at++), ok);
  }
  if ((flags & kBarAdornHelp) != 0) {
    Item help;
    help.kind = BarButtonKind::Help;
    bar->extras.insert(bar->extras.begin() + static_cast<std::ptrdiff_t>(at), help);
  }
  Changed(window);
  return true;
}

bool CommandBarShow(HWin window, bool show) {
  Bar* bar = BarOf(window);
  if (bar == nullptr) return false;
  if (!show) HideToolTip(*bar);
  // The shell's bar is top-level: showing it must not take the activation.
  ShowWindow(window, show ? (bar->shell ? kShowNA : kShow) : kShowHide);
  // Hiding the bar also hides its tooltip, so the tip does not stay on screen without the bar.
  return true;
}

std::vector<BarButtonInfo> CommandBarButtons(HWin window) {
  // A snapshot taken after a fresh layout; hidden buttons are left out, extras are included with
  // empty tooltips.
  std::vector<BarButtonInfo> out;
  Bar* bar = BarOf(window);
  if (bar == nullptr) return out;
  LayOut(window, *bar);
  for (int i = 0; i < ButtonCount(*bar); ++i) {
    const Item& item = *ButtonAt(*bar, i);
    if (Hidden(item)) continue;
    BarButtonInfo info;
    info.kind = item.kind;
    info.command = item.command;
    info.rect = item.rect;
    info.label = item.label;
    info.toolTip = ToolTipOf(*bar, i);
    out.push_back(std::move(info));
  }
  return out;
}

HWin GetShownToolTip() {
  // Null unless the recorded tooltip still exists and is visible.
  const HWin shown = ShownToolTip();
  return shown != nullptr && IsWindow(shown) && IsWindowVisible(shown) ? shown : nullptr;
}

namespace bar {

HWin CreateShellBarWindow(HWin owner, HMenu menu, std::vector<RecordButton> buttons, bool inputButton) {
  // The Bar takes `menu` before the window exists, so on failure Release destroys the menu
  // together with it. A button whose image is kBarImageNone becomes a text button, and its `popup`
  // points into that same menu.
  const HWin ownerTop = GetTopLevelWindow(owner);
  if (ownerTop == nullptr || !EnsureWindowClass(kBarClass, BarProc)) {
    if (menu != nullptr) DestroyMenu(menu);
    return nullptr;
  }
  auto record = std::make_unique<Bar>();
  record->shell = true;
  record->notify = owner;
  record->menu = menu;
  for (RecordButton& b : buttons) {
    Item item;
    item.kind = b.image == kBarImageNone ? BarButtonKind::Text : BarButtonKind::Image;
    item.command = b.command;
    item.image = b.image;
    item.state = b.state;
    item.style = b.style;
    item.label = std::move(b.label);
    item.popup = b.popup;
    record->items.push_back(std::move(item));
  }
  if (inputButton) {
    Item input;
    input.kind = BarButtonKind::InputPanel;
    record->extras.push_back(input);
  }
  const int height = kCommandBarHeight;
  Bar* raw = record.get();
  // Not topmost: owned by the program's window it stays above that window,
  // and a dialog that takes the whole screen (no menu bar) covers it.
  const HWin window = CreateWindow(0, kBarClass, u"", kStylePopup, 0, ScreenHeight() - height, ScreenWidth(),
                                   height, ownerTop, 0, nullptr, raw);
  // On failure the Bar is released at once, which also destroys the menu.
  if (window == nullptr) {
    Release(record.release());
    return nullptr;
  }
  record.release();  // the window owns it now
  // Reserves the bar's height at the bottom of the screen; kMsgDestroy sets the reservation back
  // to 0.
  SetShellBottomBarHeight(height);
  return window;
}

}  // namespace bar
}  // namespace pf
