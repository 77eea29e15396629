#pragma once
// The index list: the IndexDocument (the course's table of contents) laid out
// into IndexLine records for the "Choose Section" dialog, right-aligned and
// indented by level, with its own font cache; the rules by which sections
// open and close; and painting, hit testing and scrolling of the list.
//
// IndexDocument: records of id (16-bit little-endian: 0x8000 heading, 0x4000
// lesson link, low 14 bits the number), StyleByte, level, BookCode text and a
// 0 byte, ended by the first StyleByte 0. Every walk is bounded by the size
// the document was handed over with (and by 65536 bytes): a record that does
// not fit ends the document like a terminator, so a damaged document is laid
// out as far as it is sound and never read past its end.
//
// Lines: the table holds lineCount lines and after them a terminator line whose
// fields are all 0; every walk ends at the first line whose flags is 0. A line's
// flags is its entry's StyleByte: 0x80 visible, 0x40 open (a heading), both
// changed at run time; visibleCount always equals the number of lines with
// 0x80. Hidden lines take no room anywhere: not in painting, hit testing nor in
// maxTopLine. The indent of a line is left + width (of the list) - x - width
// (of the line).
//
// Ownership: the list owns its document from the first layout that takes it,
// its table and its font records with their fonts; DestroyIndexList releases
// them. The drawing context is the dialog's, not owned. Every block comes from
// CheckedAlloc; when an allocation fails the user has been told and ShutDown
// has run (which does not know the list: the list stays sound and is still
// destroyed by its owner), and the operation stops at once.
//
// GUI thread only. Every operation that selects a font or colour into the
// context puts the previous one back before it returns.

#include <cstddef>
#include <cstdint>

#include "app/app_state.h"
#include "platform/gdi.h"
#include "platform/handles.h"
#include "view/article_view.h"  // FontVariant: the font cache record shared with the view

// One laid-out line; an entry too wide for the list takes several lines, all
// with the entry's id.
struct IndexLine {
  std::uint16_t textOffset;  // document offset of the first text byte shown
  std::uint16_t textLength;  // text bytes on the line
  std::uint16_t x;           // left edge of the text, client coordinates
  std::uint16_t width;       // pixels of text
  std::uint16_t height;      // cell height of the line's font
  std::uint16_t id;          // the entry's id
  std::uint8_t flags;        // the entry's StyleByte; 0x80 and 0x40 change at run time
};

struct IndexList {
  IndexLine* lines;            // owned; room for capacity + 1 lines, or null
  pf::HDc dc;                  // the dialog's drawing context, not owned
  std::uint8_t* document;      // owned, or null
  std::int32_t paintedCount;   // lines drawn by the last paint: the page size
  char16_t fontFace[32];       // FontName taken at creation
  std::int32_t fontSize;       // FontSize taken at creation
  FontVariant* fonts;          // owned list, newest first
  std::int32_t left;
  std::int32_t top;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t topLine;       // visible lines above the first line drawn
  std::uint16_t visibleCount;  // lines whose flags has 0x80
  std::uint16_t lineCount;     // lines in the table
  std::uint16_t capacity;      // lines the table holds before it must grow
  std::uint16_t maxTopLine;    // highest useful topLine
  // Bytes of `document` that may be read (the loader's plainLength + 2).
  std::size_t documentSize;
};

// Layout results (callers tell zero from non-zero).
constexpr int kIndexOk = 0;
constexpr int kIndexNoDocument = 2;
constexpr int kIndexNoList = -1;
constexpr int kIndexRefused = 65532;      // -4 as a 16-bit value
constexpr int kIndexOutOfMemory = 65534;  // -2 as a 16-bit value
constexpr int kIndexGrowFailed = -2;

constexpr std::uint16_t kIndexLineGrowth = 128;
constexpr int kIndexIndentStep = 13;       // pixels per level
constexpr std::uint8_t kIndexVisible = 0x80;
constexpr std::uint8_t kIndexOpen = 0x40;
// The lowest 32-bit value: a tap inside the list below its last line.
constexpr int kIndexHitBelow = static_cast<int>(0x80000000u);

constexpr pf::ColorRef kIndexBlue = pf::Rgb(0, 0, 255);
constexpr pf::ColorRef kIndexBlack = pf::Rgb(0, 0, 0);

// ---------------------------------------------------------------------------
// The list and its layout

// A new empty list drawing through `dc`, or null without `dc` or when memory
// ran out. `rect` is left, top, right, bottom (null: all 0); `block` (null:
// empty face, size 0) gives the face and size. With `initialCapacity` c > 0 the
// table gets room for c + 1 lines, the first one zeroed.
IndexList* CreateIndexList(pf::HDc dc, const pf::Rect* rect, const FontBlock* block,
                           std::uint16_t initialCapacity);

