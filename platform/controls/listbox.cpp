// The list box: its items and selection, painting, scrolling, and the
// stylus, keys and wheel that move them.
#include "platform/controls/listbox.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/constants.h"
#include "platform/controls/controls_draw.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/utf.h"
#include "platform/window.h"

namespace pf {
namespace {

// Implements a single-selection list box as a window procedure. ListBoxProc creates a List record
// on kMsgCreate, keeps it as the window's user data and deletes it on kMsgDestroy. Every later
// message works on that record: input, painting and scrolling are handled in the procedure, and
// the list messages go through ListMessage. Any change to the items, the selection or the top
// index ends in Refresh, which clamps the top index, records the scroll bar's new state and
// invalidates the client area. Paint then redraws the rows, and it redraws the bar only when
// UpdateBar has marked it changed. Only the user's stylus and keys reach UserSelect, the one path
// that notifies the parent of a selection change.
constexpr ColorRef kWhite = Rgb(0xFF, 0xFF, 0xFF);
constexpr ColorRef kBlack = Rgb(0, 0, 0);

struct Item {
  std::u16string text;
  LParam data = 0;
};

// The state of one list box, owned by its window through the user data. selected is -1 or a valid
// index, and top is kept within 0..MaxTop by Refresh and Scroll.
struct List {
  std::vector<Item> items;
  int selected = -1;
  int top = 0;
  HFont font = nullptr;  // not owned; null: the system font
  int itemHeight = 0;    // 0: the font's cell height
  int fontHeight = kDefaultFontCellHeight;  // the font's cell height, kept when the font changes
  bool barChanged = false;  // the bar's state changed; it is drawn again with the next paint
  bool focused = false;
  bool tracking = false;  // the stylus is down on the list
  // Wheel delta not yet used up by a whole notch, carried between kMsgMouseWheel messages.
  int wheelRest = 0;
};

List* ListOf(HWin w) { return reinterpret_cast<List*>(GetWindowUserData(w)); }
int Count(const List& l) { return static_cast<int>(l.items.size()); }
bool Notifies(HWin w) { return (GetWindowStyle(w) & kListStyleNotify) != 0; }

// Keeps the low 32 bits and reads them as signed, so a wParam of 0xFFFFFFFF becomes -1, the
// documented "no index" value.
int IndexArg(std::uintptr_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Takes x from the low word and y from the high word, each sign-extended, so a word of 0xFFFF
// gives -1 rather than 65535.
Point PointArg(LParam lParam) {
  return Point{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

// Folds ASCII capitals to lower case. The Latin-1 capital range 0xC0..0xDE, except the one unit
// 0xD7, also moves up by 0x20. Every other unit stays as it is.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  return c;
}

// <0, 0, >0 as a is before, equal to or after b without regard to case.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  // Compares unit by unit over the common length, so "abc" against "ABD" differs first at c/d and
  // returns -1. When one text is a prefix of the other, the shorter one sorts first: "ab" < "abc".
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]);
    const char16_t y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return prefix.size() <= text.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// A null argument gives an empty view. An empty prefix passed to Find matches every item.
std::u16string_view TextArg(LParam lParam) {
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  if (text == nullptr) return {};
  // The length is capped at kListMaxItemText, so an item never holds more than that many units.
  return std::u16string_view(text, Utf16Length(text, kListMaxItemText));
}

// A height set through kListSetItemHeight (1..255) wins; otherwise the font's cell height is used.
// Both are at least 1, so the divisions in Page and ItemAtY never divide by zero.
int ItemHeight(const List& l) { return l.itemHeight > 0 ? l.itemHeight : l.fontHeight; }

// Falls back from the list's font to the system font, and then to kDefaultFontCellHeight when
// neither can be measured. The result is kept at least 1.
void MeasureFont(List& l) {
  TextMetrics tm;
  const HFont font = l.font != nullptr ? l.font : GetStockObject(StockObject::SystemFont);
  if (!GetFontMetrics(font, &tm) && !GetFontMetrics(GetStockObject(StockObject::SystemFont), &tm)) {
    tm.height = kDefaultFontCellHeight;
  }
  l.fontHeight = std::max(1, tm.height);
}

// Whole items that fit in the client area, at least 1.
int Page(HWin w, const List& l) {
  Rect c;
  GetClientRect(w, &c);
  // A 100-pixel client with 16-pixel items gives 6. A client shorter than one item gives 1, not 0.
  return std::max(1, c.Height() / ItemHeight(l));
}

// For example, 20 items with a page of 6 give 14: the last top index that still fills the page.
int MaxTop(HWin w, const List& l) { return std::max(0, Count(l) - Page(w, l)); }

// Sets the bar's state; it is drawn with the next paint, so that adding many
// items draws it once.
void UpdateBar(HWin w, List& l) {
  if ((GetWindowStyle(w) & kStyleVScroll) == 0) return;
  ScrollInfo s;
  s.mask = kScrollInfoRange | kScrollInfoPage | kScrollInfoPosition;
  s.min = 0;
  s.max = std::max(0, Count(l) - 1);
  s.page = static_cast<unsigned>(Page(w, l));
  s.position = l.top;
  // The final false asks for no immediate redraw. barChanged makes the next Paint redraw the
  // non-client area once, however many updates came before it.
  SetScrollInfo(w, kBarVertical, s, false);
  l.barChanged = true;
}

// Keeps the top index in range, shows the change, and moves the bar.
void Refresh(HWin w, List& l) {
  // The clamp has to come before UpdateBar so that the bar receives the corrected position. It
  // matters after deletions or a resize that leave top past the new end.
  l.top = std::clamp(l.top, 0, MaxTop(w, l));
  UpdateBar(w, l);
  InvalidateRect(w, nullptr, false);
}

// Adjusts only top and leaves the redraw to the caller's Refresh. With top 0 and a page of 6,
// index 9 sets top to 4, so the item becomes the last whole row. Index -1 and out-of-range indices
// are ignored.
void ShowItem(HWin w, List& l, int index) {
  if (index < 0 || index >= Count(l)) return;
  const int page = Page(w, l);
  if (index < l.top) l.top = index;
  if (index >= l.top + page) l.top = index - page + 1;
}

void Notify(HWin w, std::uint32_t code) {
  const HWin parent = GetParent(w);
  if (parent == nullptr) return;
  // The control id goes in the low word and the notification code in the high word.
  // kListNotifyErrSpace therefore arrives as 0xFFFE in the high word.
  const WParam wParam = (static_cast<std::uint32_t>(GetWindowId(w)) & 0xFFFFu) | (code << 16);
  SendMessage(parent, kMsgCommand, wParam, reinterpret_cast<LParam>(w));
}

// Selects `index` (clamped to the items) for the user: scrolls it into sight
// and tells the parent when the selection changed.
void UserSelect(HWin w, List& l, int index) {
  // Clamping lets the keys step past either end and stop on the first or last item. The parent is
  // told only when the index actually changed, and only after Refresh has brought the control up
  // to date.
  if (Count(l) == 0) return;
  index = std::clamp(index, 0, Count(l) - 1);
  ShowItem(w, l, index);
  const bool changed = index != l.selected;
  l.selected = index;
  Refresh(w, l);
  if (changed && Notifies(w)) Notify(w, kListNotifySelChange);
}

// The first item after `after` (wrapping around) that matches; -1 if none.
template <typename Match>
int Find(const List& l, int after, Match match) {
  const int n = Count(l);
  if (n == 0) return -1;
  // The search begins after `after`, or at 0 when `after` is negative or out of range. With 5
  // items and after 3, it tests 4, 0, 1, 2 and 3, so the current item is tested last.
  const int start = after < 0 || after >= n ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    if (match(l.items[static_cast<std::size_t>(i)].text)) return i;
  }
  return -1;
}

// Callers pass a position in 0..Count. On a failed allocation the list stays unchanged and the
// parent gets kListNotifyErrSpace whatever the style.
LResult Insert(HWin w, List& l, int position, std::u16string_view text) {
  try {
    l.items.insert(l.items.begin() + position, Item{std::u16string(text), 0});
  } catch (const std::bad_alloc&) {
    Notify(w, kListNotifyErrSpace);
    return kListErrorSpace;
  }
  // The selection follows its item, so inserting at or before the selected index shifts that index
  // up by one.
  if (l.selected >= position) ++l.selected;
  Refresh(w, l);
  return position;
}

int ItemAtY(HWin w, const List& l, int y) {
  const int h = ItemHeight(l);
  // Rounds toward minus infinity so points above the client area map above the top. With h 16, y
  // -1 gives rows -1 (index top - 1), where plain division would give 0.
  const int rows = y >= 0 ? y / h : -((-y + h - 1) / h);
  (void)w;
  return l.top + rows;
}

// Each key ends in UserSelect, so moves are clamped, scrolled into sight and notified. Up or Left
// from no selection also lands on item 0.
void KeyDown(HWin w, List& l, std::uint32_t key) {
  if (Count(l) == 0) return;
  const int page = Page(w, l);
  const int current = l.selected;
  switch (key) {
    case kVkUp:
    case kVkLeft:
      UserSelect(w, l, current < 0 ? 0 : current - 1);
      return;
    case kVkDown:
    case kVkRight:
      UserSelect(w, l, current < 0 ? 0 : current + 1);
      return;
    case kVkPrior:
      // A page step is page - 1 items, at least 1, so one row stays in view: a page of 6 moves by
      // 5.
      UserSelect(w, l, current < 0 ? 0 : current - (page - 1 > 0 ? page - 1 : 1));
      return;
    case kVkNext:
      UserSelect(w, l, current < 0 ? 0 : current + (page - 1 > 0 ? page - 1 : 1));
      return;
    case kVkHome:
      UserSelect(w, l, 0);
      return;
    case kVkEnd:
      UserSelect(w, l, Count(l) - 1);
      return;
    default:
      return;
  }
}

// Clamps to 0..MaxTop and refreshes only when top really moved. The selection is never touched.
void Scroll(HWin w, List& l, int top) {
  const int before = l.top;
  l.top = std::clamp(top, 0, MaxTop(w, l));
  if (l.top != before) Refresh(w, l);
}

// Sets every other pixel along the four edges of the rectangle, which gives the dotted focus
// frame.
void DottedFrame(HDc dc, const Rect& r) {
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, kBlack);
    SetPixel(dc, x, r.bottom - 1, kBlack);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, kBlack);
    SetPixel(dc, r.right - 1, y, kBlack);
  }
}

