// The index list record, its font cache and its layout.

#include "index/index_list.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <span>

#include "app/startup.h"
#include "content/article_document.h"
#include "content/book_code.h"
#include "platform/font.h"

namespace {

// Offsets are 16 bits wide: nothing at or beyond 65536 is read.
constexpr std::size_t kMaxDocumentSpan = 0x10000;
// The largest table: lineCount and capacity are 16-bit and the terminator
// line needs a place after the last line.
constexpr std::size_t kMaxCapacity = 0xFFFE;
constexpr std::uint8_t kSpace = 0x20;
// The scratch buffer's first size: longer than any text of the course's index.
constexpr std::size_t kScratchSize = 256;

IndexLine* NewLineTable(std::size_t capacity) {
  void* block = CheckedAlloc((capacity + 1) * sizeof(IndexLine));
  if (block == nullptr) return nullptr;
  auto* lines = static_cast<IndexLine*>(block);
  std::uninitialized_value_construct_n(lines, capacity + 1);
  return lines;
}

std::span<const std::uint8_t> DocumentSpan(const std::uint8_t* document, std::size_t size) {
  if (document == nullptr) return {};
  return {document, std::min(size, kMaxDocumentSpan)};
}

void EmptyTable(IndexList* list) {
  if (list->lines != nullptr) list->lines[0] = IndexLine{};
  list->lineCount = 0;
  list->visibleCount = 0;
}

// SelectIndexFont with running out of memory told apart from a null previous
// font. False when memory ran out.
bool SelectVariant(IndexList* list, std::uint8_t style, bool setColour, pf::HFont* previous) {
  *previous = nullptr;
  const auto key = static_cast<std::uint8_t>(style & kStyleFontKeyMask);
  FontVariant* record = list->fonts;
  while (record != nullptr && (record->key != key || record->font == nullptr)) record = record->next;
  if (record == nullptr) {
    void* memory = CheckedAlloc(sizeof(FontVariant));
    if (memory == nullptr) return false;
    record = new (memory) FontVariant{};
    record->key = key;
    record->next = list->fonts;
    list->fonts = record;
    pf::FontDescription description;
    const char16_t* face = list->fontFace;
    description.faceName.assign(face, std::find(face, face + std::size(list->fontFace), u'\0'));
    const int size = list->fontSize;
    int height = size;
    if ((key & kStyleLarge) != 0) {
      height = size == 0 ? 20 : size * 5 / 4;
    } else if ((key & kStyleSmall) != 0) {
      height = size == 0 ? 14 : size * 6 / 8;
    }
    description.height = height;
    description.weight = (key & kStyleBold) != 0 ? 700 : 400;
    record->font = pf::CreateFont(description);
  }
  if (setColour) {
    constexpr std::uint8_t kLargeBold = kStyleLarge | kStyleBold;
    pf::SetTextColor(list->dc, (key & kLargeBold) == kLargeBold ? kIndexBlue : kIndexBlack);
  }
  *previous = pf::SelectObject(list->dc, record->font);
  return true;
}

int CellHeight(pf::HDc dc) {
  pf::TextMetrics metrics;
  if (!pf::GetTextMetrics(dc, &metrics)) return 0;
  return metrics.height;
}

// Width of `count` bytes of `text` measured with no limit.
int RunWidth(pf::HDc dc, const std::uint8_t* text, int count) {
  int width = 0x7FFF;
  int fit = count;
  MeasureRun(dc, text, &width, &fit);
  return width;
}

// The layout of one document into one list.
class Layout {
 public:
  Layout(IndexList* list, std::uint8_t* document, std::size_t size)
      : list_(list), document_(document), span_(DocumentSpan(document, size)), size_(size) {}

  int Run();

 private:
  // Takes the document with the lines made so far, the table ended after them.
  void Finish();
  bool SelectStyle(std::uint8_t style);
  bool Entry(const IndexRecord& entry);
  bool AddLine(const IndexRecord& entry, int indent, std::size_t before, int count, int width);

