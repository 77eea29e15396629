// Opening "Choose Section" and toggling a month, with a real Hebrew font
// ("David CLM", size 18) on a 227 x 268 list: the index decompressed, 245
// bookmarks put in front (the largest section there can be), laid out, the
// day's lesson opened and the first screen painted; and a month opened and
// closed again, each with its repaint. The baseline is decompressing the
// index alone, in the same run: the figures to report are the ratios to it
// (and the absolute times, which must stay well under 5 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>

#include "app/app_state.h"
#include "content/article_document.h"
#include "content/book_code.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "index/bookmarks.h"
#include "index/index_list.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "resources/resource_script.h"

namespace {

constexpr std::u16string_view kFace = u"David CLM";
constexpr int kToday = 118;

struct Screen {
  pf::Surface surface{240, 320, 0xFFFFFF};
  pf::HDc dc = pf::CreateSurfaceDc(&surface, pf::Point{0, 0}, surface.Bounds());
  ~Screen() { pf::DeleteDc(dc); }
};

void SetUpProgram() {
  static bool done = false;
  if (done) return;
  done = true;
  InstallProgramResources();
  FontBlock block{};
  std::copy(kFace.begin(), kFace.end(), block.FontName);
  block.FontSize = 18;
  block.FontAsciiBase = kBase1488;
  App.Font = block;
  for (unsigned i = 0; i < 3; ++i) App.IndexBitmaps[i] = pf::LoadBitmapResource(201 + i);
  App.Bookmarks = static_cast<std::uint16_t*>(CheckedAlloc((kLessonCount + 1) * sizeof(std::uint16_t)));
  for (int n = 0; n < kLessonCount; ++n) App.Bookmarks[n] = static_cast<std::uint16_t>(kLessonCount - n);
  App.Bookmarks[kLessonCount] = 0;
  App.BookmarkCount = 0;
}

std::uint8_t* LoadIndex(std::size_t* size) {
  std::uint16_t length = 0;
  std::uint8_t* document = LoadLessonDocument(kIndexLesson, nullptr, &length);
  *size = std::size_t{length} + 2;
  return document;
}

// The baseline: the index decompressed.
void DecompressIndex(benchmark::State& state) {
  SetUpProgram();
  for (auto _ : state) {
    std::size_t size = 0;
    std::uint8_t* document = LoadIndex(&size);
    benchmark::DoNotOptimize(document);
    ReleaseBlock(document);
  }
}
BENCHMARK(DecompressIndex)->Unit(benchmark::kMicrosecond);

// The bookmarks section alone: 245 lessons found in the index and joined.
void PrependAllBookmarks(benchmark::State& state) {
  SetUpProgram();
  App.BookmarkCount = kLessonCount;
  for (auto _ : state) {
    std::size_t size = 0;
    std::uint8_t* document = PrependBookmarks(LoadIndex(&size), &size);
    benchmark::DoNotOptimize(document);
    ReleaseBlock(document);
  }
  App.BookmarkCount = 0;
}
BENCHMARK(PrependAllBookmarks)->Unit(benchmark::kMicrosecond);

// What the dialog does when it opens, with 0 or 245 bookmarks.
void OpenIndex(benchmark::State& state) {
  SetUpProgram();
  App.BookmarkCount = static_cast<std::uint16_t>(state.range(0));
  Screen screen;
  const pf::Rect rect{0, 0, 227, 268};
  for (auto _ : state) {
    std::size_t size = 0;
    std::uint8_t* document = PrependBookmarks(LoadIndex(&size), &size);
    IndexList* list = CreateIndexList(screen.dc, &rect, &App.Font, 100);
    if (list == nullptr || LayoutIndexList(list, document, size, false) != 0) {
      state.SkipWithError("index not laid out");
      return;
    }
    OpenLessonEntry(list, kToday);
    PaintIndexList(list, true);
    benchmark::DoNotOptimize(list->paintedCount);
    DestroyIndexList(list, true);
  }
  App.BookmarkCount = 0;
}
BENCHMARK(OpenIndex)->Arg(0)->Arg(kLessonCount)->Unit(benchmark::kMicrosecond);

// A month opened and closed again (two toggles, two repaints), the list
// open on the index with 245 bookmarks.
void ToggleMonth(benchmark::State& state) {
  SetUpProgram();
  App.BookmarkCount = kLessonCount;
  Screen screen;
  const pf::Rect rect{0, 0, 227, 268};
  std::size_t size = 0;
  std::uint8_t* document = PrependBookmarks(LoadIndex(&size), &size);
  IndexList* list = CreateIndexList(screen.dc, &rect, &App.Font, 100);
  if (list == nullptr || LayoutIndexList(list, document, size, false) != 0) {
    state.SkipWithError("index not laid out");
    return;
  }
  std::size_t month = 0;
  while (month < list->lineCount && list->lines[month].id != (kIndexIdHeading | 0x3FFE)) ++month;
  for (auto _ : state) {
    ToggleHeader(list, month);
    ToggleHeader(list, month);
  }
  DestroyIndexList(list, true);
  App.BookmarkCount = 0;
}
BENCHMARK(ToggleMonth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