void Paint(HWin w, List& l) {
  // The bar's pending state is drawn here, before the client paint begins.
  if (l.barChanged) {
    l.barChanged = false;
    RedrawNonClient(w);
  }
  PaintInfo ps;
  const HDc dc = BeginPaint(w, &ps);
  if (dc == nullptr) return;
  Rect client;
  GetClientRect(w, &client);
  // The whole client area is filled first, so kMsgEraseBackground can report the background as
  // done.
  controls::Fill(dc, client, kWhite);
  if (l.font == nullptr || SelectObject(dc, l.font) == nullptr) {
    SelectObject(dc, GetStockObject(StockObject::SystemFont));
  }
  SetBkMode(dc, BkMode::Transparent);
  const int h = ItemHeight(l);
  const ColorRef ink = IsWindowEnabled(w) ? kBlack : controls::kGrayTextColor;
  // Rows start at y 0 from the top index and stop once past the client bottom, so the last row may
  // be cut. Rows above top are never drawn.
  for (int i = l.top, y = 0; i < Count(l) && y < client.bottom; ++i, y += h) {
    const Rect row{client.left, y, client.right, y + h};
    const bool selected = i == l.selected;
    if (selected) controls::Fill(dc, row, controls::kHighlightColor);
    // The selected row uses the highlight text colour even when the window is disabled. Other rows
    // turn gray.
    SetTextColor(dc, selected ? controls::kHighlightTextColor : ink);
    const Rect text{row.left + kListTextMargin, row.top, row.right, row.bottom};
    DrawTextLine(dc, l.items[static_cast<std::size_t>(i)].text, text, kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    if (selected && l.focused) DottedFrame(dc, row);
  }
  EndPaint(w, &ps);
}

LResult ListMessage(HWin w, List& l, std::uint32_t message, WParam wParam, LParam lParam) {
  // wParam is decoded once for every message. For messages that take no index, the result goes
  // unused.
  const int index = IndexArg(wParam);
  const bool valid = index >= 0 && index < Count(l);
  switch (message) {
    case kListAddString: {
      const std::u16string_view text = TextArg(lParam);
      int position = Count(l);
      if ((GetWindowStyle(w) & kListStyleSort) != 0) {
        // upper_bound puts the new item after every item that compares equal. Adding "b" to "a",
        // "B", "c" inserts it at index 2, after "B".
        const auto it = std::upper_bound(l.items.begin(), l.items.end(), text, [](std::u16string_view t, const Item& item) {
          return CompareNoCase(t, item.text) < 0;
        });
        position = static_cast<int>(it - l.items.begin());
      }
      return Insert(w, l, position, text);
    }
    case kListInsertString:
      if (index > Count(l)) return kListError;
      // A position of exactly Count appends. A negative position also appends, and no sorting is
      // done.
      return Insert(w, l, index < 0 ? Count(l) : index, TextArg(lParam));
    case kListDeleteString:
      if (!valid) return kListError;
      l.items.erase(l.items.begin() + index);
      // Deleting the selected item leaves nothing selected. Deleting an item above it shifts the
      // selection down so it stays on the same item.
      if (l.selected == index) {
        l.selected = -1;
      } else if (l.selected > index) {
        --l.selected;
      }
      Refresh(w, l);
      return Count(l);
    case kListResetContent:
      l.items.clear();
      l.selected = -1;
      l.top = 0;
      Refresh(w, l);
      return 0;
    case kListGetSel:
      if (!valid) return kListError;
      return index == l.selected ? 1 : 0;
    case kListSetCurSel:
      // An invalid index clears the selection and returns kListError. ShowItem ignores -1, so
      // nothing scrolls in that case.
      l.selected = valid ? index : -1;
      ShowItem(w, l, l.selected);
      Refresh(w, l);
      return valid ? index : kListError;
    case kListGetCurSel:
      return l.selected >= 0 ? l.selected : kListError;
    case kListGetText: {
      if (!valid) return kListError;
      const std::u16string& text = l.items[static_cast<std::size_t>(index)].text;
      // The text and a terminating 0 are written into the caller's buffer, which must hold
      // kListGetTextLen + 1 units.
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (buffer == nullptr) return kListError;
      std::copy(text.begin(), text.end(), buffer);
      buffer[text.size()] = u'\0';
      return static_cast<LResult>(text.size());
    }
    case kListGetTextLen:
      return valid ? static_cast<LResult>(l.items[static_cast<std::size_t>(index)].text.size()) : kListError;
    case kListGetCount:
      return Count(l);
    case kListSelectString:
    case kListFindString: {
      const std::u16string_view prefix = TextArg(lParam);
      const int found = Find(l, index, [prefix](std::u16string_view t) { return StartsWithNoCase(t, prefix); });
      if (found < 0) return kListError;
      // Sets the selection directly instead of calling UserSelect, so the parent is not notified.
      if (message == kListSelectString) {
        l.selected = found;
        ShowItem(w, l, found);
        Refresh(w, l);
      }
      return found;
    }
    case kListFindStringExact: {
      const std::u16string_view text = TextArg(lParam);
      const int found = Find(l, index, [text](std::u16string_view t) { return CompareNoCase(t, text) == 0; });
      return found < 0 ? kListError : found;
    }
    case kListGetTopIndex:
      return l.top;
    case kListSetTopIndex:
      if (!valid) return kListError;
      // Scroll clamps the index, so asking for an index near the end can leave a smaller top
      // index.
      Scroll(w, l, index);
      return 0;
    case kListGetItemRect: {
      auto* rect = reinterpret_cast<Rect*>(lParam);
      if (!valid || rect == nullptr) return kListError;
      Rect c;
      GetClientRect(w, &c);
      const int h = ItemHeight(l);
      *rect = Rect{c.left, (index - l.top) * h, c.right, (index - l.top + 1) * h};
      return 1;
    }
    case kListGetItemData:
      return valid ? l.items[static_cast<std::size_t>(index)].data : kListError;
    case kListSetItemData:
      if (!valid) return kListError;
      l.items[static_cast<std::size_t>(index)].data = lParam;
      return 0;
    case kListSetItemHeight:
      if (lParam < 1 || lParam > 255) return kListError;
      l.itemHeight = static_cast<int>(lParam);
      Refresh(w, l);
      return 0;
    case kListGetItemHeight:
      return ItemHeight(l);
    case kListItemFromPoint: {
      // An empty list reports index 0 with the outside bit set.
      if (Count(l) == 0) return 0x10000;
      const Point p = PointArg(lParam);
      Rect c;
      GetClientRect(w, &c);
      const int at = ItemAtY(w, l, p.y);
      const bool outside = !c.Contains(p) || at < 0 || at >= Count(l);
      // For example, with 5 items and a point below them at row 7, the result is 4 | 0x10000.
      return std::clamp(at, 0, Count(l) - 1) | (outside ? 0x10000 : 0);
    }
    default:
      return 0;
  }
}

LResult ListBoxProc(HWin w, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == kMsgCreate) {
    // On a failed allocation nothing is stored and -1 is returned. Every later message then finds
    // no record and goes to DefaultWindowProc.
    auto* l = new (std::nothrow) List;
    if (l == nullptr) return -1;
    SetWindowUserData(w, reinterpret_cast<LParam>(l));
    MeasureFont(*l);
    UpdateBar(w, *l);
    return 0;
  }
  List* l = ListOf(w);
  if (l == nullptr) return DefaultWindowProc(w, message, wParam, lParam);
  switch (message) {
    case kMsgDestroy:
      // The user data is cleared before the delete, so any message that arrives later takes the
      // null check above and never reaches freed memory.
      if (GetCapture() == w) ReleaseCapture();
      SetWindowUserData(w, 0);
      delete l;
      return 0;
    case kMsgPaint:
      Paint(w, *l);
      return 0;
    case kMsgEraseBackground:
      return 1;  // the paint fills everything
    case kMsgSize:
      Refresh(w, *l);
      return 0;
    case kMsgEnable:
      InvalidateRect(w, nullptr, false);
      return 0;
    case kMsgSetFont:
      // The font is only borrowed, so changing or destroying the window never frees it. A nonzero
      // lParam repaints at once through UpdateWindow instead of waiting.
      l->font = reinterpret_cast<HFont>(wParam);
      MeasureFont(*l);
      Refresh(w, *l);
      if (lParam != 0) UpdateWindow(w);
      return 0;
    case kMsgGetFont:
      return reinterpret_cast<LResult>(l->font);
    case kMsgGetDialogCode:
      return kDlgCodeWantArrows | kDlgCodeWantChars;
    case kMsgSetFocus:
    case kMsgKillFocus:
      // Losing the focus also ends stylus tracking. The invalidation draws or erases the dotted
      // frame around the selected row.
      l->focused = message == kMsgSetFocus;
      if (!l->focused) l->tracking = false;
      InvalidateRect(w, nullptr, false);
      return 0;
    case kMsgKeyDown:
      KeyDown(w, *l, static_cast<std::uint32_t>(wParam));
      return 0;
    case kMsgChar: {
      const char16_t c = static_cast<char16_t>(wParam);
      // Units below 0x20 select nothing. The search starts after the current selection, so typing
      // the same letter again steps through the items that begin with it.
      if (c < 0x20) return 0;
      const char16_t prefix[1] = {c};
      const int found = Find(*l, l->selected, [&prefix](std::u16string_view t) {
        return StartsWithNoCase(t, std::u16string_view(prefix, 1));
      });
      if (found >= 0) UserSelect(w, *l, found);
      return 0;
    }
    case kMsgLButtonDown: {
      // SetFocus can send messages that run other code, so the record is looked up again before it
      // is used.
      if (GetFocus() != w) SetFocus(w);
      l = ListOf(w);
      if (l == nullptr) return 0;
      l->tracking = true;
      SetCapture(w);
      const int at = ItemAtY(w, *l, PointArg(lParam).y);
      if (at >= 0 && at < Count(*l)) UserSelect(w, *l, at);
      return 0;
    }
    case kMsgMouseMove: {
      if (!l->tracking || Count(*l) == 0) return 0;
      const int at = ItemAtY(w, *l, PointArg(lParam).y);
      // Above or below the list: one step beyond what is shown.
      if (at < l->top) {
        UserSelect(w, *l, l->top - 1);
      } else if (at >= l->top + Page(w, *l)) {
        // Below the shown rows, the selection moves to at most one item past the page. UserSelect
        // scrolls that item in, so holding the stylus below the list keeps scrolling one item per
        // move.
        UserSelect(w, *l, std::min(at, l->top + Page(w, *l)));
      } else if (at < Count(*l)) {
        UserSelect(w, *l, at);
      }
      return 0;
    }
    case kMsgLButtonUp:
      if (l->tracking) {
        l->tracking = false;
        if (GetCapture() == w) ReleaseCapture();
      }
      return 0;
    case kMsgCaptureChanged:
      l->tracking = false;
      return 0;
    case kMsgLButtonDoubleClick:
      if (Notifies(w)) Notify(w, kListNotifyDblClk);
      return 0;
    case kMsgMouseWheel: {
      // The signed delta in the high word accumulates. notches is truncated toward zero, so a
      // remainder of either sign waits for later messages. Positive notches move the top toward
      // the start, kListWheelLines items each.
      l->wheelRest += static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
      const int notches = l->wheelRest / kWheelDelta;
      l->wheelRest -= notches * kWheelDelta;
      if (notches != 0) Scroll(w, *l, l->top - notches * kListWheelLines);
      return 0;
    }
    case kMsgVScroll: {
      // A page scroll moves page - 1 items, at least 1, as the keys do.
      const int page = std::max(1, Page(w, *l) - 1);
      const int position = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
      switch (wParam & 0xFFFF) {
        case kScrollLineUp:
          Scroll(w, *l, l->top - 1);
          break;
        case kScrollLineDown:
          Scroll(w, *l, l->top + 1);
          break;
        case kScrollPageUp:
          Scroll(w, *l, l->top - page);
          break;
        case kScrollPageDown:
          Scroll(w, *l, l->top + page);
          break;
        case kScrollThumbTrack:
        case kScrollThumbPosition:
          Scroll(w, *l, position);
          break;
        case kScrollTop:
          Scroll(w, *l, 0);
          break;
        case kScrollBottom:
          // Count is beyond MaxTop, and Scroll clamps it to the last full page.
          Scroll(w, *l, Count(*l));
          break;
        default:
          break;
      }
      return 0;
    }
    default:
      break;
  }
  // The list messages are recognised by their numeric range, and ListMessage returns 0 for
  // unhandled numbers within that range.
  if (message >= kListAddString && message <= kListItemFromPoint) return ListMessage(w, *l, message, wParam, lParam);
  return DefaultWindowProc(w, message, wParam, lParam);
}

}  // namespace

bool EnsureListBoxClass() { return EnsureWindowClass(kClassListBox, ListBoxProc); }

// Asks for the length first, then for the text. A negative length (bad index or control) or one
// over kListMaxItemText gives an empty result.
std::u16string ListBoxGetItemText(HWin list, int index) {
  const LResult length = SendMessage(list, kListGetTextLen, static_cast<WParam>(index), 0);
  if (length < 0 || length > static_cast<LResult>(kListMaxItemText)) return {};
  // One extra unit makes room for the 0 that kListGetText writes.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LResult got = SendMessage(list, kListGetText, static_cast<WParam>(index), reinterpret_cast<LParam>(text.data()));
  // A length that differs from the first answer means the item changed or the read failed, and an
  // empty text is returned. The resize then drops the terminator.
  if (got != length) return {};
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace pf