  IndexList* list_;
  std::uint8_t* document_;
  std::span<const std::uint8_t> span_;
  std::size_t size_;
  std::uint8_t* reversed_ = nullptr;  // the current entry's text, reversed
  std::size_t reversedCapacity_ = 0;
  pf::HFont previousFont_ = nullptr;
  std::uint8_t style_ = 1;
  int lineHeight_ = 0;
  std::size_t next_ = 0;  // next line of the table
};

void Layout::Finish() {
  list_->lines[next_] = IndexLine{};
  list_->lineCount = static_cast<std::uint16_t>(next_);
  list_->document = document_;
  list_->documentSize = size_;
}

bool Layout::SelectStyle(std::uint8_t style) {
  pf::HFont previous = nullptr;
  if (!SelectVariant(list_, style, false, &previous)) return false;
  lineHeight_ = CellHeight(list_->dc);
  style_ = style;
  return true;
}

bool Layout::AddLine(const IndexRecord& entry, int indent, std::size_t before, int count, int width) {
  if (next_ >= list_->capacity) {
    list_->lineCount = static_cast<std::uint16_t>(next_);
    if (GrowIndexLines(list_) != kIndexOk) return false;
  }
  IndexLine& line = list_->lines[next_++];
  line.textOffset = static_cast<std::uint16_t>(entry.textOffset + entry.textLength - before - count);
  line.textLength = static_cast<std::uint16_t>(count);
  line.width = static_cast<std::uint16_t>(std::clamp(width, 0, 0xFFFF));
  line.height = static_cast<std::uint16_t>(std::clamp(lineHeight_, 0, 0xFFFF));
  line.id = entry.id;
  line.flags = entry.style;
  // One byte wider than the list (the least a line takes) would start left of
  // the client area; it starts at 0 then.
  line.x = static_cast<std::uint16_t>(std::clamp(list_->left + list_->width - indent - width, 0, 0xFFFF));
  if ((line.flags & kIndexVisible) != 0) ++list_->visibleCount;
  list_->lines[next_] = IndexLine{};
  list_->lineCount = static_cast<std::uint16_t>(next_);
  return true;
}

bool Layout::Entry(const IndexRecord& entry) {
  // A line keeps its entry's StyleByte as flags, and hiding or closing clears
  // 0x80 and 0x40: an entry with no other bit (no font key) would leave a line
  // whose flags are 0, which ends every walk over the table. Such an entry
  // (only a damaged document has one) gets no line.
  if ((entry.style & ~(kIndexVisible | kIndexOpen) & 0xFF) == 0) return true;
  int indent = kIndexIndentStep * entry.level;
  if ((entry.style & kStyleFontKeyMask) != (style_ & kStyleFontKeyMask)) {
    if (!SelectStyle(entry.style)) return false;
  }
  if (indent >= list_->width) indent = 0;
  const int n = static_cast<int>(entry.textLength);
  if (n == 0) return true;
  // One scratch buffer serves the whole layout; it grows for a longer text.
  if (static_cast<std::size_t>(n) > reversedCapacity_) {
    ReleaseBlock(reversed_);
    reversedCapacity_ = std::max<std::size_t>(static_cast<std::size_t>(n), kScratchSize);
    reversed_ = static_cast<std::uint8_t*>(CheckedAlloc(reversedCapacity_));
    if (reversed_ == nullptr) {
      reversedCapacity_ = 0;
      return false;
    }
  }
  std::reverse_copy(span_.begin() + static_cast<std::ptrdiff_t>(entry.textOffset),
                    span_.begin() + static_cast<std::ptrdiff_t>(entry.textOffset) + n, reversed_);
  // The measuring converts through the shared buffer; make it large enough
  // now, so that running out of memory is seen here and not as "nothing fits".
  if (SharedConverter.units == nullptr || n > SharedConverter.capacity) {
    if (ConvertBookText(reversed_, n, &SharedConverter, nullptr) == nullptr) return false;
  }
  const int room = list_->width - indent;
  int at = 0;
  for (;;) {
    while (at < n && reversed_[at] == kSpace) ++at;
    if (at >= n) break;
    const std::uint8_t* rest = reversed_ + at;
    const int left = n - at;
    int width = std::max(room, 0);
    int count = left;
    MeasureRun(list_->dc, rest, &width, &count);
    if (count < left && rest[count] != kSpace) {
      for (int j = count - 1; j >= 1; --j) {
        if (rest[j] == kSpace) {
          count = j;
          width = RunWidth(list_->dc, rest, j);
          break;
        }
      }
    }
    if (count <= 0) {
      // Not one byte fits: the line takes one all the same, so that the
      // layout moves on.
      count = 1;
      width = RunWidth(list_->dc, rest, 1);
    }
    if (HasShutDown()) return false;
    if (!AddLine(entry, indent, static_cast<std::size_t>(at), count, width)) return false;
    at += count;
  }
  return true;
}

int Layout::Run() {
  bool selected = false;
  pf::HFont previous = nullptr;
  bool ok = SelectVariant(list_, 1, false, &previous);
  if (ok) {
    selected = true;
    previousFont_ = previous;
    lineHeight_ = CellHeight(list_->dc);
    style_ = 1;
    IndexRecord entry;
    std::size_t offset = 0;
    while (ReadIndexRecord(span_, offset, &entry)) {
      if (!Entry(entry)) {
        ok = false;
        break;
      }
      offset = entry.next;
    }
  }
  ReleaseBlock(reversed_);
  reversed_ = nullptr;
  Finish();
  if (ok) ComputeMaxTopLine(list_);
  if (selected) pf::SelectObject(list_->dc, previousFont_);
  return ok ? kIndexOk : kIndexOutOfMemory;
}

}  // namespace

