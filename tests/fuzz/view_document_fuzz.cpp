// Documents through the article view with real fonts: the first bytes of the
// input choose the font (a Unicode Hebrew face or a Latin one), its size, the
// encoding (97, 224, 1488), the Reverse flag and the view's size; the rest is
// the document, as the loader hands it over (two 0 bytes after it). It is laid
// out, painted with a highlight, scrolled and painted again; every line stays
// inside the document.
// Covers: view/layout.cpp view/paint.cpp view/scroll.cpp view/article_view.cpp content/book_code.cpp content/book_text_run.cpp

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/app_state.h"
#include "content/book_code.h"
#include "platform/constants.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/surface.h"
#include "view/article_view.h"

namespace {

constexpr std::size_t kHead = 8;

void SetFace(FontBlock* block, std::u16string_view face) {
  std::memset(block->FontName, 0, sizeof block->FontName);
  std::copy(face.begin(), face.end(), block->FontName);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("CORVELLA_REGISTRY", "/tmp/corvella-view-fuzz.reg", 1);
  pf::SetMessageBoxAnswerer([](const pf::MessageBoxCall&) { return pf::kIdOk; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead + 1 || size - kHead > 65530) return 0;
  static pf::Surface surface(320, 320);
  static const int kBases[] = {kBase97, kBase224, kBase1488, kBase1488};
  static const std::u16string_view kFaces[] = {u"David CLM", u"DejaVu Sans", u"Frank Ruehl CLM",
                                                u"Corvella Test"};
  FontBlock block{};
  SetFace(&block, kFaces[data[0] & 3]);
  block.FontSize = (data[0] >> 2) & 0x3F;  // 0 (the default) to 63
  block.FontAsciiBase = kBases[data[1] & 3];
  App.Font = block;
  App.Flags = (data[1] & 4) != 0 ? kFlagReverse : 0;
  SharedConverter.base = kBase97;
  const int width = 1 + data[2] % 320;
  const int height = 1 + data[3] % 320;

  pf::HDc dc = pf::CreateSurfaceDc(&surface, pf::Point{0, 0}, surface.Bounds());
  const pf::Rect rect{0, 0, width, height};
  ArticleView* view = CreateArticleView(dc, &rect, &App.Font, 4);
  if (view == nullptr) __builtin_trap();

  const std::size_t length = size - kHead;
  const std::size_t blockSize = length + 2;
  auto* document = static_cast<std::uint8_t*>(CheckedAlloc(blockSize));
  std::memcpy(document, data + kHead, length);
  document[length] = 0;
  document[length + 1] = 0;
  const int result = LayoutArticle(view, document, blockSize, true);
  if (result != 0) {
    if (result != kLayoutRefused) __builtin_trap();
    ReleaseBlock(document);
  } else {
    if (view->lines[view->lineCount].flags != 0) __builtin_trap();
    for (int i = 0; i < view->lineCount; ++i) {
      const ArticleLine& line = view->lines[i];
      if (std::size_t{line.textOffset} + line.textLength >= blockSize) __builtin_trap();
    }
    view->topLine = static_cast<std::uint16_t>(data[4] % (view->rowCount + 2));
    view->highlightStart = static_cast<std::uint16_t>((data[5] << 8 | data[6]) % blockSize);
    view->highlightEnd = static_cast<std::uint16_t>(view->highlightStart + data[7] % 64);
    if (PaintArticle(view, true) != 0) __builtin_trap();
    ScrollArticle(view, static_cast<std::int8_t>(data[4]), 2, data[5] & 1);
    ScrollToOffset(view, data[6] % (static_cast<int>(length) + 3));
    PaintArticle(view, false);
    if (SetArticleViewSize(view, 1 + data[7] % 320, height) != 0) __builtin_trap();
    PaintArticle(view, true);
  }
  DestroyArticleView(view);
  pf::DeleteDc(dc);
  ReleaseSharedConverter();
  return 0;
}
