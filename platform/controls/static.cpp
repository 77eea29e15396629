// The static control: text or a picture, no input.
#include "platform/controls/static.h"

#include <algorithm>
#include <memory>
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

// Allocated at kMsgCreate, kept in the window's user data and freed at kMsgDestroy.
struct StaticState {
  HFont font = nullptr;      // not owned
  HBitmap bitmap = nullptr;  // owned when `ownsBitmap`
  bool ownsBitmap = false;
};

// Null before kMsgCreate has stored the state and after kMsgDestroy has cleared it.
StaticState* StateOf(HWin window) { return reinterpret_cast<StaticState*>(GetWindowUserData(window)); }

// "#119" -> 119; 0 for anything else.
unsigned ResourceNumber(std::u16string_view text) {
  // At most five digits, so the value cannot overflow. "#0" yields 0 and so names no resource.
  if (text.size() < 2 || text.size() > 6 || text.front() != u'#') return 0;
  unsigned value = 0;
  for (char16_t c : text.substr(1)) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<unsigned>(c - u'0');
  }
  return value <= 0xFFFF ? value : 0;
}

// Keeps the control's top-left corner and sets its size to the bitmap's. GetWindowRect gives
// screen coordinates; for a child they are turned into the parent's client coordinates first.
void FitToBitmap(HWin window, HBitmap bitmap) {
  BitmapInfo info;
  if (bitmap == nullptr || !GetBitmapInfo(bitmap, &info)) return;
  Rect r;
  GetWindowRect(window, &r);
  Point origin{r.left, r.top};
  if (const HWin parent = GetParent(window); parent != nullptr && (GetWindowStyle(window) & kStyleChild) != 0) {
    ScreenToClient(parent, &origin);
  }
  MoveWindow(window, origin.x, origin.y, info.width, info.height, true);
}

void DropBitmap(StaticState& state) {
  // Only a bitmap the control owns is deleted; the fields are cleared in every case.
  if (state.ownsBitmap && state.bitmap != nullptr) DeleteObject(state.bitmap);
  state.bitmap = nullptr;
  state.ownsBitmap = false;
}

// The text as shown: without kStaticNoPrefix, '&' marks a mnemonic and is
// dropped ("&&" is one '&').
std::u16string ShownText(std::u16string_view text, bool noPrefix) {
  // Tracing "a&&b&c&": the first '&' skips to the second, which is kept, 'b' is kept, "&c" keeps
  // 'c', and the trailing '&' is dropped, giving "a&bc".
  if (noPrefix) return std::u16string(text);
  std::u16string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    shown.push_back(text[i]);
  }
  return shown;
}

// Breaks `text` into lines no wider than `width`: at line breaks, between
// words, and inside a word wider than the line.
std::vector<std::u16string> Lines(HDc dc, std::u16string_view text, int width, bool wrap) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // Because the loop runs while start <= size, empty text yields one empty line, and text ending
  // in '\n' yields a trailing empty line.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view rest = text.substr(start, end - start);
    // A '\r' before the '\n' is dropped, so CR LF breaks act like LF.
    if (!rest.empty() && rest.back() == u'\r') rest.remove_suffix(1);
    while (wrap) {
      // The width is at least 1 so the measurement has a usable limit.
      const TextFit fit = MeasureText(dc, rest, std::max(width, 1));
      if (static_cast<std::size_t>(fit.fit) >= rest.size()) break;
      std::size_t cut = static_cast<std::size_t>(std::max(fit.fit, 0));
      // The search includes the character right after the part that fits, so a space there can be
      // the break. If "hello world" fits 8 characters, the last space in "hello wor" is at 5,
      // giving "hello", then "world".
      const std::size_t space = rest.substr(0, cut + 1).find_last_of(u' ');
      if (space != std::u16string_view::npos && space > 0) cut = space;
      // At least one character is cut, so a line too narrow for any character still makes
      // progress.
      if (cut == 0) cut = 1;
      lines.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
      while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    }
    lines.emplace_back(rest);
    start = end + 1;
  }
  return lines;
}

