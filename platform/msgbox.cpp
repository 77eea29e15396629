// Message boxes: a modal window with text, an icon and buttons.
#include "platform/msgbox.h"

#include <algorithm>
#include <vector>

#include "platform/constants.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

// Window class name; MessageBox registers it with BoxProc through EnsureWindowClass before the
// first box is created.
constexpr std::u16string_view kBoxClass = u"CorvellaMessageBox";
// Layout sizes in client pixels. kPad is the margin around the icon, the text and the button row,
// and the icon square's top-left corner sits at (kPad, kPad).
constexpr int kPad = 8;
constexpr int kIconSize = 24;
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 8;

// One push button: the id MessageBox returns when it is chosen, a label viewing a string literal
// from ButtonsFor, and a rectangle that MessageBox's layout fills in.
struct Button {
  int id = 0;
  std::u16string_view label;
  Rect rect;  // client coordinates
};

// State of one box, living on MessageBox's stack. The window reaches it through its user data,
// which kMsgCreate sets and MessageBox clears before destroying the window, so later messages find
// null.
struct Box {
  std::vector<Button> buttons;
  std::vector<std::u16string> lines;
  // Kept when the system font's metrics cannot be read.
  int lineHeight = 16;
  std::uint32_t icon = 0;
  // focus is the index of the button Return chooses and the one drawn with the thicker frame.
  // pressed is the index under the stylus at button-down, or -1.
  int focus = 0;
  int pressed = -1;
  int escapeId = 0;  // 0: Escape does nothing
  // Choose sets result and done together, and only once. The modal loop in MessageBox ends when
  // done becomes true.
  int result = 0;
  bool done = false;
};

// While this function is non-empty, MessageBox calls it instead of showing a window.
MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

// Boxes that are inside their modal loop, innermost last. GetOpenMessageBox reads the back of this
// list.
std::vector<HWin>& OpenBoxes() {
  static std::vector<HWin> boxes;
  return boxes;
}

// Buttons in left-to-right order for the button bits of style. Any value not listed here, kBoxOk
// included, gives a lone OK.
std::vector<Button> ButtonsFor(std::uint32_t style) {
  switch (style & kBoxButtonMask) {
    case kBoxOkCancel:
      return {{kIdOk, u"OK", {}}, {kIdCancel, u"Cancel", {}}};
    case kBoxAbortRetryIgnore:
      return {{kIdAbort, u"Abort", {}}, {kIdRetry, u"Retry", {}}, {kIdIgnore, u"Ignore", {}}};
    case kBoxYesNoCancel:
      return {{kIdYes, u"Yes", {}}, {kIdNo, u"No", {}}, {kIdCancel, u"Cancel", {}}};
    case kBoxYesNo:
      return {{kIdYes, u"Yes", {}}, {kIdNo, u"No", {}}};
    case kBoxRetryCancel:
      return {{kIdRetry, u"Retry", {}}, {kIdCancel, u"Cancel", {}}};
    default:
      return {{kIdOk, u"OK", {}}};
  }
}

// Cancel wins over No, and a lone OK also answers Escape. Abort/Retry/Ignore has none of these, so
// it gives 0, and Escape does nothing in that box.
int EscapeIdFor(const std::vector<Button>& buttons) {
  for (const Button& b : buttons) {
    if (b.id == kIdCancel) return kIdCancel;
  }
  for (const Button& b : buttons) {
    if (b.id == kIdNo) return kIdNo;
  }
  if (buttons.size() == 1 && buttons[0].id == kIdOk) return kIdOk;
  return 0;
}

// The answer of a box that ends with no button chosen (a close from outside,
// a quit, its window destroyed): the refusal, never a choice that acts. No
// when the box has it (a Yes/No/Cancel question may give Cancel a meaning of
// its own), else Cancel, else its first button.
int RefusalFor(const std::vector<Button>& buttons) {
  for (int id : {kIdNo, kIdCancel}) {
    for (const Button& b : buttons) {
      if (b.id == id) return id;
    }
  }
  // Not reached with an empty list here: ButtonsFor always returns at least one button.
  return buttons.front().id;
}

