// The article view record, its line table and its font cache.

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "app/app_state.h"
#include "content/article_document.h"
#include "content/book_code.h"
#include "platform/font.h"
#include "view/article_view.h"
#include "view/view_internal.h"

namespace {

// Allocates one entry more than `capacity` and value-constructs all of them, so index `capacity`
// is a valid end slot that GrowArticleLines may clear. With the largest capacity, 0xFFFF, the
// count is 0x10000; it is computed in size_t, so it cannot wrap. Returns null when CheckedAlloc
// fails, and then nothing is constructed.
ArticleLine* NewLineTable(std::uint16_t capacity) {
  const std::size_t count = static_cast<std::size_t>(capacity) + 1;
  void* block = CheckedAlloc(count * sizeof(ArticleLine));
  if (block == nullptr) return nullptr;
  auto* lines = static_cast<ArticleLine*>(block);
  std::uninitialized_value_construct_n(lines, count);
  return lines;
}

// Walks the view's singly linked list of font records and returns the first one with this key, or
// null when none has it.
FontVariant* FindVariant(ArticleView* view, std::uint8_t key) {
  for (FontVariant* r = view->fonts; r != nullptr; r = r->next) {
    if (r->key == key) return r;
  }
  return nullptr;
}

}  // namespace

// The small bit wins over everything else. Only large and bold together give blue; large alone or
// bold alone stays black.
pf::ColorRef ArticleTextColour(std::uint8_t key) {
  constexpr std::uint8_t kLargeBold = kStyleLarge | kStyleBold;
  if ((key & kStyleSmall) != 0) return kArticleNavy;
  if ((key & kLargeBold) == kLargeBold) return kArticleBlue;
  return kArticleBlack;
}

// The view is value-initialised, so a null rect or block leaves position, size and font block at
// their defaults. An initialCapacity of 0 leaves `lines` null and `capacity` 0 until
// GrowArticleLines makes a table.
ArticleView* CreateArticleView(pf::HDc dc, const pf::Rect* rect, const FontBlock* block,
                               std::uint16_t initialCapacity) {
  if (dc == nullptr) return nullptr;
  void* memory = CheckedAlloc(sizeof(ArticleView));
  if (memory == nullptr) return nullptr;
  auto* view = new (memory) ArticleView{};
  view->dc = dc;
  if (block != nullptr) view->fontBlock = *block;
  if (rect != nullptr) {
    view->left = rect->left;
    view->top = rect->top;
    view->width = rect->right - rect->left;
    view->height = rect->bottom - rect->top;
  }
  if (initialCapacity != 0) {
    view->lines = NewLineTable(initialCapacity);
    if (view->lines == nullptr) {
      // ShutDown has run: the program is closing and the view was never
      // handed out, so nothing may keep it.
      ReleaseBlock(view);
      return nullptr;
    }
    view->capacity = initialCapacity;
  }
  return view;
}

// Bad sizes are rejected before any field changes. A good size re-lays out the current document,
// and LayoutArticle's result is returned.
int SetArticleViewSize(ArticleView* view, int width, int height) {
  if (view == nullptr) return kViewMissing;
  if (width <= 0 || height <= 0) return kViewBadSize;
  view->width = width;
  view->height = height;
  return LayoutArticle(view, view->document, view->documentSize, false);
}

// Each cached record keeps its key but gets a font built from the new block. MakeVariantFont
// re-marks its width table so it is measured again. Returns 1 when layout fails, otherwise the
// result of the repaint.
int SetArticleFont(ArticleView* view, const FontBlock* block) {
  if (view == nullptr) return kViewMissing;
  if (block != nullptr) view->fontBlock = *block;
  for (FontVariant* r = view->fonts; r != nullptr; r = r->next) {
    if (r->font != nullptr) pf::DeleteObject(r->font);
    r->font = nullptr;
    MakeVariantFont(view, r, r->key);
  }
  if (LayoutArticle(view, view->document, view->documentSize, false) != 0) return 1;
  return PaintArticle(view, true);
}

// Only the font handles are deleted; the records stay in the list until DestroyArticleView frees
// them.
void ReleaseArticleFonts(ArticleView* view) {
  if (view == nullptr) return;
  for (FontVariant* r = view->fonts; r != nullptr; r = r->next) {
    if (r->font != nullptr) pf::DeleteObject(r->font);
    r->font = nullptr;
  }
}

// The key is the style's font bits only. A record is made when none exists or its font was
// released. Text colour changes only when one of the colour flags is set. Returns false only when
// the record cannot be allocated.
bool view_detail::SelectVariant(ArticleView* view, unsigned style, pf::HFont* previous) {
  *previous = nullptr;
  const auto key = static_cast<std::uint8_t>(style & kStyleFontKeyMask);
  FontVariant* record = FindVariant(view, key);
  bool isNew = false;
  if (record == nullptr || record->font == nullptr) {
    void* memory = CheckedAlloc(sizeof(FontVariant));
    if (memory == nullptr) return false;  // ShutDown has run; the view may be gone
    record = new (memory) FontVariant{};
    record->key = key;
    // The new record goes to the head of the list, so FindVariant finds it before any older record
    // with the same key.
    record->next = view->fonts;
    view->fonts = record;
    MakeVariantFont(view, record, key);
    isNew = true;
  }
  if ((style & (kSelectWithColour | kSelectWithColourToo)) != 0) {
    pf::SetTextColor(view->dc, ArticleTextColour(key));
  }
  *previous = pf::SelectObject(view->dc, record->font);
  FillWidthTable(view, record->font, isNew);
  return true;
}

