// Index documents through the "Choose Section" list: the first bytes of the
// input choose the font (the test font or a real Hebrew or Latin face), its
// size, the encoding, the Reverse flag, the list's size, the current lesson,
// where the stylus taps and how far the list scrolls, and up to 31 stored
// bookmarks (any 16-bit numbers, repeats allowed); the rest is the document,
// as the loader hands it over (two 0 bytes after it). The bookmarks section is
// put in front, the list laid out, the lesson opened, then painted, tapped
// (which toggles headings), resized with its state kept, scrolled and painted
// again. Every line stays inside the document, the table stays ended and
// visibleCount always counts the visible lines.
// Covers: index/index_list.cpp index/expand_state.cpp index/index_paint.cpp index/bookmarks.cpp

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/app_state.h"
#include "content/book_code.h"
#include "index/bookmarks.h"
#include "index/index_list.h"
#include "platform/constants.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/surface.h"

namespace {

constexpr std::size_t kHead = 12;

void SetFace(FontBlock* block, std::u16string_view face) {
  std::memset(block->FontName, 0, sizeof block->FontName);
  std::copy(face.begin(), face.end(), block->FontName);
}

// The table is ended, every line lies in the document and visibleCount is
// the number of visible lines.
void CheckList(const IndexList* list) {
  if (list->lines == nullptr) return;
  if (list->lines[list->lineCount].flags != 0) __builtin_trap();
  int visible = 0;
  for (std::size_t i = 0; i < list->lineCount; ++i) {
    const IndexLine& line = list->lines[i];
    if (line.flags == 0) __builtin_trap();
    if (std::size_t{line.textOffset} + line.textLength > list->documentSize) __builtin_trap();
    if (line.textLength == 0) __builtin_trap();
    visible += (line.flags & kIndexVisible) != 0 ? 1 : 0;
  }
  if (visible != list->visibleCount) __builtin_trap();
  if (list->maxTopLine > list->visibleCount) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("CORVELLA_REGISTRY", "/tmp/corvella-index-fuzz.reg", 1);
  pf::SetMessageBoxAnswerer([](const pf::MessageBoxCall&) { return pf::kIdOk; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead) return 0;
  const std::size_t bookmarks = data[1] >> 3;
  if (size < kHead + 2 * bookmarks || size - kHead - 2 * bookmarks > 65530) return 0;
  static pf::Surface surface(320, 320);
  static const int kBases[] = {kBase97, kBase224, kBase1488, kBase1488};
  static const std::u16string_view kFaces[] = {u"Corvella Test", u"Corvella Test", u"DejaVu Sans", u"David CLM"};
  App = AppState{};
  FontBlock block{};
  SetFace(&block, kFaces[data[0] & 3]);
  block.FontSize = (data[0] >> 2) & 0x3F;
  block.FontAsciiBase = kBases[data[1] & 3];
  App.Font = block;
  App.Flags = (data[1] & 4) != 0 ? kFlagReverse : 0;
  const int width = data[2] % 321;  // 0 included: nothing fits
  const int height = data[3] % 321;
  const std::uint16_t lesson = data[4];

  if (bookmarks != 0) {
    App.Bookmarks = static_cast<std::uint16_t*>(CheckedAlloc((bookmarks + 1) * sizeof(std::uint16_t)));
    for (std::size_t i = 0; i < bookmarks; ++i) {
      const std::uint8_t* b = data + kHead + 2 * i;
      App.Bookmarks[i] = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
      if (App.Bookmarks[i] == 0) App.Bookmarks[i] = 1;  // the list holds no 0 before its end
    }
    App.Bookmarks[bookmarks] = 0;
    App.BookmarkCount = static_cast<std::uint16_t>(bookmarks);
  }

  const std::uint8_t* text = data + kHead + 2 * bookmarks;
  const std::size_t length = size - kHead - 2 * bookmarks;
  std::size_t documentSize = length + 2;
  auto* document = static_cast<std::uint8_t*>(CheckedAlloc(documentSize));
  if (length != 0) std::memcpy(document, text, length);
  document[length] = 0;
  document[length + 1] = 0;
  document = PrependBookmarks(document, &documentSize);

  pf::HDc dc = pf::CreateSurfaceDc(&surface, pf::Point{0, 0}, surface.Bounds());
  const pf::Rect rect{data[5] % 16, 0, data[5] % 16 + width, height};
  IndexList* list = CreateIndexList(dc, &rect, &App.Font, 100);
  if (list == nullptr) __builtin_trap();
  const int result = LayoutIndexList(list, document, documentSize, false);
  if (result == kIndexRefused) {
    ReleaseBlock(document);
  } else if (result != 0) {
    __builtin_trap();
  }
  CheckList(list);
  OpenLessonEntry(list, lesson);
  CheckList(list);
  PaintIndexList(list, true);
  // Taps down the list: each toggles what it hits.
  for (int i = 0; i < 6; ++i) {
    const int x = (data[6 + i] * 5) % 330;
    const int y = (data[6 + i] * 37 + i * 53) % 330;
    HitTestIndexList(list, x, y);
    CheckList(list);
  }
  ExpandPair* state = CaptureExpandState(list);
  const int result2 = SetIndexListSize(list, (data[7] * 3) % 321, height);
  if (list->document != nullptr && result2 != 0) __builtin_trap();
  RestoreExpandState(list, state);
  ReleaseBlock(state);
  CheckList(list);
  ScrollIndexList(list, static_cast<std::int8_t>(data[11]));
  if (list->topLine > list->maxTopLine) __builtin_trap();
  PaintIndexList(list, false);
  DestroyIndexList(list, true);
  pf::DeleteDc(dc);
  FreeBookmarks();
  ReleaseSharedConverter();
  return 0;
}