// Breaks the text into lines no wider than `width` in the font selected into
// `dc`: at line breaks, then between words, then inside a word too long.
std::vector<std::u16string> WrapText(HDc dc, std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // `<=` makes empty text, or text ending in '\n', give a final empty line. For example, "a\n"
  // gives "a" and "". After the last paragraph, start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view paragraph = text.substr(start, end - start);
    // Drops the '\r' of a "\r\n" break so it is neither measured nor drawn.
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
    while (true) {
      // fit is the count of leading units that fit in width. If they all fit, the rest of the
      // paragraph is one line.
      const TextFit all = MeasureText(dc, paragraph, width);
      if (static_cast<std::size_t>(all.fit) >= paragraph.size()) {
        lines.emplace_back(paragraph);
        break;
      }
      // Breaks at the last space among the first fit + 1 units, so a space right after the fitting
      // part still counts. For example, "hello world" with fit 7 searches "hello wo", cuts at 5,
      // and gives "hello"; "world" follows once the spaces are skipped.
      std::size_t cut = static_cast<std::size_t>(std::max(all.fit, 0));
      const std::size_t space = paragraph.substr(0, cut + 1).find_last_of(u' ');
      if (space != std::u16string_view::npos && space > 0) cut = space;
      // With no space after index 0 and fit 0, a single unit wider than width still becomes its
      // own line.
      if (cut == 0) cut = 1;  // always make progress
      lines.emplace_back(paragraph.substr(0, cut));
      paragraph.remove_prefix(cut);
      while (!paragraph.empty() && paragraph.front() == u' ') paragraph.remove_prefix(1);
      if (paragraph.empty()) break;
    }
    start = end + 1;
  }
  return lines;
}

// Holds the Box pointer given at creation, or 0 once MessageBox has cleared it.
Box* BoxOf(HWin window) { return reinterpret_cast<Box*>(GetWindowUserData(window)); }

// Ignored when the box is gone, when a choice was already made, or for id 0. Id 0 is how Escape
// does nothing in a box without an escape button.
void Choose(HWin window, int id) {
  Box* box = BoxOf(window);
  if (box == nullptr || box->done || id == 0) return;
  box->result = id;
  box->done = true;
}

