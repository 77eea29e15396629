// Opening and closing the sections of the index list: the snapshot kept
// across a new layout, showing an entry's lines, putting the current lesson in
// view, and toggling a heading.

#include <cstddef>
#include <cstdint>

#include "content/article_document.h"
#include "index/index_list.h"

namespace {

bool HasTable(const IndexList* list) {
  return list != nullptr && list->document != nullptr && list->lines != nullptr;
}

// The table ends at lineCount or at the first line whose flags are all 0, whichever comes first.
bool IsLine(const IndexList* list, std::size_t i) { return i < list->lineCount && list->lines[i].flags != 0; }

// Show and Hide change visibleCount only when the visible flag really flips, so a line shown twice
// is counted once.
void Show(IndexList* list, IndexLine& line) {
  if ((line.flags & kIndexVisible) != 0) return;
  line.flags |= kIndexVisible;
  ++list->visibleCount;
}

void Hide(IndexList* list, IndexLine& line) {
  if ((line.flags & kIndexVisible) == 0) return;
  line.flags &= static_cast<std::uint8_t>(~kIndexVisible);
  --list->visibleCount;
}

}  // namespace

// One pair per run of visible lines sharing an id, with its open flag, in line order and ended by
// a 0 id; counted in one pass, filled in a second. Null when nothing is visible or memory ran out.
ExpandPair* CaptureExpandState(const IndexList* list) {
  if (!HasTable(list) || list->lineCount == 0) return nullptr;
  std::size_t count = 0;
  std::uint16_t last = 0;
  for (std::size_t i = 0; IsLine(list, i); ++i) {
    const IndexLine& line = list->lines[i];
    if ((line.flags & kIndexVisible) == 0 || line.id == last) continue;
    last = line.id;
    ++count;
  }
  if (count == 0) return nullptr;
  auto* state = static_cast<ExpandPair*>(CheckedAlloc((count + 1) * sizeof(ExpandPair)));
  if (state == nullptr) return nullptr;
  std::size_t n = 0;
  last = 0;
  for (std::size_t i = 0; IsLine(list, i); ++i) {
    const IndexLine& line = list->lines[i];
    if ((line.flags & kIndexVisible) == 0 || line.id == last) continue;
    last = line.id;
    state[n++] = ExpandPair{line.id, static_cast<std::uint16_t>(line.flags & kIndexOpen)};
  }
  state[n] = ExpandPair{0, 0};
  return state;
}

// The cursor only moves forward, so the pairs must come in line order, as CaptureExpandState makes
// them; each pair shows all adjacent lines with its id and adds its open flag, never clearing one.
int RestoreExpandState(IndexList* list, const ExpandPair* state) {
  if (!HasTable(list) || state == nullptr) return -1;
  std::size_t cursor = 0;
  for (const ExpandPair* pair = state; pair->id != 0; ++pair) {
    while (IsLine(list, cursor) && list->lines[cursor].id != pair->id) ++cursor;
    if (!IsLine(list, cursor)) break;  // this pair and every later one change nothing
    const auto wanted = static_cast<std::uint8_t>(kIndexVisible | (pair->open & kIndexOpen));
    for (;;) {
      IndexLine& line = list->lines[cursor];
      Show(list, line);
      line.flags |= wanted;
      if (!IsLine(list, cursor + 1) || list->lines[cursor + 1].id != pair->id) break;
      ++cursor;
    }
  }
  ComputeMaxTopLine(list);
  return 0;
}

// Walks from `line` by `direction` (+1 or -1) over the adjacent lines with its id; a heading shown
// here starts closed.
void ShowEntryLines(IndexList* list, std::size_t line, int direction) {
  if (!HasTable(list) || !IsLine(list, line)) return;
  const std::uint16_t id = list->lines[line].id;
  for (std::size_t i = line; IsLine(list, i) && list->lines[i].id == id; i += static_cast<std::size_t>(direction)) {
    IndexLine& l = list->lines[i];
    if ((l.flags & kIndexVisible) == 0) {
      Show(list, l);
      if ((l.id & kIndexIdHeading) != 0) l.flags &= static_cast<std::uint8_t>(~kIndexOpen);
    }
    if (i == 0 && direction < 0) break;
  }
}