// Stores the size and lays the list's document out again: every visible and
// open bit falls back to the document's (wrap it in CaptureExpandState and
// RestoreExpandState). -1 without a list; otherwise LayoutIndexList's result.
int SetIndexListSize(IndexList* list, int width, int height);

// Lays `document` out (`documentSize` bytes may be read). Results:
//   0      laid out; the list owns `document`
//   2      no document; with `releaseOld` the list's document is released
//          and its table emptied
//   -1     no list
//   65532  refused: the first record is the terminator, has an empty text or
//          does not fit; the list is unchanged and `document` stays the caller's
//   65534  memory ran out (or the table cannot grow beyond 65534 lines): the
//          list owns `document` and keeps the lines made so far
// A different document the list held before is released whatever
// `releaseOld` says (the list is its only owner). Every entry is taken as
// right-to-left: its text is reversed, cut at spaces into lines that fit
// width - 13 x level (no indent when that is not smaller than the width), and
// every line takes at least one byte, so layout ends whatever the width. An
// entry whose StyleByte has no bit besides 0x80 and 0x40 (no font key; only a
// damaged document has one) gets no line: hidden or closed, its flags would
// be 0 and end the table.
int LayoutIndexList(IndexList* list, std::uint8_t* document, std::size_t documentSize, bool releaseOld);

// Grows the table by 128 lines. 0; -2 when memory ran out or the table is at
// its largest (the old table stays, ended at capacity); -1 without a list.
int GrowIndexLines(IndexList* list);

// Selects the font of StyleByte `style` (its low five bits) into the list's
// context, making the cache record and font on first use; with `setColour`
// the text colour becomes blue for 0x04 with 0x08, black otherwise. Returns
// the font selected before; null when memory ran out (or there is no list).
pf::HFont SelectIndexFont(IndexList* list, std::uint8_t style, bool setColour);

// Deletes every font of the cache; the records stay without fonts.
void ReleaseIndexFonts(IndexList* list);

// Computes maxTopLine: the visible lines above the lowest run of visible lines
// that fits the height. Returns it, or -1 (maxTopLine unchanged) when there
// is no list, table or visible line.
int ComputeMaxTopLine(IndexList* list);

// Releases the document, the table and the fonts with their records, and with
// `releaseRecord` the list itself. Null is allowed.
void DestroyIndexList(IndexList* list, bool releaseRecord);

// The indent of line `index` (see above).
int IndexLineIndent(const IndexList* list, std::size_t index);

// ---------------------------------------------------------------------------
// Opening and closing sections

// Snapshot of the visible and open state: (id, open bit) pairs, one per run of
// visible lines sharing an id, in table order, ended by an id of 0. Owned by
// the caller (ReleaseBlock).
struct ExpandPair {
  std::uint16_t id;
  std::uint16_t open;  // 0 or 0x40
};

// A new snapshot, or null when there is nothing visible or memory ran out.
ExpandPair* CaptureExpandState(const IndexList* list);
// Sets again (only adds) the visible and open bits of the snapshot's runs,
// matched in table order. 0; -1 without a document, table or snapshot.
int RestoreExpandState(IndexList* list, const ExpandPair* state);
// Makes the lines from `line` on in `direction` (+1, -1) with its id visible;
// a heading made visible so is closed.
void ShowEntryLines(IndexList* list, std::size_t line, int direction);
// Puts lesson `lesson` in view when the dialog opens: its line, the entry
// after it and the entries on the path to it become visible.
void OpenLessonEntry(IndexList* list, int lesson);
// Opens or closes the heading of line `line`, repaints the list and returns
// the heading's number negated. Lines of the heading's own wrapped text stay
// visible either way; a heading with nothing deeper after it (an empty
// section) only changes its own open bit.
int ToggleHeader(IndexList* list, std::size_t line);

// ---------------------------------------------------------------------------
// Painting, hit testing, scrolling

// Draws the visible lines that fit from topLine (pulled back to maxTopLine
// when it lies beyond visibleCount), each entry's icon next to the first of
// its lines drawn; with `erase` the list's rectangle is filled white first.
// Sets paintedCount. 0; -1 without a list, document or table.
int PaintIndexList(IndexList* list, bool erase);
// Copies the entry's 9 x 9 icon (201 closed heading, 202 open heading, 203
// anything else) 4 pixels right of the line's text at `y`.
void DrawEntryIcon(IndexList* list, const IndexLine& line, int y);
// What a tap at (x, y) hits: a lesson number > 0; 0 nothing; a toggled
// heading's number negated; kIndexHitBelow below the last line that fits.
int HitTestIndexList(IndexList* list, int x, int y);
// Moves topLine by `delta`, clamped to 0 .. maxTopLine; repaints when it moved.
void ScrollIndexList(IndexList* list, int delta);
