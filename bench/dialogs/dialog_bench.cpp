// Opening a dialog with a list of 200 font faces and drawing it: the font
// dialog's case. The dialog is made from a template (a sorted list box, a
// second list, a sample edit and two radio buttons), its initialisation adds
// 200 face names, and the screen is composed with everything painted; then
// it is destroyed. The baseline is composing the same screen with one plain
// window painted, measured in the same run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/dialog.h"
#include "platform/endpoint.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

using namespace pf;

// Shared style sets for the dialog's items.
constexpr std::uint32_t kTab = kStyleVisible | kStyleTabStop;
constexpr std::uint32_t kList =
    kTab | kStyleGroup | kStyleBorder | kStyleVScroll | kListStyleNotify | kListStyleNoIntegralHeight;
// The ids here are the ones FontDialogProc addresses; only list 1001 is sorted, so each of the 200
// adds goes through the sorted insertion.
constexpr DialogItemTemplate kItems[] = {
    {kClassListBox, u"", 1001, kList | kListStyleSort, 0, 7, 7, 107, 94},
    {kClassListBox, u"", 1006, kList, 0, 120, 44, 25, 56},
    {kClassEdit, u"", 1002,
     kTab | kStyleBorder | kEditStyleMultiLine | kEditStyleRight | kEditStyleAutoVScroll | kStyleVScroll, 0, 7, 106,
     138, 50},
    {kClassButton, u"224", 1004, kTab | kButtonAutoRadio | kStyleGroup, 0, 116, 19, 29, 10},
    {kClassButton, u"5D0", 1005, kStyleVisible | kButtonAutoRadio, 0, 116, 31, 29, 10},
};
constexpr DialogTemplate kFontDialog{105, kStylePopup | kStyleCaption | kStyleSysMenu | kDialogCenter,
                                     kExStyleCaptionOkButton, 0, 0, 152, 167, u"Choose Font", u"System", 8, kItems};

// Built once and shared by every iteration and benchmark. Since 73 and 200 have no common factor,
// n takes each value 0 to 199 once; the letter is n % 26 and the digit n / 26, so i = 1 gives n =
// 73, "Face V 2", and all 200 names differ.
const std::vector<std::u16string>& Faces() {
  static const std::vector<std::u16string> faces = [] {
    std::vector<std::u16string> v;
    for (int i = 0; i < 200; ++i) {
      // Unsorted names, as an enumeration delivers them.
      const int n = (i * 73) % 200;
      v.push_back(u"Face " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) + u" " +
                  std::u16string(1, static_cast<char16_t>(u'0' + n / 26)));
    }
    return v;
  }();
  return faces;
}

LResult FontDialogProc(HWin dialog, std::uint32_t message, WParam, LParam) {
  // Only the initialisation message does work; every other message returns 0.
  if (message != kMsgInitDialog) return 0;
  for (const std::u16string& face : Faces()) {
    SendDialogItemMessage(dialog, 1001, kListAddString, 0, reinterpret_cast<LParam>(face.c_str()));
  }
  for (const char16_t* size : {u"10", u"12", u"14", u"16", u"18", u"20", u"24", u"32"}) {
    SendDialogItemMessage(dialog, 1006, kListAddString, 0, reinterpret_cast<LParam>(size));
  }
  SendDialogItemMessage(dialog, 1001, kListSelectString, static_cast<WParam>(-1),
                        reinterpret_cast<LParam>(u"Face M"));
  SetDialogItemText(dialog, 1002, u"\u05EA\u05E9\u05E8\u05E7\u05E6\u05E5\u05E4\u05E3\u05E2\u05E1\u05E0");
  // Checks 1005, leaving 1004 unchecked.
  CheckRadioButton(dialog, 1004, 1005, 1005);
  return 1;
}

// Paints everything that waits, then composes the screen.
void PaintAll() {
  // Dispatching every waiting message first lets the pending paints run, so the composed screen
  // shows everything painted and the timing includes that painting.
  Msg msg;
  while (PeekMessage(&msg, true)) DispatchMessage(msg);
  ComposeScreen();
}

LResult PlainProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  return DefaultWindowProc(window, message, wParam, lParam);
}

// The default face is set before StartPlatform; the owner window is painted once here, so the
// first timed iteration does not pay for it. The destructor resets the face so the next benchmark
// in this process starts with the face it asks for.
struct Platform {
  explicit Platform(std::u16string_view face) {
    SetDefaultFontFace(face);
    SetEndpointEnabled(false);
    StartPlatform();
    EnsureWindowClass(u"Plain", PlainProc);
    owner = CreateWindow(0, u"Plain", u"Corvella", kStyleVisible, 0, 26, 240, 294, nullptr, 0, nullptr, nullptr);
    PaintAll();
  }
  ~Platform() {
    StopPlatform();
    SetDefaultFontFace({});
  }
  HWin owner = nullptr;
};

// Each iteration creates, shows, paints and destroys the dialog, so only one dialog exists at a
// time.
void OpenAndDraw(benchmark::State& state, std::u16string_view face) {
  Platform platform(face);
  for (auto _ : state) {
    const HWin dialog = CreateDialogFromTemplate(kFontDialog, platform.owner, FontDialogProc, 0);
    ShowWindow(dialog, kShow);
    PaintAll();
    benchmark::DoNotOptimize(dialog);
    DestroyWindow(dialog);
  }
}

void Baseline(benchmark::State& state, std::u16string_view face) {
  Platform platform(face);
  for (auto _ : state) {
    // Invalidating the whole owner with erase makes each iteration paint one plain window before
    // composing.
    InvalidateRect(platform.owner, nullptr, true);
    PaintAll();
  }
}

// Each case runs twice, with the default face and with kTestFontFace, each against its own
// baseline.
void BM_ComposeScreenBaseline(benchmark::State& state) { Baseline(state, {}); }
void BM_OpenFontDialogWith200FacesAndDraw(benchmark::State& state) { OpenAndDraw(state, {}); }
void BM_ComposeScreenBaselineTestFont(benchmark::State& state) { Baseline(state, kTestFontFace); }
void BM_OpenFontDialogWith200FacesAndDrawTestFont(benchmark::State& state) { OpenAndDraw(state, kTestFontFace); }

BENCHMARK(BM_ComposeScreenBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFontDialogWith200FacesAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeScreenBaselineTestFont)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFontDialogWith200FacesAndDrawTestFont)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