// Makes and deletes a brush for each fill. FrameColor calls this four times per pixel of
// thickness.
void FillColor(HDc dc, const Rect& r, ColorRef color) {
  const HBrush brush = CreateSolidBrush(color);
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

// Draws thickness nested one-pixel borders, stepping inward from r. Each border is four one-pixel
// strips.
void FrameColor(HDc dc, const Rect& r, ColorRef color, int thickness) {
  for (int i = 0; i < thickness; ++i) {
    const Rect f{r.left + i, r.top + i, r.right - i, r.bottom - i};
    FillColor(dc, Rect{f.left, f.top, f.right, f.top + 1}, color);
    FillColor(dc, Rect{f.left, f.bottom - 1, f.right, f.bottom}, color);
    FillColor(dc, Rect{f.left, f.top, f.left + 1, f.bottom}, color);
    FillColor(dc, Rect{f.right - 1, f.top, f.right, f.bottom}, color);
  }
}

// Paints the whole box over a white fill of the client area. It restores the font, background mode
// and text colour it changed in dc.
void PaintBox(HWin window, HDc dc) {
  const Box* box = BoxOf(window);
  if (box == nullptr) return;
  Rect client;
  GetClientRect(window, &client);
  FillColor(dc, client, Rgb(0xFF, 0xFF, 0xFF));
  // The same stock font MessageBox measures and wraps with, so the lines fit the width they were
  // wrapped to.
  const HObj oldFont = SelectObject(dc, GetStockObject(StockObject::SystemFont));
  const BkMode oldMode = SetBkMode(dc, BkMode::Transparent);
  const ColorRef oldColor = GetTextColor(dc);
  int textLeft = kPad;
  // The icon is a filled square with one centred letter. An icon value not matched below keeps the
  // default fill and "i", and the text starts to its right.
  if (box->icon != 0) {
    const Rect icon{kPad, kPad, kPad + kIconSize, kPad + kIconSize};
    ColorRef color = Rgb(0x20, 0x40, 0xC0);
    std::u16string_view mark = u"i";
    switch (box->icon) {
      case kBoxIconStop:
        color = Rgb(0xC0, 0x20, 0x20);
        mark = u"X";
        break;
      case kBoxIconQuestion:
        mark = u"?";
        break;
      case kBoxIconExclamation:
        color = Rgb(0xD0, 0xA0, 0x00);
        mark = u"!";
        break;
      default:
        break;
    }
    FillColor(dc, icon, color);
    SetTextColor(dc, Rgb(0xFF, 0xFF, 0xFF));
    DrawTextLine(dc, mark, icon, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    textLeft += kIconSize + kPad;
  }
  SetTextColor(dc, Rgb(0, 0, 0));
  int y = kPad;
  // Lines run down from kPad, each lineHeight tall. Each is clipped kPad short of the client's
  // right edge.
  for (const std::u16string& line : box->lines) {
    DrawTextLine(dc, line, Rect{textLeft, y, client.right - kPad, y + box->lineHeight},
                 kDtLeft | kDtSingleLine | kDtNoPrefix);
    y += box->lineHeight;
  }
  for (std::size_t i = 0; i < box->buttons.size(); ++i) {
    const Button& b = box->buttons[i];
    FillColor(dc, b.rect, Rgb(0xE8, 0xE8, 0xE8));
    // The focused button gets a frame two pixels thick; the others get one pixel.
    FrameColor(dc, b.rect, Rgb(0, 0, 0), static_cast<int>(i) == box->focus ? 2 : 1);
    DrawTextLine(dc, b.label, b.rect, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix);
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  // The old font is put back only when SelectObject returned one.
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// x is the low 16 bits of lParam and y the high 16 bits. The int16_t casts keep negative
// coordinates negative. Returns the index of the button containing the point, or -1.
int ButtonAt(const Box& box, LParam lParam) {
  const Point p{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    if (box.buttons[i].rect.Contains(p)) return static_cast<int>(i);
  }
  return -1;
}

// Every handler only changes Box state or paints. The modal loop in MessageBox watches done, and
// BoxProc never destroys the window itself.
LResult BoxProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgCreate: {
      // The param is the &box that MessageBox passes as the last CreateWindow argument.
      const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
      SetWindowUserData(window, reinterpret_cast<LParam>(info->param));
      return 0;
    }
    case kMsgPaint: {
      PaintInfo paint;
      if (const HDc dc = BeginPaint(window, &paint)) {
        PaintBox(window, dc);
        EndPaint(window, &paint);
      }
      return 0;
    }
    // Reports the background as erased, because PaintBox fills it.
    case kMsgEraseBackground:
      return 1;
    case kMsgKeyDown: {
      Box* box = BoxOf(window);
      if (box == nullptr) return 0;
      const int count = static_cast<int>(box->buttons.size());
      switch (wParam) {
        case kVkReturn:
          // The clamp in MessageBox and the modulo steps below keep focus a valid index.
          Choose(window, box->buttons[static_cast<std::size_t>(box->focus)].id);
          break;
        case kVkEscape:
          Choose(window, box->escapeId);
          break;
        case kVkLeft:
          // Adding count before subtracting keeps the value non-negative. With 3 buttons, focus 0
          // becomes (0 + 3 - 1) % 3 = 2, the last button.
          box->focus = (box->focus + count - 1) % count;
          InvalidateRect(window, nullptr, false);
          break;
        case kVkRight:
        case kVkTab:
          // Moves right, wrapping from the last button to the first.
          box->focus = (box->focus + 1) % count;
          InvalidateRect(window, nullptr, false);
          break;
        default:
          break;
      }
      return 0;
    }
    // A choice needs the down and the up on the same button. Releasing anywhere else chooses
    // nothing.
    case kMsgLButtonDown: {
      Box* box = BoxOf(window);
      if (box != nullptr) box->pressed = ButtonAt(*box, lParam);
      return 0;
    }
    case kMsgLButtonUp: {
      Box* box = BoxOf(window);
      if (box == nullptr) return 0;
      const int at = ButtonAt(*box, lParam);
      if (at >= 0 && at == box->pressed) Choose(window, box->buttons[static_cast<std::size_t>(at)].id);
      box->pressed = -1;
      return 0;
    }
    case kMsgClose: {
      Box* box = BoxOf(window);
      // A close request chooses the escape id, or the first button when Escape does nothing. It
      // does not destroy the window; MessageBox does that after the loop.
      if (box != nullptr) Choose(window, box->escapeId != 0 ? box->escapeId : box->buttons.front().id);
      return 0;
    }
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

// An empty answerer turns the seam off.
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { Answerer() = std::move(answerer); }

HWin GetOpenMessageBox() {
  const auto& boxes = OpenBoxes();
  return boxes.empty() ? nullptr : boxes.back();
}

int MessageBox(HWin owner, const char16_t* text, const char16_t* caption, std::uint32_t style) {
  // Owned copies for the answerer and the window. A null text becomes empty and a null caption
  // becomes "Error".
  const std::u16string body = text != nullptr ? std::u16string(text, Utf16Length(text, 1u << 16)) : u"";
  const std::u16string title =
      caption != nullptr ? std::u16string(caption, Utf16Length(caption, 1u << 12)) : std::u16string(u"Error");
  if (Answerer()) {
    MessageBoxCall call{owner, body, title, style};
    // The answerer is called through a copy, so it can call SetMessageBoxAnswerer without
    // destroying the function that is running.
    const MessageBoxAnswerer answerer = Answerer();  // may be replaced by the call
    return answerer(call);
  }
  // Returns 0 with no window when the platform is not running or the class cannot be registered.
  if (!PlatformRunning() || !EnsureWindowClass(kBoxClass, BoxProc)) return 0;

  Box box;
  box.buttons = ButtonsFor(style);
  box.escapeId = EscapeIdFor(box.buttons);
  box.icon = style & kBoxIconMask;
  // Icon values above kBoxIconInformation mean no icon.
  if (box.icon > kBoxIconInformation) box.icon = 0;
  const int defaultIndex = static_cast<int>((style & kBoxDefaultMask) >> 8);
  // Bits from 8 up give the default index. An index past the last button is clamped, so index 2 in
  // a Yes/No box focuses No.
  box.focus = std::clamp(defaultIndex, 0, static_cast<int>(box.buttons.size()) - 1);

  // Lay out: fixed width, text wrapped to it, buttons centred below.
  const int screenW = ScreenWidth();
  const int screenH = ScreenHeight();
  const int frame = GetSystemMetrics(kMetricDialogFrameWidth);
  const int captionH = GetSystemMetrics(kMetricCaptionHeight);
  // The box is at most 224 pixels wide, or 16 less than the screen on screens narrower than 240.
  // clientW leaves out the dialog frame on both sides.
  const int width = std::min(screenW - 16, 224);
  const int clientW = width - 2 * frame;
  const int textLeft = kPad + (box.icon != 0 ? kIconSize + kPad : 0);
  {
    // A memory DC used only for measuring. If it cannot be made, the whole text stays as one
    // unwrapped line.
    const HDc measure = CreateCompatibleDc(nullptr);
    if (measure != nullptr) {
      const HObj old = SelectObject(measure, GetStockObject(StockObject::SystemFont));
      TextMetrics metrics;
      if (GetTextMetrics(measure, &metrics) && metrics.height > 0) box.lineHeight = metrics.height;
      // Wraps to the room between the text column and the right pad, at least 8 pixels.
      box.lines = WrapText(measure, body, std::max(8, clientW - textLeft - kPad));
      if (old != nullptr) SelectObject(measure, old);
      DeleteDc(measure);
    } else {
      box.lines.push_back(body);
    }
  }
  // Drops lines that would not fit on the screen with the buttons, keeping at least one. For
  // example, screenH 320, captionH 20, frame 3 and lineHeight 16 give (320 - 20 - 6 - 32 - 22 -
  // 40) / 16 = 12 lines.
  const int maxLines = std::max(1, (screenH - captionH - 2 * frame - 4 * kPad - kButtonHeight - 40) / box.lineHeight);
  if (static_cast<int>(box.lines.size()) > maxLines) box.lines.resize(static_cast<std::size_t>(maxLines));
  const int textH = static_cast<int>(box.lines.size()) * box.lineHeight;
  // The body is as tall as the text or the icon, whichever is taller.
  const int bodyH = std::max(textH, box.icon != 0 ? kIconSize : 0);
  const int buttonsTop = kPad + bodyH + 12;
  const int clientH = buttonsTop + kButtonHeight + kPad;
  const int count = static_cast<int>(box.buttons.size());
  const int rowW = count * kButtonWidth + (count - 1) * kButtonGap;
  // Centres the button row with equal gaps. For example, two buttons make rowW = 2 * 56 + 8 = 120,
  // so with clientW 218 the first button starts at x = 49.
  int x = (clientW - rowW) / 2;
  for (Button& b : box.buttons) {
    b.rect = Rect{x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight};
    x += kButtonWidth + kButtonGap;
  }
  const int height = clientH + captionH + 2 * frame;
  const int left = (screenW - width) / 2;
  // Clamped at 0 so the caption stays on screen when the box is taller than the screen.
  const int top = std::max(0, (screenH - height) / 2);

  const HWin ownerTop = core::TopLevelOf(owner);
  // The owner is disabled only if it was enabled. A box over an already disabled window therefore
  // never enables it afterwards.
  const bool disableOwner = ownerTop != nullptr && IsWindowEnabled(ownerTop);
  const HWin previousFocus = GetFocus();
  if (disableOwner) EnableWindow(ownerTop, false);

  // Passing &box here makes it reach kMsgCreate as the create parameter.
  const HWin window = CreateWindow(0, kBoxClass, title, kStylePopup | kStyleCaption | kStyleVisible, left, top,
                                   width, height, ownerTop, 0, nullptr, &box);
  int result = 0;
  if (window != nullptr) {
    OpenBoxes().push_back(window);
    SetFocus(window);
    // The loop ends on a choice or when the window has been destroyed from outside. The outcome is
    // read from box, not from the loop's return value.
    const bool ended = RunModalLoop([&box, window] { return box.done || !IsWindow(window); });
    (void)ended;
    // Without a choice, the answer is the refusal: No, else Cancel, else the first button.
    result = box.done ? box.result : RefusalFor(box.buttons);
    auto& boxes = OpenBoxes();
    // Removed by value, so the list stays correct whichever order nested boxes end in.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), window), boxes.end());
  }
  if (disableOwner && IsWindow(ownerTop)) EnableWindow(ownerTop, true);
  if (window != nullptr && IsWindow(window)) {
    // User data is cleared before destruction. Messages sent during destruction then see no box,
    // because box only lives until this function returns.
    SetWindowUserData(window, 0);
    DestroyWindow(window);
  }
  if (previousFocus != nullptr && IsWindow(previousFocus) && IsWindowEnabled(previousFocus)) SetFocus(previousFocus);
  return result;
}

}  // namespace pf