void OpenLessonEntry(IndexList* list, int lesson) {
  if (lesson == 0 || !HasTable(list)) return;
  std::size_t p = 0;
  // The entry is the first non-heading line whose number is the lesson; an entry already visible
  // is left as it is.
  while (IsLine(list, p) && ((list->lines[p].id & kIndexIdHeading) != 0 ||
                             (list->lines[p].id & kIndexIdNumberMask) != lesson)) {
    ++p;
  }
  if (!IsLine(list, p) || (list->lines[p].flags & kIndexVisible) != 0) return;
  ShowEntryLines(list, p, +1);
  std::size_t after = p;
  while (IsLine(list, after) && list->lines[after].id == list->lines[p].id) ++after;
  // The lines of the entry that follows are shown as well.
  if (IsLine(list, after)) ShowEntryLines(list, after, +1);
  // Walking back from p to 0, each line less indented than all seen so far is shown with its id's
  // lines: with p at indent 3, the nearest lines above at indents 2, 1 and 0.
  int target = IndexLineIndent(list, p);
  for (std::size_t i = p + 1; i-- > 0;) {
    const int indent = IndexLineIndent(list, i);
    if (indent < target) {
      target = indent;
      ShowEntryLines(list, i, -1);
    }
  }
  ComputeMaxTopLine(list);
}

int ToggleHeader(IndexList* list, std::size_t line) {
  if (!HasTable(list) || !IsLine(list, line)) return 0;
  const std::uint16_t id = list->lines[line].id;
  const int ownIndent = IndexLineIndent(list, line);
  // The lines of the heading's own text (a wrapped heading): they carry its id
  // and its indent, belong to the heading and stay as they are.
  std::size_t first = line;
  while (first > 0 && list->lines[first - 1].id == id && IndexLineIndent(list, first - 1) == ownIndent) --first;
  std::size_t last = line;
  while (IsLine(list, last + 1) && list->lines[last + 1].id == id && IndexLineIndent(list, last + 1) == ownIndent) {
    ++last;
  }
  // The first line's open flag decides the direction, and every line of the heading's own text
  // gets the same flag.
  const bool wasOpen = (list->lines[first].flags & kIndexOpen) != 0;
  for (std::size_t i = first; i <= last; ++i) {
    if (wasOpen) {
      list->lines[i].flags &= static_cast<std::uint8_t>(~kIndexOpen);
    } else {
      list->lines[i].flags |= kIndexOpen;
    }
  }
  const std::uint16_t visibleBefore = list->visibleCount;
  std::size_t i = last + 1;
  // A heading with nothing deeper after it heads an empty section: the lines
  // after it belong to other sections and are left alone.
  if (IsLine(list, i) && IndexLineIndent(list, i) > ownIndent) {
    int target = IndexLineIndent(list, i);
    for (; IsLine(list, i); ++i) {
      IndexLine& l = list->lines[i];
      const int indent = IndexLineIndent(list, i);
      if (indent < target) break;
      if ((l.id & kIndexIdNumberMask) == (id & kIndexIdNumberMask) && indent == target && IsLine(list, i + 1)) {
        target = IndexLineIndent(list, i + 1);
      }
      // Closing hides every line until the indent falls below the target; opening shows only lines
      // at the target indent and leaves deeper ones as they are.
      if (wasOpen) {
        Hide(list, l);
      } else if (indent == target) {
        Show(list, l);
      }
    }
  }
  // The scroll limit is recomputed only when a line changed visibility; the repaint happens
  // anyway, as the open flags changed.
  if (list->visibleCount != visibleBefore) ComputeMaxTopLine(list);
  PaintIndexList(list, true);
  // The heading's number negated, 12 giving -12: never above 0, unlike a lesson number.
  return -static_cast<int>(id & kIndexIdNumberMask);
}
