// Painting the index list with its icons, hit testing taps, scrolling.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/startup.h"
#include "content/article_document.h"
#include "content/book_code.h"
#include "index/index_list.h"
#include "platform/gdi.h"

namespace {

constexpr int kIconSize = 9;
constexpr int kIconGap = 4;
// The text, the gap and the icon: one indent step.
constexpr int kIconReach = kIconGap + kIconSize;
constexpr unsigned kBitmapClosed = 0;  // 201 in App.IndexBitmaps
constexpr unsigned kBitmapOpen = 1;    // 202
constexpr unsigned kBitmapPage = 2;    // 203

bool HasTable(const IndexList* list) {
  return list != nullptr && list->document != nullptr && list->lines != nullptr;
}

// Bounded by lineCount as well as by the terminator's 0 flags, so a walk stops at the table's end
// even where no terminator follows.
bool IsLine(const IndexList* list, std::size_t i) { return i < list->lineCount && list->lines[i].flags != 0; }
bool IsVisible(const IndexLine& line) { return (line.flags & kIndexVisible) != 0; }

// The line after the first topLine visible lines (the terminator line when
// there are fewer).
std::size_t PassTopLines(const IndexList* list) {
  // Hidden lines are stepped over without counting. For example, with topLine 2 and lines visible,
  // hidden, visible, visible, index 2 makes passed 2, so the walk returns 3.
  std::size_t i = 0;
  int passed = 0;
  while (passed < list->topLine && IsLine(list, i)) {
    if (IsVisible(list->lines[i])) ++passed;
    ++i;
  }
  return i;
}

// A line whose text would reach past documentSize is not drawn, but it still takes its height, so
// the lines below keep their places.
bool InDocument(const IndexList* list, const IndexLine& line) {
  return static_cast<std::size_t>(line.textOffset) + line.textLength <= list->documentSize;
}

}  // namespace

int PaintIndexList(IndexList* list, bool erase) {
  if (!HasTable(list) || HasShutDown()) return -1;
  list->paintedCount = 0;
  int heightLeft = list->height;
  // After sections close, topLine can exceed the visible lines; it falls back to maxTopLine.
  if (list->topLine > list->visibleCount) list->topLine = list->maxTopLine;
  const std::size_t start = PassTopLines(list);
  // SelectIndexFont with setColour changes the text colour, so the colour saved here is restored
  // on every return after it.
  const pf::ColorRef colour = pf::GetTextColor(list->dc);
  SharedConverter.base = App.Font.FontAsciiBase;
  // When start is the terminator line, its flags of 0 still select a font, so `previous` holds a
  // font that can be put back.
  std::uint8_t style = list->lines[start].flags;
  pf::HFont previous = SelectIndexFont(list, style, true);
  if (HasShutDown()) {
    pf::SetTextColor(list->dc, colour);
    return -1;
  }
  if (erase) {
    pf::FillRect(list->dc, pf::Rect{list->left, list->top, list->left + list->width, list->top + list->height},
                 pf::GetStockObject(pf::StockObject::WhiteBrush));
  }
  int y = list->top;
  int lastId = -1;  // no entry drawn yet (an id of 0 gets its icon too)
  for (std::size_t i = start; IsLine(list, i); ++i) {
    const IndexLine& line = list->lines[i];
    if (!IsVisible(line)) continue;  // hidden lines take no room
    // Only whole lines are drawn: painting stops at the first visible line that does not fit, so
    // paintedCount counts full lines only.
    if (heightLeft < line.height) break;
    // A font is selected only when the font key changes from the last line drawn.
    if ((line.flags & kStyleFontKeyMask) != (style & kStyleFontKeyMask)) {
      SelectIndexFont(list, line.flags, true);
      if (HasShutDown()) break;
    }
    style = line.flags;
    // Wrapped lines of one entry share its id, so only the first of them drawn gets the icon.
    if (line.id != lastId) {
      DrawEntryIcon(list, line, y);
      lastId = line.id;
    }
    if (InDocument(list, line)) {
      DrawRun(list->dc, list->document + line.textOffset, line.textLength, line.x, y, line.width, line.height);
      if (HasShutDown()) break;  // no memory for the conversion: the program is closing
    }
    y += line.height;
    heightLeft -= line.height;
    ++list->paintedCount;
  }
  pf::SelectObject(list->dc, previous);
  pf::SetTextColor(list->dc, colour);
  return 0;
}

void DrawEntryIcon(IndexList* list, const IndexLine& line, int y) {
  if (list == nullptr) return;
  unsigned which = kBitmapPage;
  if ((line.id & kIndexIdHeading) != 0) which = (line.flags & kIndexOpen) != 0 ? kBitmapOpen : kBitmapClosed;
  const pf::HBitmap bitmap = App.IndexBitmaps[which];
  if (bitmap == nullptr) return;
  const pf::HDc memory = pf::CreateCompatibleDc(list->dc);
  if (memory == nullptr) return;
  const pf::HObj old = pf::SelectObject(memory, bitmap);
  // Centres the icon in the cell: a height of 16 gives (16 - 9) / 2 = 3, and a line shorter than 9
  // pixels gives an offset clamped to 0.
  const int offset = (line.height - kIconSize) / 2;
  pf::BitBlt(list->dc, line.x + line.width + kIconGap, y + std::max(offset, 0), kIconSize, kIconSize, memory, 0, 0,
             pf::RasterOp::SrcCopy);
  pf::SelectObject(memory, old);
  pf::DeleteDc(memory);
}

int HitTestIndexList(IndexList* list, int x, int y) {
  if (!HasTable(list)) return 0;
  if (x < list->left || x > list->left + list->width || y < list->top || y > list->top + list->height) return 0;
  int bottom = list->top;
  int heightLeft = list->height;
  std::size_t i = PassTopLines(list);
  // `bottom` adds up the heights of visible lines, and the first line whose bottom reaches y is
  // hit. With top 0 and heights of 16, y 20 passes 16 and stops at 32, the second line.
  for (;; ++i) {
    if (!IsLine(list, i)) return kIndexHitBelow;
    const IndexLine& line = list->lines[i];
    if (!IsVisible(line)) continue;
    if (heightLeft < line.height) return kIndexHitBelow;
    heightLeft -= line.height;
    bottom += line.height;
    if (y <= bottom) break;
  }
  const IndexLine& hit = list->lines[i];
  // The hit area spans the text, the gap and the icon. A lesson link returns its number; any other
  // entry goes to ToggleHeader.
  if (x >= hit.x && x <= hit.x + hit.width + kIconReach) {
    if ((hit.id & kIndexIdLink) != 0) return hit.id & kIndexIdNumberMask;
    return ToggleHeader(list, i);
  }
  // A heading also toggles on a tap anywhere right of its text, beyond the icon.
  if ((hit.id & kIndexIdHeading) != 0 && x > hit.x + hit.width) return ToggleHeader(list, i);
  return 0;
}

void ScrollIndexList(IndexList* list, int delta) {
  if (list == nullptr) return;
  // Clamping makes a delta past either end stop at 0 or maxTopLine, and when nothing moves there
  // is no repaint.
  const int wanted = std::clamp(static_cast<int>(list->topLine) + delta, 0, static_cast<int>(list->maxTopLine));
  if (wanted == list->topLine) return;
  list->topLine = static_cast<std::uint16_t>(wanted);
  PaintIndexList(list, true);
}
