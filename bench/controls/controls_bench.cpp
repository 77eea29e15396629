// The list of font faces as the font dialog fills it: 200 names added to a
// sorted list box, one selected by prefix, and the box painted, against the
// baseline of drawing the rows it shows straight onto a surface. And typing a
// 33-character pattern into a single-line edit, one character at a time.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/endpoint.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

using namespace pf;

// The number of face names FaceNames builds, and so the number of strings each iteration of
// BM_FillSortedFaceListAndPaint adds to the list box.
constexpr int kFaces = 200;
// The baseline surface and the list box share these dimensions, so both benchmarks cover the same
// area.
constexpr int kListWidth = 143;
constexpr int kListHeight = 179;

// Names in no order, as fontconfig hands families out.
const std::vector<std::u16string>& FaceNames() {
  // Built once, on the first call. Each benchmark calls FaceNames before its timed loop, so
  // building the names is never measured.
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> v;
    for (int i = 0; i < kFaces; ++i) {
      // Because 73 and 200 share no factor, k takes each value 0..199 exactly once, in a scrambled
      // order: i = 0, 1, 2, 3 give k = 0, 73, 146, 19. For k = 73 the name is "Face Vc Sans 3".
      const int k = (i * 73) % kFaces;
      std::u16string name = u"Face ";
      name += static_cast<char16_t>(u'A' + k % 26);
      name += static_cast<char16_t>(u'a' + (k / 26) % 26);
      name += u" Sans ";
      name += static_cast<char16_t>(u'0' + k % 10);
      v.push_back(name);
    }
    return v;
  }();
  return names;
}

// Its constructor starts the platform, registers the classes and creates the parent window. Each
// benchmark builds one before its loop, so this setup stays outside the timing, and the destructor
// stops the platform.
struct Platform {
  HWin parent = nullptr;
  Platform() {
    SetEndpointEnabled(false);
    StartPlatform();
    WindowClass wc;
    wc.procedure = DefaultWindowProc;
    wc.name = u"BenchParent";
    RegisterWindowClass(wc);
    EnsureListBoxClass();
    EnsureEditClass();
    parent = CreateWindow(0, u"BenchParent", u"", kStyleVisible, 0, 26, 240, 294, nullptr, 0, nullptr, nullptr);
  }
  ~Platform() { StopPlatform(); }
};

void BM_DrawShownRowsBaseline(benchmark::State& state) {
  Surface surface(kListWidth, kListHeight, 0xFFFFFF);
  const HDc dc = CreateSurfaceDc(&surface, Point{0, 0}, surface.Bounds());
  SetBkMode(dc, BkMode::Transparent);
  const std::vector<std::u16string>& names = FaceNames();
  for (auto _ : state) {
    // One name is drawn per row until the rows reach kListHeight, so the row count must stay
    // within kFaces for names[i] to be valid.
    for (int y = 0, i = 0; y < kListHeight; y += kDefaultFontCellHeight, ++i) {
      DrawTextLine(dc, names[static_cast<std::size_t>(i)], Rect{2, y, kListWidth, y + kDefaultFontCellHeight},
                   kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    }
    // Reading a pixel of the surface keeps the drawing from being optimized away.
    benchmark::DoNotOptimize(surface.At(3, 3));
  }
  DeleteDc(dc);
}
BENCHMARK(BM_DrawShownRowsBaseline);

void BM_FillSortedFaceListAndPaint(benchmark::State& state) {
  Platform platform;
  const std::vector<std::u16string>& names = FaceNames();
  const std::u16string wanted = u"Face M";
  for (auto _ : state) {
    // A new list is created and destroyed in each iteration, so every iteration times the 200
    // sorted inserts, the selection and the paint from an empty list.
    const HWin list = CreateWindow(
        0, kClassListBox, u"",
        kStyleChild | kStyleVisible | kStyleBorder | kStyleVScroll | kListStyleSort | kListStyleNotify |
            kListStyleNoIntegralHeight,
        7, 7, kListWidth, kListHeight, platform.parent, 1001, nullptr, nullptr);
    for (const std::u16string& name : names) {
      SendMessage(list, kListAddString, 0, reinterpret_cast<LParam>(name.c_str()));
    }
    SendMessage(list, kListSelectString, static_cast<WParam>(-1), reinterpret_cast<LParam>(wanted.c_str()));
    UpdateWindow(list);
    benchmark::DoNotOptimize(SendMessage(list, kListGetCurSel, 0, 0));
    DestroyWindow(list);
  }
}
BENCHMARK(BM_FillSortedFaceListAndPaint);

void BM_TypePatternIntoEdit(benchmark::State& state) {
  Platform platform;
  const HWin edit = CreateWindow(0, kClassEdit, u"",
                                 kStyleChild | kStyleVisible | kStyleBorder | kEditStyleRight | kEditStyleAutoHScroll,
                                 7, 21, 180, 24, platform.parent, 1013, nullptr, nullptr);
  // The limit equals the 33 characters typed in each iteration, so every one of them fits.
  SendMessage(edit, kEditLimitText, 33, 0);
  SetFocus(edit);
  for (auto _ : state) {
    // Clearing the text first matters: without it the edit would already be full after the first
    // iteration and would refuse every later character.
    SetWindowText(edit, u"");
    for (int i = 0; i < 33; ++i) SendMessage(edit, kMsgChar, static_cast<WParam>(0x05D0 + i % 27), 1);
    UpdateWindow(edit);
  }
}
BENCHMARK(BM_TypePatternIntoEdit);

}  // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
