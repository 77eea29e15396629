// The edit control: its text, selection and undo step, the layout of the text
// in lines, painting, and the keys, characters and stylus that change them.
#include "platform/controls/edit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clipboard.h"
#include "platform/constants.h"
#include "platform/controls/controls_draw.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/utf.h"
#include "platform/window.h"

namespace pf {
namespace {

constexpr ColorRef kWhite = Rgb(0xFF, 0xFF, 0xFF);
constexpr ColorRef kBlack = Rgb(0, 0, 0);
// The longest text kMsgSetText reads from its zero-terminated argument.
constexpr std::size_t kMaxSetText = std::size_t{1} << 20;

// One display line: units [start, end) are shown; `next` is where the next
// line starts (after a line break, or == end for a wrapped line).
struct Line {
  int start = 0;
  int end = 0;
  int next = 0;
  std::vector<int> x;  // x[i]: extent of units start .. start + i - 1; end - start + 1 entries
  // Because x has one entry more than there are shown units, its last entry is the width of the
  // whole run; an empty line has x = {0} and width 0.
  int Width() const { return x.back(); }
};

// Per-window state, allocated at kMsgCreate, kept in the window's user data and deleted at
// kMsgDestroy. The selection is [min(anchor, caret), max(anchor, caret)): anchor is the fixed end
// and caret the end that moves.
struct Edit {
  std::u16string text;
  int anchor = 0;
  int caret = 0;
  // Counted in UTF-16 units; only Replace calls with `limited` set are held to it.
  int limit = kEditDefaultLimit;
  HFont font = nullptr;  // not owned; null: the system font
  bool focused = false;
  bool modified = false;
  bool tracking = false;  // the stylus is selecting
  // The undo step: at undoStart, undoInserted replaced undoRemoved.
  bool canUndo = false;
  bool undoTyping = false;  // the step is a run of typing that the next character extends
  int undoStart = 0;
  std::u16string undoRemoved;
  std::u16string undoInserted;
  // The view.
  int scrollX = 0;  // one line: pixels of the line scrolled off at the left
  int topLine = 0;  // several lines: the first line shown
  // Wheel movement not yet turned into whole notches, carried from one message to the next.
  int wheelRest = 0;
  int lineHeight = kDefaultFontCellHeight;
  std::vector<Line> lines;  // never empty after Layout
};

// Null before kMsgCreate stores the state and after kMsgDestroy clears it.
Edit* EditOf(HWin w) { return reinterpret_cast<Edit*>(GetWindowUserData(w)); }
bool IsMulti(HWin w) { return (GetWindowStyle(w) & kEditStyleMultiLine) != 0; }
bool IsReadOnly(HWin w) { return (GetWindowStyle(w) & kEditStyleReadOnly) != 0; }
int Length(const Edit& e) { return static_cast<int>(e.text.size()); }
int SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
int SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// A message's index argument: the low 32 bits as a signed number, so that
// -1 arrives as -1 whatever the width of the parameter.
int IndexArg(std::uintptr_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// The point is packed as two signed 16-bit halves with x low, so a point to the left of or above
// the window arrives negative.
Point PointArg(LParam lParam) {
  return Point{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

// Only the low 16 bits of each value are kept, x in the low half.
LResult PackPoint16(int x, int y) {
  return static_cast<LResult>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                              ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}

// A memory context with the control's font selected, for measuring.
class MeasureDc {
 public:
  // Falls back to the stock system font when no font is set or selecting it fails, the same
  // fallback Paint uses, so measured extents match what is drawn.
  explicit MeasureDc(HFont font) : dc_(CreateCompatibleDc(nullptr)) {
    if (dc_ == nullptr) return;
    if (font == nullptr || SelectObject(dc_, font) == nullptr) {
      SelectObject(dc_, GetStockObject(StockObject::SystemFont));
    }
  }
  ~MeasureDc() {
    if (dc_ != nullptr) DeleteDc(dc_);
  }
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDc dc() const { return dc_; }

 private:
  HDc dc_;
};

// Where text goes in the client area.
Rect TextRect(HWin w) {
  Rect c;
  GetClientRect(w, &c);
  // Margins apply at the left, right and top only. The width is kept at least 1 and the height
  // non-negative, so wrap widths and line counts stay positive.
  Rect r{c.left + kEditMarginX, c.top + kEditMarginY, c.right - kEditMarginX, c.bottom};
  r.right = std::max(r.right, r.left + 1);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// At least one line, even when the area is shorter than a line.
int VisibleLines(HWin w, const Edit& e) { return std::max(1, TextRect(w).Height() / e.lineHeight); }

// Lays the text out in lines (see edit.h for the wrapping rule).
void Layout(HWin w, Edit& e) {
  // Lines are rebuilt from scratch on each call; lineHeight comes from the font's cell height, or
  // the default when the metrics cannot be read.
  MeasureDc m(e.font);
  TextMetrics tm;
  e.lineHeight = GetTextMetrics(m.dc(), &tm) ? std::max(1, tm.height) : kDefaultFontCellHeight;
  e.lines.clear();
  const int n = Length(e);
  const bool multi = IsMulti(w);
  const int wrap = std::max(1, TextRect(w).Width() - 1);  // one column is kept for the caret
  std::vector<int> partial;
  // Each pass of the outer loop handles one paragraph. A single-line control treats the whole
  // text, line breaks included, as one paragraph.
  int p = 0;
  for (;;) {
    // A paragraph: [p, q), q at a line break or the end.
    int q = p;
    if (multi) {
      while (q < n && e.text[static_cast<std::size_t>(q)] != u'\n') ++q;
    } else {
      q = n;
    }
    // after is where the next paragraph begins, past the '\n'; shown drops a '\r' just before that
    // '\n'. So "ab\r\ncd" gives a first paragraph "ab" with after = 4.
    const int after = q < n ? q + 1 : n;
    const int shown = (q < n && q > p && e.text[static_cast<std::size_t>(q - 1)] == u'\r') ? q - 1 : q;
    const std::u16string_view para(e.text.data() + p, static_cast<std::size_t>(shown - p));
    partial.assign(para.size(), 0);
    // partial[k] is the extent of the first k + 1 units, so extent(k) is the width of the first k
    // units.
    MeasureText(m.dc(), para, -1, partial);
    const auto extent = [&partial](int k) { return k == 0 ? 0 : partial[static_cast<std::size_t>(k - 1)]; };
    const int len = static_cast<int>(para.size());
    int s = 0;
    for (;;) {
      int brk = len;
      if (multi) {
        // fit counts forward from s while the run still fits in wrap: with wrap 50 and units 10
        // wide, fit stops at s + 5.
        int fit = s;
        while (fit < len && extent(fit + 1) - extent(s) <= wrap) ++fit;
        if (fit < len) {
          // Break after the last space that fits (a space may hang over the
          // edge), else inside the word, keeping at least one unit.
          brk = -1;
          // The search starts at fit itself, the first unit that does not fit, so a space there is
          // the one that may hang over the edge.
          for (int k = fit; k >= s; --k) {
            if (para[static_cast<std::size_t>(k)] == u' ') {
              brk = k + 1;
              break;
            }
          }
          // With no space to break at, the line breaks at fit, but always takes at least one unit,
          // so a unit wider than the area cannot stall the loop.
          if (brk < 0) brk = std::max(fit, s + 1);
          // Zero-width marks stay with the letter before them.
          while (brk < len && extent(brk + 1) == extent(brk) && para[static_cast<std::size_t>(brk)] != u' ') ++brk;
        }
      }
      Line line;
      line.start = p + s;
      line.end = p + brk;
      // A wrapped line's next equals its end, with no unit between; the paragraph's last line
      // jumps past the break to after.
      line.next = brk == len ? after : p + brk;
      line.x.resize(static_cast<std::size_t>(brk - s + 1));
      for (int i = 0; i <= brk - s; ++i) line.x[static_cast<std::size_t>(i)] = extent(s + i) - extent(s);
      e.lines.push_back(std::move(line));
      if (brk == len) break;
      s = brk;
    }
    // Only the text's last paragraph ends the loop, so a text ending in '\n' gets an empty last
    // line and an empty text gets one empty line.
    if (q >= n) break;
    p = after;
  }
}

int LineOf(const Edit& e, int index) {
  int li = 0;
  for (int i = 0; i < static_cast<int>(e.lines.size()); ++i) {
    if (e.lines[static_cast<std::size_t>(i)].start <= index) li = i;
  }
  return li;
}

// The x of the line's first unit, in client coordinates.
int LineLeft(HWin w, const Edit& e, const Line& line) {
  const Rect r = TextRect(w);
  const bool multi = IsMulti(w);
  // A single line wider than the area ignores alignment and is shifted by scrollX; the +1 is the
  // caret column.
  if (!multi && line.Width() + 1 > r.Width()) return r.left - e.scrollX;
  const int room = std::max(0, r.Width() - 1 - line.Width());
  // The low two style bits pick the alignment.
  switch (GetWindowStyle(w) & 0x3u) {
    case kEditStyleRight:
      return r.left + room;
    case kEditStyleCenter:
      return r.left + room / 2;
    default:
      return r.left;
  }
}

int LineTop(HWin w, const Edit& e, int li) {
  const int top = TextRect(w).top;
  // Lines above topLine get a y above the text area.
  return IsMulti(w) ? top + (li - e.topLine) * e.lineHeight : top;
}

Point PositionOf(HWin w, const Edit& e, int index) {
  const int li = LineOf(e, index);
  const Line& line = e.lines[static_cast<std::size_t>(li)];
  // An index past the shown end of its line, on a '\r' or '\n', is placed at the end of that line.
  const int at = std::clamp(index, line.start, line.end) - line.start;
  return Point{LineLeft(w, e, line) + line.x[static_cast<std::size_t>(at)], LineTop(w, e, li)};
}

// The place of line `li` nearest to client x (ties go to the later place, so
// that a point is never parted from the letter before it).
int NearestInLine(HWin w, const Edit& e, int li, int x) {
  const Line& line = e.lines[static_cast<std::size_t>(li)];
  const int left = LineLeft(w, e, line);
  int best = line.start;
  int bestDistance = INT_MAX;
  for (int i = 0; i <= line.end - line.start; ++i) {
    const int d = std::abs(left + line.x[static_cast<std::size_t>(i)] - x);
    if (d <= bestDistance) {
      bestDistance = d;
      best = line.start + i;
    }
  }
  return best;
}

int LineAtY(HWin w, const Edit& e, int y) {
  if (!IsMulti(w)) return 0;
  const int dy = y - TextRect(w).top;
  // Rounds toward minus infinity, so with a line height of 12 a y one pixel above the text area
  // gives row -1, not 0. The result is then held to the existing lines.
  const int rows = dy >= 0 ? dy / e.lineHeight : -((-dy + e.lineHeight - 1) / e.lineHeight);
  return std::clamp(e.topLine + rows, 0, static_cast<int>(e.lines.size()) - 1);
}

int IndexAt(HWin w, const Edit& e, Point p) { return NearestInLine(w, e, LineAtY(w, e, p.y), p.x); }

// Only multi-line controls with the vertical scroll style keep a bar: one position per line, with
// a page equal to the visible line count.
void UpdateBar(HWin w, const Edit& e) {
  if (!IsMulti(w) || (GetWindowStyle(w) & kStyleVScroll) == 0) return;
  ScrollInfo s;
  s.mask = kScrollInfoRange | kScrollInfoPage | kScrollInfoPosition;
  s.min = 0;
  s.max = static_cast<int>(e.lines.size()) - 1;
  s.page = static_cast<unsigned>(VisibleLines(w, e));
  s.position = e.topLine;
  SetScrollInfo(w, kBarVertical, s, true);
}

void ClampScroll(HWin w, Edit& e) {
  if (IsMulti(w)) {
    // The largest topLine still leaves the last line at the bottom: with 30 lines and 10 visible
    // it is 20.
    const int most = std::max(0, static_cast<int>(e.lines.size()) - VisibleLines(w, e));
    e.topLine = std::clamp(e.topLine, 0, most);
    e.scrollX = 0;
  } else {
    const int room = TextRect(w).Width();
    // A 300-pixel line in a 100-pixel area may scroll up to 201 pixels, the extra pixel being the
    // caret column.
    e.scrollX = std::clamp(e.scrollX, 0, std::max(0, e.lines.front().Width() + 1 - room));
    e.topLine = 0;
  }
}

void ScrollCaretIntoView(HWin w, Edit& e) {
  if (IsMulti(w)) {
    const int li = LineOf(e, e.caret);
    const int visible = VisibleLines(w, e);
    if (li < e.topLine) e.topLine = li;
    if (li >= e.topLine + visible) e.topLine = li - visible + 1;
  } else {
    const Line& line = e.lines.front();
    const int room = TextRect(w).Width();
    if (line.Width() + 1 <= room) {
      e.scrollX = 0;
    } else {
      // A single line starts at index 0, so the caret index is also its index into x; clamping to
      // end keeps it inside x.
      const int cx = line.x[static_cast<std::size_t>(std::clamp(e.caret, 0, line.end))];
      if (cx < e.scrollX) e.scrollX = cx;
      // Scrolls just far enough to put the caret in the last visible column.
      if (cx > e.scrollX + room - 1) e.scrollX = cx - room + 1;
    }
  }
  ClampScroll(w, e);
}

// After the caret or selection moved.
void Show(HWin w, Edit& e) {
  ScrollCaretIntoView(w, e);
  UpdateBar(w, e);
  InvalidateRect(w, nullptr, false);
}

// After the text, the font or the size changed.
void Refresh(HWin w, Edit& e) {
  Layout(w, e);
  Show(w, e);
}

// The control id goes in the low 16 bits of wParam and the code in the high 16, with the control
// in lParam. The message is sent, so the parent acts on it, possibly destroying the control,
// before this returns.
void Notify(HWin w, std::uint32_t code) {
  const HWin parent = GetParent(w);
  if (parent == nullptr) return;
  const WParam wParam = (static_cast<std::uint32_t>(GetWindowId(w)) & 0xFFFFu) | (code << 16);
  SendMessage(parent, kMsgCommand, wParam, reinterpret_cast<LParam>(w));
}

// Sends the codes in order, stopping if a parent destroyed the control.
void NotifyAll(HWin w, std::initializer_list<std::uint32_t> codes) {
  for (std::uint32_t code : codes) {
    if (!IsWindow(w)) return;
    Notify(w, code);
  }
}

struct Outcome {
  bool changed = false;
  bool cut = false;       // held to the limit
  bool noMemory = false;  // nothing changed
};

enum class Undo { Forget, Record, Typing };

// Replaces [from, to) with `text`, held to the limit when `limited`; the
// caret goes after the new text. Nothing changes when memory runs out.
Outcome Replace(Edit& e, int from, int to, std::u16string_view text, Undo undo, bool limited) {
  Outcome o;
  // Out-of-range bounds are clamped, so 0 <= from <= to <= length always holds below.
  from = std::clamp(from, 0, Length(e));
  to = std::clamp(to, from, Length(e));
  const int removed = to - from;
  if (limited) {
    // Room is what is left once [from, to) is removed: with limit 10 and length 8, removing 2
    // leaves room 4, so inserting "abcdef" keeps "abcd" and sets cut.
    const long long room = static_cast<long long>(e.limit) - (Length(e) - removed);
    if (static_cast<long long>(text.size()) > room) {
      text = text.substr(0, static_cast<std::size_t>(std::max(0LL, room)));
      o.cut = true;
    }
  }
  // With nothing to change, the undo step and the modified flag stay as they are; cut may still be
  // set.
  if (removed == 0 && text.empty()) return o;
  try {
    // The new text and undo strings are built in copies first, so running out of memory leaves the
    // control as it was.
    std::u16string next = e.text;
    next.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(removed), text);
    std::u16string undoRemoved;
    std::u16string undoInserted;
    int undoStart = from;
    // Typing extends the step only for a pure insertion right after the text typed so far: with
    // undoStart 5 and "ab" inserted, the next character must go in at 7.
    const bool extend = undo == Undo::Typing && e.canUndo && e.undoTyping && removed == 0 &&
                        from == e.undoStart + static_cast<int>(e.undoInserted.size());
    if (extend) {
      undoStart = e.undoStart;
      undoRemoved = e.undoRemoved;
      undoInserted = e.undoInserted + std::u16string(text);
    } else if (undo != Undo::Forget) {
      undoRemoved = e.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(removed));
      undoInserted = std::u16string(text);
    }
    // Nothing below throws.
    e.text.swap(next);
    // Undo::Forget leaves nothing to undo.
    e.canUndo = undo != Undo::Forget;
    e.undoTyping = undo == Undo::Typing;
    e.undoStart = undoStart;
    e.undoRemoved.swap(undoRemoved);
    e.undoInserted.swap(undoInserted);
  } catch (const std::bad_alloc&) {
    o.noMemory = true;
    // A failed change reports only the memory error, not the limit.
    o.cut = false;
    return o;
  }
  // The selection collapses after the inserted text, even when that text was cut to fit.
  e.anchor = e.caret = from + static_cast<int>(text.size());
  e.modified = true;
  o.changed = true;
  return o;
}

// Shows the outcome of a change and tells the parent.
void Finish(HWin w, Edit& e, const Outcome& o) {
  // Layout and repaint come before the parent hears of the change. The notices then go in a fixed
  // order: memory error, update and change, then the limit.
  if (o.changed) Refresh(w, e);
  if (o.noMemory) NotifyAll(w, {kEditNotifyErrSpace});
  if (o.changed) NotifyAll(w, {kEditNotifyUpdate, kEditNotifyChange});
  if (o.cut) NotifyAll(w, {kEditNotifyMaxText});
}

void ReplaceSelection(HWin w, Edit& e, std::u16string_view text, Undo undo) {
  Finish(w, e, Replace(e, SelStart(e), SelEnd(e), text, undo, true));
}

bool DoUndo(HWin w, Edit& e) {
  if (!e.canUndo || IsReadOnly(w)) return false;
  const int from = e.undoStart;
  const int to = from + static_cast<int>(e.undoInserted.size());
  // A step that no longer fits the current text is dropped.
  if (from < 0 || to > Length(e)) {
    e.canUndo = false;
    return false;
  }
  Outcome o;
  try {
    std::u16string next = e.text;
    // The removed text is put back where the inserted text stands.
    next.replace(static_cast<std::size_t>(from), e.undoInserted.size(), e.undoRemoved);
    e.text.swap(next);
    e.undoRemoved.swap(e.undoInserted);  // a second undo redoes
    e.undoTyping = false;
    e.anchor = from;
    // After the swap undoInserted holds the text just put back, so the restored text ends up
    // selected.
    e.caret = from + static_cast<int>(e.undoInserted.size());
    e.modified = true;
    o.changed = true;
  } catch (const std::bad_alloc&) {
    o.noMemory = true;
  }
  Finish(w, e, o);
  return o.changed;
}

void Copy(const Edit& e) {
  if (SelStart(e) == SelEnd(e)) return;
  SetClipboardText(std::u16string_view(e.text).substr(static_cast<std::size_t>(SelStart(e)),
                                                       static_cast<std::size_t>(SelEnd(e) - SelStart(e))));
}

void Paste(HWin w, Edit& e) {
  if (IsReadOnly(w)) return;
  const std::optional<std::u16string> clip = GetClipboardText();
  if (!clip) return;
  std::u16string_view text = *clip;
  // A single-line control keeps only the clipboard text before its first '\r' or '\n'; npos from
  // the find that fails lets min pick the other one.
  if (!IsMulti(w)) text = text.substr(0, std::min(text.find(u'\r'), text.find(u'\n')));
  if (text.empty()) return;
  ReplaceSelection(w, e, text, Undo::Record);
}

void DeleteSelection(HWin w, Edit& e) {
  if (IsReadOnly(w) || SelStart(e) == SelEnd(e)) return;
  ReplaceSelection(w, e, u"", Undo::Record);
}

// The place one step before / after `index`, a "\r\n" being one step.
int StepBack(const Edit& e, int index) {
  if (index <= 0) return 0;
  if (index >= 2 && e.text[static_cast<std::size_t>(index - 1)] == u'\n' &&
      e.text[static_cast<std::size_t>(index - 2)] == u'\r') {
    return index - 2;
  }
  return index - 1;
}
int StepForward(const Edit& e, int index) {
  if (index >= Length(e)) return Length(e);
  if (index + 1 < Length(e) && e.text[static_cast<std::size_t>(index)] == u'\r' &&
      e.text[static_cast<std::size_t>(index + 1)] == u'\n') {
    return index + 2;
  }
  return index + 1;
}

void MoveCaret(HWin w, Edit& e, int to, bool extend) {
  e.caret = std::clamp(to, 0, Length(e));
  if (!extend) e.anchor = e.caret;
  // Every caret move ends a typing run, so the next character starts a new undo step.
  e.undoTyping = false;
  Show(w, e);
}

// The place `lines` lines above (negative) or below the caret, at its x.
int LineMove(HWin w, const Edit& e, int lines) {
  const int li = LineOf(e, e.caret);
  const int target = std::clamp(li + lines, 0, static_cast<int>(e.lines.size()) - 1);
  // Moving past the first or last line goes to the start of the text or the end of the last line.
  if (target == li) return lines < 0 ? e.lines.front().start : e.lines.back().end;
  return NearestInLine(w, e, target, PositionOf(w, e, e.caret).x);
}

void KeyDown(HWin w, Edit& e, std::uint32_t key) {
  const bool shift = IsKeyDown(kVkShift);
  const bool control = IsKeyDown(kVkControl);
  const bool multi = IsMulti(w);
  // A page is one line fewer than the visible lines, and at least one.
  const int page = std::max(1, VisibleLines(w, e) - 1);
  switch (key) {
    case kVkLeft:
      MoveCaret(w, e, StepBack(e, e.caret), shift);
      return;
    case kVkRight:
      MoveCaret(w, e, StepForward(e, e.caret), shift);
      return;
    case kVkUp:
      MoveCaret(w, e, multi ? LineMove(w, e, -1) : StepBack(e, e.caret), shift);
      return;
    case kVkDown:
      MoveCaret(w, e, multi ? LineMove(w, e, 1) : StepForward(e, e.caret), shift);
      return;
    case kVkPrior:
      if (multi) MoveCaret(w, e, LineMove(w, e, -page), shift);
      return;
    case kVkNext:
      if (multi) MoveCaret(w, e, LineMove(w, e, page), shift);
      return;
    case kVkHome:
      MoveCaret(w, e, control || !multi ? 0 : e.lines[static_cast<std::size_t>(LineOf(e, e.caret))].start, shift);
      return;
    case kVkEnd:
      MoveCaret(w, e, control || !multi ? Length(e) : e.lines[static_cast<std::size_t>(LineOf(e, e.caret))].end,
                shift);
      return;
    case kVkDelete:
      // Shift+Delete copies and then deletes; on a read-only control only the copy happens, since
      // DeleteSelection checks the style.
      if (shift) {
        Copy(e);
        DeleteSelection(w, e);
      } else if (IsReadOnly(w)) {
        return;
      } else if (SelStart(e) != SelEnd(e)) {
        DeleteSelection(w, e);
      } else if (e.caret < Length(e)) {
        // Deletes one step forward, so a "\r\n" goes as a whole; no limit applies, as the text
        // only shrinks.
        Finish(w, e, Replace(e, e.caret, StepForward(e, e.caret), u"", Undo::Record, false));
      }
      return;
    case kVkInsert:
      if (shift) Paste(w, e);
      if (control) Copy(e);
      return;
    default:
      break;
  }
  // The shortcuts below need Control held without Shift.
  if (!control || shift) return;
  switch (key) {
    // Letter keys are taken as offsets from kVkA.
    case kVkA + ('A' - 'A'):
      e.anchor = 0;
      e.caret = Length(e);
      Show(w, e);
      return;
    case kVkA + ('C' - 'A'):
      Copy(e);
      return;
    case kVkA + ('X' - 'A'):
      Copy(e);
      DeleteSelection(w, e);
      return;
    case kVkA + ('V' - 'A'):
      Paste(w, e);
      return;
    case kVkA + ('Z' - 'A'):
      DoUndo(w, e);
      return;
    default:
      return;
  }
}

void Char(HWin w, Edit& e, char16_t c) {
  if (IsReadOnly(w)) return;
  if (c == u'\b') {
    if (SelStart(e) != SelEnd(e)) {
      DeleteSelection(w, e);
    } else if (e.caret > 0) {
      // Backspace removes one step back, so a "\r\n" before the caret goes as a whole.
      Finish(w, e, Replace(e, StepBack(e, e.caret), e.caret, u"", Undo::Record, false));
    }
    return;
  }
  if (c == u'\r') {
    // Return inserts a "\r\n" pair in a multi-line control and is ignored in a single-line one.
    if (IsMulti(w)) ReplaceSelection(w, e, u"\r\n", Undo::Record);
    return;
  }
  // Other control characters and DEL are dropped.
  if (c < 0x20 || c == 0x7F) return;
  const char16_t one[1] = {c};
  // Undo::Typing lets a run of characters undo as one step.
  ReplaceSelection(w, e, std::u16string_view(one, 1), Undo::Typing);
}

void ScrollLines(HWin w, Edit& e, int delta) {
  const int before = e.topLine;
  e.topLine += delta;
  ClampScroll(w, e);
  // When clamping leaves topLine where it was, nothing is repainted and no notice is sent.
  if (e.topLine == before) return;
  UpdateBar(w, e);
  InvalidateRect(w, nullptr, false);
  NotifyAll(w, {kEditNotifyVScroll});
}

void Paint(HWin w, Edit& e) {
  PaintInfo ps;
  const HDc dc = BeginPaint(w, &ps);
  if (dc == nullptr) return;
  Rect client;
  GetClientRect(w, &client);
  // The whole client area, margins included, is filled before any text is drawn.
  controls::Fill(dc, client, kWhite);
  if (e.font == nullptr || SelectObject(dc, e.font) == nullptr) {
    SelectObject(dc, GetStockObject(StockObject::SystemFont));
  }
  SetBkMode(dc, BkMode::Transparent);
  // Text stays inside the margins.
  const Rect r = TextRect(w);
  const Rect box = GetClipBox(dc);
  // The clip is the paint's clip box cut down to the text rect, shifted by the context origin
  // before it is set.
  const Rect keep{std::max(box.left, r.left), std::max(box.top, r.top), std::min(box.right, r.right),
                  std::min(box.bottom, r.bottom)};
  const Point origin = GetDcOrigin(dc);
  if (!keep.Empty()) {
    SetDcClip(dc, Rect{keep.left + origin.x, keep.top + origin.y, keep.right + origin.x, keep.bottom + origin.y});
    const ColorRef ink = IsWindowEnabled(w) ? kBlack : controls::kGrayTextColor;
    const bool showSelection = e.focused || (GetWindowStyle(w) & kEditStyleNoHideSel) != 0;
    const int a = SelStart(e);
    const int b = SelEnd(e);
    const int first = IsMulti(w) ? e.topLine : 0;
    for (int li = first; li < static_cast<int>(e.lines.size()); ++li) {
      const int y = LineTop(w, e, li);
      // Drawing stops at the first line whose top is below the text area.
      if (y >= r.bottom) break;
      const Line& line = e.lines[static_cast<std::size_t>(li)];
      const int left = LineLeft(w, e, line);
      const std::u16string_view run(e.text.data() + line.start, static_cast<std::size_t>(line.end - line.start));
      SetTextColor(dc, ink);
      TextOut(dc, left, y, run);
      const int sa = std::max(a, line.start);
      const int sb = std::min(b, line.end);
      // The selected part is drawn a second time: first the highlight fill, then the same units in
      // the highlight text colour, at x values taken from the line's extents.
      if (showSelection && sa < sb) {
        const int x0 = left + line.x[static_cast<std::size_t>(sa - line.start)];
        const int x1 = left + line.x[static_cast<std::size_t>(sb - line.start)];
        controls::Fill(dc, Rect{x0, y, x1, y + e.lineHeight}, controls::kHighlightColor);
        SetTextColor(dc, controls::kHighlightTextColor);
        TextOut(dc, x0, y, run.substr(static_cast<std::size_t>(sa - line.start),
                                      static_cast<std::size_t>(sb - sa)));
      }
    }
    // The caret is a one-pixel bar a line high, drawn only while the control has focus.
    if (e.focused) {
      const Point c = PositionOf(w, e, e.caret);
      controls::Fill(dc, Rect{c.x, c.y, c.x + 1, c.y + e.lineHeight}, kBlack);
    }
  }
  EndPaint(w, &ps);
}

LResult TextMessage(HWin w, Edit& e, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgSetText: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      try {
        // The text is read up to its terminator but at most kMaxSetText units; a null pointer
        // gives empty text. The limit is not applied.
        e.text.assign(text != nullptr ? std::u16string_view(text, Utf16Length(text, kMaxSetText))
                                      : std::u16string_view());
      } catch (const std::bad_alloc&) {
        NotifyAll(w, {kEditNotifyErrSpace});
        return 0;
      }
      // Setting text resets the selection, the scroll position, the undo step and the modified
      // flag.
      e.anchor = e.caret = 0;
      e.scrollX = 0;
      e.topLine = 0;
      e.canUndo = false;
      e.undoTyping = false;
      e.undoRemoved.clear();
      e.undoInserted.clear();
      e.modified = false;
      Refresh(w, e);
      // A single-line control also sends a change notice; a multi-line one sends only the update.
      if (IsMulti(w)) {
        NotifyAll(w, {kEditNotifyUpdate});
      } else {
        NotifyAll(w, {kEditNotifyUpdate, kEditNotifyChange});
      }
      return 1;
    }
    case kMsgGetTextLength:
      return Length(e);
    case kMsgGetText: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      // Copies at most wParam - 1 units and always terminates the buffer: wParam 4 with "hello"
      // gives "hel" and returns 3.
      const std::size_t n = std::min<std::size_t>(e.text.size(), wParam - 1);
      std::copy_n(e.text.data(), n, buffer);
      buffer[n] = u'\0';
      return static_cast<LResult>(n);
    }
    default:
      return 0;
  }
}

LResult EditMessage(HWin w, Edit& e, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kEditGetSel: {
      const int a = SelStart(e);
      const int b = SelEnd(e);
      if (auto* start = reinterpret_cast<std::uint32_t*>(wParam)) *start = static_cast<std::uint32_t>(a);
      if (auto* end = reinterpret_cast<std::uint32_t*>(lParam)) *end = static_cast<std::uint32_t>(b);
      // The optional pointers get both ends as full 32-bit values; the packed result caps each end
      // at 0xFFFF.
      return PackPoint16(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
    }
    case kEditSetSel: {
      const int start = IndexArg(wParam);
      const int end = IndexArg(static_cast<std::uintptr_t>(lParam));
      // Any index outside the text means the end of the text.
      const auto place = [&e](int i) { return i < 0 || i > Length(e) ? Length(e) : i; };
      // A start of -1 collapses the selection onto the caret.
      if (start == -1) {
        e.anchor = e.caret;
      } else {
        e.anchor = place(start);
        e.caret = place(end);
      }
      e.undoTyping = false;
      Show(w, e);
      return 1;
    }
    case kEditScrollCaret:
      Show(w, e);
      return 1;
    case kEditGetModify:
      return e.modified ? 1 : 0;
    case kEditSetModify:
      e.modified = wParam != 0;
      return 0;
    case kEditGetLineCount:
      return static_cast<LResult>(e.lines.size());
    case kEditLineIndex: {
      // A negative line number means the caret's line; a line past the last one gives -1.
      const int li = IndexArg(wParam) < 0 ? LineOf(e, e.caret) : IndexArg(wParam);
      if (li >= static_cast<int>(e.lines.size())) return -1;
      return e.lines[static_cast<std::size_t>(li)].start;
    }
    case kEditLineLength: {
      const int index = IndexArg(wParam);
      // Returns the shown length of the line holding that character, without its line break.
      if (index < 0 || index > Length(e)) return 0;
      const Line& line = e.lines[static_cast<std::size_t>(LineOf(e, index))];
      return line.end - line.start;
    }
    case kEditLineFromChar: {
      const int index = IndexArg(wParam);
      return LineOf(e, index < 0 ? e.caret : std::min(index, Length(e)));
    }
    case kEditReplaceSel: {
      if (IsReadOnly(w)) return 0;
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      const std::u16string_view run =
          text != nullptr ? std::u16string_view(text, Utf16Length(text, kMaxSetText)) : std::u16string_view();
      ReplaceSelection(w, e, run, wParam != 0 ? Undo::Record : Undo::Forget);
      return 0;
    }
    case kEditLimitText: {
      // Zero or a negative value restores the default; text already longer than the new limit is
      // kept.
      const long long limit = static_cast<long long>(IndexArg(wParam));
      e.limit = limit <= 0 ? kEditDefaultLimit : static_cast<int>(limit);
      return 0;
    }
    case kEditGetLimitText:
      return e.limit;
    case kEditCanUndo:
      return e.canUndo && !IsReadOnly(w) ? 1 : 0;
    case kEditUndo:
    case kMsgUndo:
      return DoUndo(w, e) ? 1 : 0;
    case kEditEmptyUndoBuffer:
      e.canUndo = false;
      e.undoTyping = false;
      e.undoRemoved.clear();
      e.undoInserted.clear();
      return 0;
    case kEditGetFirstVisibleLine: {
      // For a single line, returns the first unit whose position is not scrolled off to the left.
      if (IsMulti(w)) return e.topLine;
      const Line& line = e.lines.front();
      const int left = LineLeft(w, e, line);
      const int edge = TextRect(w).left;
      for (int i = 0; i <= line.end; ++i) {
        if (left + line.x[static_cast<std::size_t>(i)] >= edge) return i;
      }
      return line.end;
    }
    case kEditSetReadOnly: {
      const std::uint32_t style = GetWindowStyle(w);
      SetWindowStyle(w, wParam != 0 ? style | kEditStyleReadOnly : style & ~kEditStyleReadOnly);
      InvalidateRect(w, nullptr, false);
      return 1;
    }
    case kEditPosFromChar: {
      const int index = IndexArg(wParam);
      if (index < 0 || index > Length(e)) return -1;
      const Point p = PositionOf(w, e, index);
      return PackPoint16(p.x, p.y);
    }
    case kEditCharFromPos: {
      const Point p = PointArg(lParam);
      const int li = LineAtY(w, e, p.y);
      // The character index goes in the low half and the line in the high half.
      return PackPoint16(NearestInLine(w, e, li, p.x), li);
    }
    case kMsgCut:
      if (!IsReadOnly(w)) {
        Copy(e);
        DeleteSelection(w, e);
      }
      return 0;
    case kMsgCopy:
      Copy(e);
      return 0;
    case kMsgPaste:
      Paste(w, e);
      return 0;
    case kMsgClear:
      DeleteSelection(w, e);
      return 0;
    default:
      return 0;
  }
}

LResult EditProc(HWin w, std::uint32_t message, WParam wParam, LParam lParam) {
  if (message == kMsgCreate) {
    // The creation title becomes the first text, without the limit applied.
    const auto* info = reinterpret_cast<const CreateInfo*>(lParam);
    auto* e = new (std::nothrow) Edit;
    // Returning -1 makes creation fail.
    if (e == nullptr) return -1;
    try {
      if (info != nullptr) e->text.assign(info->title);
    } catch (const std::bad_alloc&) {
      delete e;
      return -1;
    }
    SetWindowUserData(w, reinterpret_cast<LParam>(e));
    Layout(w, *e);
    return 0;
  }
  Edit* e = EditOf(w);
  if (e == nullptr) return DefaultWindowProc(w, message, wParam, lParam);
  switch (message) {
    case kMsgDestroy:
      // Capture is given up so it does not outlast the control.
      if (GetCapture() == w) ReleaseCapture();
      // The user data is cleared before the delete, so later messages find null and go to the
      // default procedure.
      SetWindowUserData(w, 0);
      delete e;
      return 0;
    case kMsgPaint:
      Paint(w, *e);
      return 0;
    case kMsgEraseBackground:
      return 1;  // the paint fills everything
    case kMsgSize:
      Refresh(w, *e);
      return 0;
    case kMsgEnable:
      InvalidateRect(w, nullptr, false);
      return 0;
    case kMsgSetFont:
      e->font = reinterpret_cast<HFont>(wParam);
      Refresh(w, *e);
      // A nonzero lParam asks for an immediate repaint.
      if (lParam != 0) UpdateWindow(w);
      return 0;
    case kMsgGetFont:
      return reinterpret_cast<LResult>(e->font);
    case kMsgSetText:
    case kMsgGetText:
    case kMsgGetTextLength:
      return TextMessage(w, *e, message, wParam, lParam);
    case kMsgGetDialogCode: {
      LResult code = kDlgCodeWantChars | kDlgCodeHasSetSel | kDlgCodeWantArrows;
      const std::uint32_t style = GetWindowStyle(w);
      // A multi-line control with the want-return style also asks for all keys.
      if ((style & kEditStyleMultiLine) != 0 && (style & kEditStyleWantReturn) != 0) code |= kDlgCodeWantAllKeys;
      return code;
    }
    case kMsgSetFocus:
      e->focused = true;
      Show(w, *e);
      NotifyAll(w, {kEditNotifySetFocus});
      return 0;
    case kMsgKillFocus:
      e->focused = false;
      e->tracking = false;
      InvalidateRect(w, nullptr, false);
      NotifyAll(w, {kEditNotifyKillFocus});
      return 0;
    case kMsgKeyDown:
      KeyDown(w, *e, static_cast<std::uint32_t>(wParam));
      return 0;
    case kMsgChar:
      Char(w, *e, static_cast<char16_t>(wParam));
      return 0;
    case kMsgLButtonDown: {
      if (GetFocus() != w) SetFocus(w);
      e = EditOf(w);  // the focus notices may have changed everything
      if (e == nullptr) return 0;
      // With Shift held, the press extends the selection from the anchor.
      MoveCaret(w, *e, IndexAt(w, *e, PointArg(lParam)), IsKeyDown(kVkShift));
      e->tracking = true;
      // Capture keeps moves coming while the stylus drags outside the control.
      SetCapture(w);
      return 0;
    }
    case kMsgMouseMove:
      if (e->tracking) MoveCaret(w, *e, IndexAt(w, *e, PointArg(lParam)), true);
      return 0;
    case kMsgLButtonUp:
      if (e->tracking) {
        e->tracking = false;
        if (GetCapture() == w) ReleaseCapture();
      }
      return 0;
    case kMsgCaptureChanged:
      // Losing capture any other way also ends selecting.
      e->tracking = false;
      return 0;
    case kMsgMouseWheel: {
      if (!IsMulti(w)) return DefaultWindowProc(w, message, wParam, lParam);
      // The signed delta in the high word adds up across messages, so two half-notch moves make
      // one notch; C++ division truncates, so the remainder keeps its sign. Each notch scrolls
      // kEditWheelLines, turning the wheel forward moves the text up.
      e->wheelRest += static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
      const int notches = e->wheelRest / kWheelDelta;
      e->wheelRest -= notches * kWheelDelta;
      if (notches != 0) ScrollLines(w, *e, -notches * kEditWheelLines);
      return 0;
    }
    case kMsgVScroll: {
      if (!IsMulti(w)) return 0;
      const int page = std::max(1, VisibleLines(w, *e) - 1);
      const int position = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
      switch (wParam & 0xFFFF) {
        case kScrollLineUp:
          ScrollLines(w, *e, -1);
          break;
        case kScrollLineDown:
          ScrollLines(w, *e, 1);
          break;
        case kScrollPageUp:
          ScrollLines(w, *e, -page);
          break;
        case kScrollPageDown:
          ScrollLines(w, *e, page);
          break;
        case kScrollThumbTrack:
        case kScrollThumbPosition:
          // Thumb messages carry an absolute line, turned here into a delta from topLine.
          ScrollLines(w, *e, position - e->topLine);
          break;
        case kScrollTop:
          ScrollLines(w, *e, -e->topLine);
          break;
        case kScrollBottom:
          // Scrolling by the full line count lets ClampScroll stop at the last full page.
          ScrollLines(w, *e, static_cast<int>(e->lines.size()));
          break;
        default:
          break;
      }
      return 0;
    }
    default:
      break;
  }
  // Edit messages and the clipboard and undo messages are recognised by their ranges.
  if ((message >= kEditGetSel && message <= kEditCharFromPos) || (message >= kMsgCut && message <= kMsgUndo)) {
    return EditMessage(w, *e, message, wParam, lParam);
  }
  return DefaultWindowProc(w, message, wParam, lParam);
}

}  // namespace

// Registers EditProc under the edit class name; the result tells whether the class is available.
bool EnsureEditClass() { return EnsureWindowClass(kClassEdit, EditProc); }

}  // namespace pf