IndexList* CreateIndexList(pf::HDc dc, const pf::Rect* rect, const FontBlock* block,
                           std::uint16_t initialCapacity) {
  if (dc == nullptr) return nullptr;
  void* memory = CheckedAlloc(sizeof(IndexList));
  if (memory == nullptr) return nullptr;
  auto* list = new (memory) IndexList{};
  list->dc = dc;
  if (block != nullptr) {
    std::copy(std::begin(block->FontName), std::end(block->FontName), list->fontFace);
    list->fontFace[std::size(list->fontFace) - 1] = u'\0';
    list->fontSize = block->FontSize;
  }
  if (rect != nullptr) {
    list->left = rect->left;
    list->top = rect->top;
    list->width = rect->right - rect->left;
    list->height = rect->bottom - rect->top;
  }
  if (initialCapacity != 0) {
    const auto capacity = static_cast<std::uint16_t>(std::min<std::size_t>(initialCapacity, kMaxCapacity));
    list->lines = NewLineTable(capacity);
    if (list->lines == nullptr) {
      ReleaseBlock(list);
      return nullptr;
    }
    list->capacity = capacity;
  }
  return list;
}

int SetIndexListSize(IndexList* list, int width, int height) {
  if (list == nullptr) return kIndexNoList;
  list->width = width;
  list->height = height;
  return LayoutIndexList(list, list->document, list->documentSize, false);
}

int LayoutIndexList(IndexList* list, std::uint8_t* document, std::size_t documentSize, bool releaseOld) {
  if (list == nullptr) return kIndexNoList;
  if (HasShutDown()) return kIndexOutOfMemory;
  if (document == nullptr) {
    if (releaseOld) {
      ReleaseBlock(list->document);
      list->document = nullptr;
      list->documentSize = 0;
      EmptyTable(list);
      list->maxTopLine = 0;
    }
    return kIndexNoDocument;
  }
  IndexRecord first;
  if (!ReadIndexRecord(DocumentSpan(document, documentSize), 0, &first) || first.textLength == 0) {
    return kIndexRefused;
  }
  if (list->document != document) {
    ReleaseBlock(list->document);
    list->document = nullptr;
    list->documentSize = 0;
  }
  EmptyTable(list);
  list->maxTopLine = 0;
  if (list->lines == nullptr || list->capacity == 0) {
    ReleaseBlock(list->lines);
    list->capacity = 0;
    list->lines = NewLineTable(kIndexLineGrowth);
    if (list->lines == nullptr) {
      // The document is the list's all the same; its table is empty.
      list->document = document;
      list->documentSize = documentSize;
      return kIndexOutOfMemory;
    }
    list->capacity = kIndexLineGrowth;
  }
  SharedConverter.base = App.Font.FontAsciiBase;
  Layout layout(list, document, documentSize);
  return layout.Run();
}

int GrowIndexLines(IndexList* list) {
  if (list == nullptr) return kIndexNoList;
  // The table ends at its spare line while it cannot grow.
  if (list->lines != nullptr) list->lines[list->capacity] = IndexLine{};
  const std::size_t grown = std::min<std::size_t>(std::size_t{list->capacity} + kIndexLineGrowth, kMaxCapacity);
  if (grown <= list->capacity) return kIndexGrowFailed;
  IndexLine* lines = NewLineTable(grown);
  if (lines == nullptr) return kIndexGrowFailed;
  if (list->lines != nullptr) std::copy_n(list->lines, list->capacity, lines);
  ReleaseBlock(list->lines);
  list->lines = lines;
  list->capacity = static_cast<std::uint16_t>(grown);
  return kIndexOk;
}

pf::HFont SelectIndexFont(IndexList* list, std::uint8_t style, bool setColour) {
  if (list == nullptr) return nullptr;
  pf::HFont previous = nullptr;
  if (!SelectVariant(list, style, setColour, &previous)) return nullptr;
  return previous;
}

void ReleaseIndexFonts(IndexList* list) {
  if (list == nullptr) return;
  for (FontVariant* r = list->fonts; r != nullptr; r = r->next) {
    if (r->font != nullptr) pf::DeleteObject(r->font);
    r->font = nullptr;
  }
}

int ComputeMaxTopLine(IndexList* list) {
  if (list == nullptr || list->lines == nullptr || list->lineCount == 0 || list->visibleCount == 0) return -1;
  int h = list->height;
  int count = 0;
  for (std::size_t i = list->lineCount; i-- > 0;) {
    const IndexLine& line = list->lines[i];
    if ((line.flags & kIndexVisible) == 0) continue;  // hidden lines take no room
    if (line.height > h) break;
    h -= line.height;
    ++count;
  }
  list->maxTopLine = static_cast<std::uint16_t>(std::max(0, list->visibleCount - count));
  return list->maxTopLine;
}

void DestroyIndexList(IndexList* list, bool releaseRecord) {
  if (list == nullptr) return;
  ReleaseBlock(list->document);
  list->document = nullptr;
  list->documentSize = 0;
  ReleaseBlock(list->lines);
  list->lines = nullptr;
  list->capacity = 0;
  list->lineCount = 0;
  list->visibleCount = 0;
  FontVariant* record = list->fonts;
  while (record != nullptr) {
    FontVariant* next = record->next;
    if (record->font != nullptr) pf::DeleteObject(record->font);
    ReleaseBlock(record);
    record = next;
  }
  list->fonts = nullptr;
  if (releaseRecord) ReleaseBlock(list);
}

int IndexLineIndent(const IndexList* list, std::size_t index) {
  const IndexLine& line = list->lines[index];
  return list->left + list->width - line.x - line.width;
}