// Returns the font that was selected before, for the caller to put back; null also means failure.
pf::HFont SelectArticleFont(ArticleView* view, unsigned style) {
  if (view == nullptr) return nullptr;
  pf::HFont previous = nullptr;
  if (!view_detail::SelectVariant(view, style, &previous)) return nullptr;
  return previous;
}

// The face name ends at the first NUL or at the array's end. Example with size 16: large gives
// 16*5/4 = 20 and small gives 16*6/8 = 12. Size 0 gives 20 and 14, or 0 when neither bit is set.
pf::HFont MakeVariantFont(ArticleView* view, FontVariant* record, std::uint8_t key) {
  if (view == nullptr || record == nullptr) return nullptr;
  pf::FontDescription description;
  const char16_t* name = view->fontBlock.FontName;
  const std::size_t nameLength =
      static_cast<std::size_t>(std::find(name, name + std::size(view->fontBlock.FontName), u'\0') - name);
  description.faceName.assign(name, nameLength);
  // In 64 bits: a size from outside (the settings file, a font block handed
  // in) may be anything, and a quarter more of a large one passes the range
  // of int. The platform bounds the height it makes a font of.
  const long long size = view->fontBlock.FontSize;
  long long height = size;
  if ((key & kStyleLarge) != 0) {
    height = size == 0 ? 20 : size * 5 / 4;
  } else if ((key & kStyleSmall) != 0) {
    height = size == 0 ? 14 : size * 6 / 8;
  }
  description.height = static_cast<int>(std::clamp<long long>(height, INT_MIN, INT_MAX));
  description.weight = (key & kStyleBold) != 0 ? 700 : 400;
  record->font = pf::CreateFont(description);
  // These markers tell FillWidthTable that the table has not been measured yet.
  record->widths[0] = kWidthMarkerFirst;
  record->widths[1] = kWidthMarkerSecond;
  return record->font;
}

// Finds the record that owns `font` and always points view->widths at its table. It measures again
// only for a new record or while a marker is still in place, using the dc, where SelectVariant has
// already selected the font.
void FillWidthTable(ArticleView* view, pf::HFont font, bool newRecord) {
  if (view == nullptr || font == nullptr) return;
  FontVariant* record = view->fonts;
  while (record != nullptr && record->font != font) record = record->next;
  if (record == nullptr) return;
  view->widths = &record->widths;
  const bool marked = record->widths[0] == kWidthMarkerFirst || record->widths[1] == kWidthMarkerSecond;
  if (!newRecord && !marked) return;
  pf::HDc dc = view->dc;
  FillWidthTable(record->widths, App.Font.FontAsciiBase,
                 [dc](char16_t codePoint) { return static_cast<std::uint16_t>(pf::GetCharAdvance(dc, codePoint)); });
}

// Grows by kArticleLineGrowth, capped at 0xFFFF; once at the cap it reports out of memory.
int GrowArticleLines(ArticleView* view, std::uint16_t position) {
  if (view == nullptr) return kViewMissing;
  // End the table at the new line's place now: once an allocation has failed
  // nothing of the view may be touched any more.
  if (view->lines != nullptr && position <= view->capacity) view->lines[position] = ArticleLine{};
  const int grown = std::min<int>(view->capacity + kArticleLineGrowth, 0xFFFF);
  if (grown <= view->capacity) return kViewOutOfMemory;
  const auto newCapacity = static_cast<std::uint16_t>(grown);
  ArticleLine* lines = NewLineTable(newCapacity);
  if (lines == nullptr) return kViewOutOfMemory;
  // Copies the old entries; the new table's end slot is already value-constructed.
  if (view->lines != nullptr) std::copy_n(view->lines, view->capacity, lines);
  ReleaseBlock(view->lines);
  view->lines = lines;
  view->capacity = newCapacity;
  return kViewOk;
}

void DestroyArticleView(ArticleView* view) {
  if (view == nullptr) return;
  ReleaseBlock(view->document);
  ReleaseBlock(view->lines);
  FontVariant* record = view->fonts;
  while (record != nullptr) {
    FontVariant* next = record->next;
    if (record->font != nullptr) pf::DeleteObject(record->font);
    ReleaseBlock(record);
    record = next;
  }
  ReleaseBlock(view);
}

std::uint16_t ArticleViewTopLine(const ArticleView* view) { return view != nullptr ? view->topLine : 0; }

// A negative count counts as 0. No conversion runs while the shared buffer already holds `count`
// units.
bool view_detail::ReserveSharedUnits(const std::uint8_t* text, int count) {
  if (count < 0) count = 0;
  if (SharedConverter.units != nullptr && count <= SharedConverter.capacity) return true;
  return ConvertBookText(text, count, &SharedConverter, nullptr) != nullptr;
}

// Counts bytes from `from` up to a NUL, up to `stop` when it is nonzero, or up to the end, capped
// at 0x10000. Example: "ab\0" from 0 gives 2; a `from` at or past the end gives 0.
std::size_t view_detail::RunLength(const ArticleView* view, std::size_t from, std::uint8_t stop) {
  const std::size_t end = std::min<std::size_t>(view->documentSize, 0x10000);
  std::size_t i = from;
  while (i < end && view->document[i] != 0 && (stop == 0 || view->document[i] != stop)) ++i;
  return i - from;
}
