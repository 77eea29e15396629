// Search Again over the course the program carries, for patterns that occur
// nowhere, so that every lesson is loaded and searched and the reader hears
// "Not Found!": a plain word, one with '?', one with several '*', and the
// patterns that make the matcher work hardest (a long chain of '?' before a
// common letter; a star between every two letters).
//
// Each figure is set against decompressing the whole course once with the
// loader, measured in the same iterations: counter "ratio" = the median
// search time over the median decompression time, both in this thread's
// processor time (the benchmark's own time counts the two together).
// Goals: a plain word within 2, the worst wildcard pattern within 10.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "platform/constants.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "resources/resource_script.h"
#include "search/search_engine.h"
#include "view/article_view.h"

namespace {

// Time spent by this thread: the machine is shared, and a figure that counts
// only our own work compares the search with the decompression fairly.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Loads every lesson the way the search does and releases it.
void DecompressCourse() {
  for (int n = 1; n <= kLessonCount; ++n) {
    std::uint16_t plain = 0;
    std::uint8_t* doc = LoadLessonDocument(n, nullptr, &plain);
    benchmark::DoNotOptimize(doc);
    ReleaseBlock(doc);
  }
}

// The program's state around a view showing lesson 1 in a plain window.
struct Reader {
  pf::HWin window = nullptr;
  pf::HDc dc = nullptr;
  int notFound = 0;

  bool Start() {
    InstallProgramResources();
    pf::SetDefaultFontFace(pf::kTestFontFace);
    if (!pf::StartPlatform()) return false;
    pf::SetMessageBoxAnswerer([this](const pf::MessageBoxCall& call) {
      if (call.text == u"Not Found!") ++notFound;
      return pf::kIdOk;
    });
    pf::WindowClass plain;
    plain.procedure = pf::DefaultWindowProc;
    plain.name = u"SearchBenchMain";
    pf::RegisterWindowClass(plain);
    window = pf::CreateWindow(0, u"SearchBenchMain", u"Corvella", pf::kStyleVisible, 0, 26, 240, 294, nullptr, 0,
                              nullptr, nullptr);
    if (window == nullptr) return false;
    App.MainWindow = window;
    App.Font = FontBlock{};
    App.Font.FontSize = 16;
    App.Font.FontAsciiBase = kBase1488;
    App.Lesson = 1;
    dc = pf::GetDc(window);
    const pf::Rect rect{0, 0, 240, 260};
    App.View = CreateArticleView(dc, &rect, &App.Font, 100);
    std::uint16_t plainLength = 0;
    std::uint8_t* doc = LoadLessonDocument(1, nullptr, &plainLength);
    return App.View != nullptr && doc != nullptr && LayoutArticle(App.View, doc, plainLength + 2u, false) == 0;
  }
  ~Reader() {
    DestroyArticleView(App.View);
    App.View = nullptr;
    if (dc != nullptr) pf::ReleaseDc(window, dc);
    App.MainWindow = nullptr;
    pf::StopPlatform();
    pf::SetMessageBoxAnswerer({});
    ReleaseSharedConverter();
  }
};

void SearchNowhere(benchmark::State& state, const std::string& pattern) {
  Reader reader;
  if (!reader.Start()) {
    state.SkipWithError("the reader could not be set up");
    return;
  }
  std::memset(App.SearchString, 0, sizeof App.SearchString);
  std::memcpy(App.SearchString, pattern.data(), std::min(pattern.size(), kSearchStringSize - 1));
  // Each iteration decompresses the course once and searches it once, so
  // that both figures come from the same moments of a shared machine.
  std::vector<double> courses;
  std::vector<double> searches;
  for (auto _ : state) {
    const double before = ThreadSeconds();
    DecompressCourse();
    const double between = ThreadSeconds();
    const int found = SearchAgain(reader.window);
    searches.push_back(ThreadSeconds() - between);
    courses.push_back(between - before);
    if (found != 0) {
      state.SkipWithError("the pattern occurs in the course");
      break;
    }
  }
  if (reader.notFound != static_cast<int>(searches.size())) state.SkipWithError("no \"Not Found!\"");
  const double course = Median(courses);
  state.counters["course_ms"] = course * 1000;
  state.counters["search_ms"] = Median(searches) * 1000;
  state.counters["ratio"] = course > 0 ? Median(searches) / course : 0;
  std::memset(App.SearchString, 0, sizeof App.SearchString);
}

void BM_DecompressCourse(benchmark::State& state) {
  InstallProgramResources();
  for (auto _ : state) DecompressCourse();
}

// Hebrew letters in BookCode: a alef .. { tav, stored as right-to-left text
// is, the word's last letter first; '@' occurs in no lesson. The plain word
// is "telephone" (tet, lamed, pe, vav, final nun), which the course does
// not hold.
void BM_NotFoundPlainWord(benchmark::State& state) { SearchNowhere(state, "pfumi"); }
// A word read from a common letter on (vav, "and"): the last byte of the
// pattern, which the scan looks for first, is met every few bytes.
void BM_NotFoundPlainWordCommonLetter(benchmark::State& state) { SearchNowhere(state, "pfumif"); }
void BM_NotFoundQuestionMarks(benchmark::State& state) { SearchNowhere(state, "pf?m?i"); }
void BM_NotFoundSeveralStars(benchmark::State& state) { SearchNowhere(state, "@*m*e*f*a"); }
void BM_NotFoundStarBetweenEveryLetter(benchmark::State& state) {
  SearchNowhere(state, "@*a*e*f*j*m*{*l*b*a*e*f*j*m*{*l*y");
}
void BM_NotFoundLongQuestionChain(benchmark::State& state) {
  SearchNowhere(state, "@" + std::string(31, '?') + "f");
}
void BM_NotFoundStarsBeforeAChain(benchmark::State& state) {
  SearchNowhere(state, "@*?*?*?*?*?*?*?*??????????????????f");
}

BENCHMARK(BM_DecompressCourse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundPlainWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundPlainWordCommonLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundQuestionMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundSeveralStars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundStarBetweenEveryLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundLongQuestionChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotFoundStarsBeforeAChain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