// Fills the background first, with the parent's brush or white, then draws either the bitmap or
// the text.
void Paint(HWin window, HDc dc) {
  const StaticState* state = StateOf(window);
  Rect client;
  GetClientRect(window, &client);
  const HWin parent = GetParent(window);
  auto brush = reinterpret_cast<HBrush>(
      parent != nullptr ? SendMessage(parent, kMsgCtlColorStatic, reinterpret_cast<WParam>(dc),
                                      reinterpret_cast<LParam>(window))
                        : 0);
  // An answer that is not a brush, including 0 from a parent that ignores the message, falls back
  // to white.
  if (GetObjectKind(brush) == ObjectKind::Brush) {
    FillRect(dc, client, brush);
  } else {
    controls::Fill(dc, client, Rgb(0xFF, 0xFF, 0xFF));
  }
  // Without state, only the background is painted.
  if (state == nullptr) return;
  const std::uint32_t style = GetWindowStyle(window);
  if ((style & kStaticKindMask) == kStaticBitmap) {
    BitmapInfo info;
    if (state->bitmap == nullptr || !GetBitmapInfo(state->bitmap, &info)) return;
    const HDc memory = CreateCompatibleDc(dc);
    if (memory == nullptr) return;
    const HObj old = SelectObject(memory, state->bitmap);
    if (old != nullptr) {
      int x = 0;
      int y = 0;
      // Centred when the style asks for it, else at the top-left. A bitmap larger than the client
      // gets negative offsets, so it is cropped on both sides.
      if ((style & kStaticCenterImage) != 0) {
        x = (client.Width() - info.width) / 2;
        y = (client.Height() - info.height) / 2;
      }
      // The text and background colours are set for the copy and restored afterwards.
      const ColorRef oldText = SetTextColor(dc, Rgb(0, 0, 0));
      const ColorRef oldBack = SetBkColor(dc, Rgb(0xFF, 0xFF, 0xFF));
      BitBlt(dc, x, y, info.width, info.height, memory, 0, 0, RasterOp::SrcCopy);
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
      // The bitmap is deselected before the memory context is deleted.
      SelectObject(memory, old);
    }
    DeleteDc(memory);
    return;
  }
  const std::u16string text = ShownText(GetWindowText(window), (style & kStaticNoPrefix) != 0);
  const HObj oldFont =
      SelectObject(dc, state->font != nullptr ? state->font : GetStockObject(StockObject::SystemFont));
  const BkMode oldMode = SetBkMode(dc, BkMode::Transparent);
  const ColorRef oldColor = SetTextColor(dc, (style & kStyleDisabled) != 0 ? controls::kGrayTextColor : Rgb(0, 0, 0));
  TextMetrics metrics;
  GetTextMetrics(dc, &metrics);
  const int lineHeight = std::max(metrics.height, 1);
  const std::uint32_t kind = style & kStaticKindMask;
  const unsigned align = kind == kStaticCenter ? kDtCenter : kind == kStaticRight ? kDtRight : kDtLeft;
  int y = 0;
  // Lines wrap unless the kind is kStaticLeftNoWrap; drawing stops at the first line starting
  // below the client area.
  for (const std::u16string& line : Lines(dc, text, client.Width(), kind != kStaticLeftNoWrap)) {
    if (y >= client.bottom) break;
    // kDtNoPrefix is passed because ShownText has already dealt with the '&' marks.
    DrawTextLine(dc, line, Rect{0, y, client.right, y + lineHeight}, align | kDtSingleLine | kDtNoPrefix);
    y += lineHeight;
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

LResult StaticProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgCreate: {
      auto state = std::make_unique<StaticState>();
      const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
      // A bitmap is loaded only for kStaticBitmap with a title of the form "#number"; a failed
      // load leaves the control without a bitmap and without ownership.
      if (info != nullptr && (info->style & kStaticKindMask) == kStaticBitmap) {
        if (const unsigned id = ResourceNumber(info->title); id != 0) {
          state->bitmap = LoadBitmapResource(id);
          state->ownsBitmap = state->bitmap != nullptr;
        }
      }
      // Ownership passes to the window's user data and is taken back at kMsgDestroy.
      SetWindowUserData(window, reinterpret_cast<LParam>(state.release()));
      if (StaticState* s = StateOf(window); s->bitmap != nullptr) FitToBitmap(window, s->bitmap);
      return 0;
    }
    case kMsgDestroy: {
      // The unique_ptr takes back ownership, and the user data is cleared before the bitmap goes,
      // so later messages see no state.
      std::unique_ptr<StaticState> state(StateOf(window));
      SetWindowUserData(window, 0);
      if (state) DropBitmap(*state);
      return 0;
    }
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        Paint(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    case kMsgEraseBackground:
      return 1;  // painting fills the whole control
    case kMsgSetFont:
      // The font is not owned. A nonzero lParam asks for a repaint.
      if (StaticState* state = StateOf(window)) state->font = reinterpret_cast<HFont>(wParam);
      if (lParam != 0) InvalidateRect(window, nullptr, true);
      return 0;
    case kMsgGetFont: {
      const StaticState* state = StateOf(window);
      return state != nullptr ? reinterpret_cast<LResult>(state->font) : 0;
    }
    case kMsgSetText: {
      // The default procedure stores the text; the control then repaints to show it.
      const LResult result = DefaultWindowProc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, true);
      return result;
    }
    case kMsgEnable:
      InvalidateRect(window, nullptr, true);
      return 0;
    case kMsgStaticSetImage: {
      StaticState* state = StateOf(window);
      // Only kImageBitmap is handled; anything else returns 0 and changes nothing.
      if (state == nullptr || wParam != kImageBitmap) return 0;
      const HBitmap given = reinterpret_cast<HBitmap>(lParam);
      if (given != nullptr && GetObjectKind(given) != ObjectKind::Bitmap) return 0;
      // A bitmap the control loaded itself is deleted; the caller's previous
      // one is handed back.
      const HBitmap previous = state->ownsBitmap ? nullptr : state->bitmap;
      DropBitmap(*state);
      // The caller's bitmap is not owned, since DropBitmap has just cleared ownsBitmap. A null
      // handle removes the picture without resizing.
      state->bitmap = given;
      if (given != nullptr) FitToBitmap(window, given);
      InvalidateRect(window, nullptr, true);
      return reinterpret_cast<LResult>(previous);
    }
    case kMsgStaticGetImage: {
      const StaticState* state = StateOf(window);
      return state != nullptr && wParam == kImageBitmap ? reinterpret_cast<LResult>(state->bitmap) : 0;
    }
    case kMsgNcHitTest:
      // Without kStaticNotify the control is transparent to hit tests, so taps reach the window
      // below.
      if ((GetWindowStyle(window) & kStaticNotify) == 0) return kHitTransparent;
      return DefaultWindowProc(window, message, wParam, lParam);
    case kMsgLButtonUp:
      if ((GetWindowStyle(window) & kStaticNotify) != 0) {
        if (const HWin parent = GetParent(window)) {
          // The low word of wParam is the control's id, and the high word is kStaticClicked.
          SendMessage(parent, kMsgCommand,
                      static_cast<WParam>((GetWindowId(window) & 0xFFFF) | (kStaticClicked << 16)),
                      reinterpret_cast<LParam>(window));
        }
      }
      return 0;
    case kMsgGetDialogCode:
      return kDlgCodeStatic;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterStaticControlClass() { return EnsureWindowClass(kClassStatic, StaticProc); }

}  // namespace pf
