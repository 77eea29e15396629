// Writes a picture of a lesson as the reader shows it, with a real Hebrew
// font: lesson_picture OUT.png [lesson] [face] [FontAsciiBase]. Defaults:
// lesson 1, "David CLM", 1488, in a view of 226 x 268 pixels. It fails (exit
// code 1, no picture) when the picture does not show the lines where the
// view laid them out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "content/article_document.h"
#include "content/book_code.h"
#include "content/lesson_resource.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/png_writer.h"
#include "platform/surface.h"
#include "platform/utf.h"
#include "resources/resource_script.h"
#include "view/article_view.h"

namespace {

// Whether the picture shows the lines where the layout put them: each text
// line has ink in its row, starting and ending within a few pixels of the
// line's laid-out edges (marks and side bearings may pass them a little),
// each rule is a line of dark pixels, and the rows below the last line are
// empty. Prints what it finds wrong.
bool LooksLikeTheLayout(const ArticleView* view, const pf::Surface& surface) {
  constexpr int kSlack = 4;
  const auto ink = [&](int x, int y) {
    const pf::Pixel p = surface.At(x, y);
    const int r = static_cast<int>((p >> 16) & 0xFF);
    const int g = static_cast<int>((p >> 8) & 0xFF);
    const int b = static_cast<int>(p & 0xFF);
    return r + g + b < 3 * 160;
  };
  bool good = true;
  int y = view->top;
  int lines = 0;
  for (std::uint16_t i = 0; i < view->lineCount; ++i) {
    const ArticleLine& line = view->lines[i];
    if (line.flags == 0 || y + line.height > view->top + view->height) break;
    int left = surface.Width();
    int right = -1;
    int dark = 0;
    for (int py = y; py < y + line.height; ++py) {
      for (int px = 0; px < surface.Width(); ++px) {
        if (!ink(px, py)) continue;
        left = std::min(left, px);
        right = std::max(right, px);
        ++dark;
      }
    }
    const int start = line.x;
    const int end = line.x + line.width - 1;
    if (line.textLength == 0) {
      // A rule across the line's width, in its middle row.
      int rule = 0;
      for (int px = start; px <= end; ++px) rule += ink(px, y + line.height / 2) ? 1 : 0;
      if (rule < line.width * 9 / 10) {
        std::fprintf(stderr, "line %u: a rule of %d pixels where %d were laid out\n", i, rule, line.width);
        good = false;
      }
    } else if (right < 0 || std::abs(left - start) > kSlack || std::abs(right - end) > kSlack ||
               dark < line.width) {
      std::fprintf(stderr, "line %u: ink from %d to %d (%d pixels) where the text was laid out from %d to %d\n", i,
                   left, right, dark, start, end);
      good = false;
    }
    const int rows = (line.flags & kStyleBlankRow) != 0 ? 2 : 1;
    y += rows * line.height;
    ++lines;
  }
  // Below the last line shown (and the marks under it): nothing.
  for (int py = y + kSlack; py < view->top + view->height; ++py) {
    for (int px = 0; px < surface.Width(); ++px) {
      if (ink(px, py)) {
        std::fprintf(stderr, "ink at (%d, %d), below the last line\n", px, py);
        return false;
      }
    }
  }
  return good && lines > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [lesson] [face] [FontAsciiBase]\n", argv[0]);
    return 2;
  }
  const int lesson = argc > 2 ? std::atoi(argv[2]) : 1;
  const std::string face = argc > 3 ? argv[3] : "David CLM";
  const int base = argc > 4 ? std::atoi(argv[4]) : kBase1488;
  InstallProgramResources();

  FontBlock block{};
  std::u16string name = pf::Utf8ToUtf16(face);
  name.resize(std::min<std::size_t>(name.size(), 31));
  std::copy(name.begin(), name.end(), block.FontName);
  block.FontSize = 18;
  block.FontAsciiBase = base;
  App.Font = block;

  pf::Surface surface(226, 268, 0xFFFFFF);
  pf::HDc dc = pf::CreateSurfaceDc(&surface, pf::Point{0, 0}, surface.Bounds());
  const pf::Rect rect{0, 0, 226, 268};
  ArticleView* view = CreateArticleView(dc, &rect, &block, 100);
  int error = 0;
  std::uint16_t length = 0;
  std::uint8_t* document = LoadLessonDocument(lesson, &error, &length);
  if (view == nullptr || document == nullptr) {
    std::fprintf(stderr, "lesson %d not loaded (error %d)\n", lesson, error);
    return 1;
  }
  int result = LayoutArticle(view, document, std::size_t{length} + 2, true);
  if (result == 0) result = PaintArticle(view, true);
  if (result == 0 && !LooksLikeTheLayout(view, surface)) result = -1;
  std::string problem;
  const bool written = result == 0 && pf::WritePng(surface, argv[1], &problem);
  DestroyArticleView(view);
  ReleaseSharedConverter();
  pf::DeleteDc(dc);
  if (!written) {
    std::fprintf(stderr, "no picture: result %d %s\n", result, problem.c_str());
    return 1;
  }
  return 0;
}
