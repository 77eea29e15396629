/*
 * Builds the dialog test environment: resource tables with five dialog templates and a generated
 * bitmap, an owner window class that logs every message it gets, a dialog procedure that records
 * messages into a shared Recorder, and a queue of script steps drained by the idle handler. Tests
 * queue steps with Script and then start a modal loop. Each idle call of any loop pops and runs
 * one step, so input arrives in order even inside nested loops. SetUp starts the platform and
 * resets the shared state, and TearDown checks that every step was used before it stops the
 * platform.
 */
#include "tests/platform_dialogs/dialog_fixture.h"

#include <deque>

#include "platform/controls/button.h"
#include "platform/controls/static.h"
#include "platform/endpoint.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/png_writer.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace dialog_test {
namespace {

using namespace pf;

// ---------------------------------------------------------------------------
// Resources

constexpr std::uint32_t kChildTab = kStyleVisible | kStyleTabStop;

// Each item gives class, text, id, style, extended style, then x, y, width and height in dialog
// units. kStyleGroup starts a group, so radios A and B form one group and C and D another. The
// picture's zero size lets the control take the bitmap's size (20 x 10 in the tests). The disabled
// push button keeps its tab stop but is skipped when tabbing.
constexpr DialogItemTemplate kEveryItems[] = {
    {kClassStatic, u"Corvella &Reader", kLabel, kStyleVisible | kStaticLeft | kStyleGroup, 0, 7, 7, 100, 8},
    {kClassStatic, u"#119", kImage, kStyleVisible | kStaticBitmap, 0, 110, 7, 0, 0},
    {kClassButton, u"224", kRadioA, kChildTab | kButtonAutoRadio | kStyleGroup, 0, 7, 24, 40, 10},
    {kClassButton, u"5D0", kRadioB, kStyleVisible | kButtonAutoRadio, 0, 7, 36, 40, 10},
    {kClassButton, u"C", kRadioC, kChildTab | kButtonAutoRadio | kStyleGroup, 0, 60, 24, 40, 10},
    {kClassButton, u"D", kRadioD, kStyleVisible | kButtonAutoRadio, 0, 60, 36, 40, 10},
    {kClassButton, u"example.org", kLink, kChildTab | kButtonOwnerDraw | kStyleGroup, 0, 7, 55, 100, 10},
    {kClassButton, u"Push", kPush, kChildTab | kButtonPush | kStyleGroup, 0, 7, 75, 50, 14},
    {kClassButton, u"Off", kDisabled, kChildTab | kButtonPush | kStyleDisabled, 0, 60, 75, 50, 14},
    {kClassStatic, u"Centre", 102, kStyleVisible | kStaticCenter | kStyleGroup, 0, 7, 95, 136, 8},
    {kClassStatic, u"Right & left", 103, kStyleVisible | kStaticRight | kStaticNoPrefix | kStyleGroup, 0, 7, 105,
     136, 8},
};
// The class name is never registered, so CheckDialogTemplate refuses this template.
constexpr DialogItemTemplate kUnknownItems[] = {
    {u"NoSuchClass", u"", 5, kStyleVisible, 0, 1, 1, 10, 10},
};
// The second item spans x 50 to 110, which is past the 100-unit width of its dialog.
constexpr DialogItemTemplate kOutsideItems[] = {
    {kClassStatic, u"ok", 5, kStyleVisible, 0, 1, 1, 10, 10},
    {kClassStatic, u"too wide", 6, kStyleVisible, 0, 50, 1, 60, 10},
};
// The first control is made. The second belongs to the Refuser class, which answers creation with
// -1, so the whole dialog is refused.
constexpr DialogItemTemplate kRefusedItems[] = {
    {kClassStatic, u"made", 5, kStyleVisible, 0, 1, 1, 10, 10},
    {u"Refuser", u"", 6, kStyleVisible, 0, 1, 20, 10, 10},
};

constexpr std::uint32_t kDialogStyle = kStylePopup | kStyleCaption | kStyleSysMenu | kDialogCenter;

// Sizes are in dialog units. For kEmpty, 160 x 160 becomes 240 x 260 pixels with the test font's
// base units of 6 and 13. Only kEveryControl and kEmpty have the caption's OK button.
constexpr DialogTemplate kTemplates[] = {
    {kEveryControl, kDialogStyle, kExStyleCaptionOkButton, 0, 0, 150, 150, u"Every control", u"System", 8,
     kEveryItems},
    {kEmpty, kDialogStyle, kExStyleCaptionOkButton, 0, 0, 160, 160, u"Choose Section", u"System", 8, {}},
    {kUnknownClass, kDialogStyle, 0, 0, 0, 100, 100, u"Unknown", u"System", 8, kUnknownItems},
    {kOutside, kDialogStyle, 0, 0, 0, 100, 100, u"Outside", u"System", 8, kOutsideItems},
    {kRefused, kDialogStyle, 0, 0, 0, 100, 100, u"Refused", u"System", 8, kRefusedItems},
};

// A 20 x 10 one-bit BMP: the left half black, the right half white.
std::vector<std::uint8_t> MakePicture() {
  const int w = 20;
  const int h = 10;
  const int rowBytes = 4;  // 20 bits, padded to 32
  // The file header is 14 bytes and the info header 40, followed by a two-entry palette of 4 bytes
  // each, so pixel data starts at byte 62.
  const std::uint32_t offset = 14 + 40 + 8;
  std::vector<std::uint8_t> b(offset + static_cast<std::size_t>(rowBytes * h), 0);
  // Writes v little-endian, lowest byte first, which is how BMP stores its fields.
  const auto put32 = [&b](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  // Sets one plane at offset 26 and one bit per pixel at offset 28; the other header fields stay
  // zero unless set here.
  b[26] = 1;
  b[28] = 1;
  // Two palette colours are used. Entry 0 at byte 54 stays zero (black), and entry 1 at byte 58
  // gets 0xFF for blue, green and red (white).
  put32(46, 2);
  // Palette: 0 black, 1 white.
  b[58] = 0xFF;
  b[59] = 0xFF;
  b[60] = 0xFF;
  for (int y = 0; y < h; ++y) {
    const std::size_t row = offset + static_cast<std::size_t>(y * rowBytes);
    // Bits: 10 zeros (black), then 10 ones (white).
    b[row + 0] = 0x00;
    // 0x00 gives 8 zeros. 0x3F adds 2 zeros and 6 ones, and 0xF0 adds 4 ones, which makes 10 black
    // and 10 white bits. The fourth byte is padding.
    b[row + 1] = 0x3F;
    b[row + 2] = 0xF0;
  }
  return b;
}
// Built once during static initialisation, before kBitmaps, which is declared after it in this
// file.
const std::vector<std::uint8_t> kPictureBytes = MakePicture();
const BinaryResource kBitmaps[] = {{kPicture, kPictureBytes}};

// Only the bitmap and dialog tables are filled; the other tables stay value-initialised.
ResourceTables MakeTables() {
  ResourceTables t{};
  t.bitmaps = kBitmaps;
  t.dialogs = kTemplates;
  return t;
}
const ResourceTables kTables = MakeTables();

// ---------------------------------------------------------------------------

std::vector<Seen>& OwnerLog() {
  // A function-local static, so the log exists before the first OwnerProc call and lasts across
  // tests until SetUp or TearDown clears it.
  static std::vector<Seen> log;
  return log;
}

// The message is logged before default handling, so any message sent during that handling is
// logged after this one.
LResult OwnerProc(HWin window, std::uint32_t message, WParam wParam, LParam lParam) {
  OwnerLog().push_back(Seen{window, message, wParam, lParam});
  return DefaultWindowProc(window, message, wParam, lParam);
}

// Answering -1 to creation makes the window fail to be created; every other message gets 0.
LResult RefuserProc(HWin, std::uint32_t message, WParam, LParam) { return message == kMsgCreate ? -1 : 0; }

std::deque<std::function<void()>>& Steps() {
  static std::deque<std::function<void()>> steps;
  return steps;
}

// Runs one script step per idle call. When no steps remain, it fails the test and injects a close,
// which ends the running modal loop so the test cannot hang.
void OnIdle(const IdleRequest&) {
  if (Steps().empty()) {
    ADD_FAILURE() << "a modal loop waited for input the script did not give";
    InjectClose();
    return;
  }
  // The step is moved out and popped before it runs, so a step that starts a nested loop or queues
  // more steps sees the queue already advanced.
  const std::function<void()> step = std::move(Steps().front());
  Steps().pop_front();
  step();
}

}  // namespace

std::vector<Seen> Recorder::Of(std::uint32_t message) const {
  std::vector<Seen> out;
  for (const Seen& s : seen) {
    if (s.message == message) out.push_back(s);
  }
  return out;
}

std::vector<int> Recorder::Commands() const {
  std::vector<int> out;
  // The low 16 bits of wParam hold the command id.
  for (const Seen& s : Of(kMsgCommand)) out.push_back(static_cast<int>(s.wParam & 0xFFFF));
  return out;
}

// A static that the procedure, a plain function, can reach; tests reset it by assigning a fresh
// Recorder.
Recorder& Rec() {
  static Recorder recorder;
  return recorder;
}

LResult RecordingDialogProc(HWin dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  Recorder& r = Rec();
  // Every message is recorded before it is handled, so kMsgInitDialog is the first entry.
  r.seen.push_back(Seen{dialog, message, wParam, lParam});
  switch (message) {
    case kMsgInitDialog:
      // Focus is set before onInit runs and before initResult is returned. A nonzero result then
      // lets the manager move focus to the first tab stop.
      if (r.focusOnInit != 0) SetFocus(GetDialogItem(dialog, r.focusOnInit));
      if (r.onInit) r.onInit(dialog);
      return r.initResult;
    case kMsgCommand: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      // Only kIdOk and kIdCancel end the dialog, with their id as the result, and only while
      // endOnOkCancel is set. Other commands return 0 as unhandled.
      if (r.endOnOkCancel && (id == kIdOk || id == kIdCancel)) {
        EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The id must be installed, because the found pointer is dereferenced without a check.
const DialogTemplate& Template(unsigned id) { return *FindDialogResource(id); }

HWin MakeOwner() {
  return CreateWindow(0, u"Owner", u"Owner", kStyleVisible, 0, 26, 240, 294, nullptr, 0, nullptr, nullptr);
}

// A null only matches messages sent to any window of the Owner class.
std::vector<Seen> OwnerReceived(std::uint32_t message, HWin only) {
  std::vector<Seen> out;
  for (const Seen& s : OwnerLog()) {
    if (s.message == message && (only == nullptr || s.window == only)) out.push_back(s);
  }
  return out;
}

void Pump() {
  Msg msg;
  int guard = 0;
  // Dispatches queued messages until none remain, a quit arrives or 10000 have been handled, so a
  // loop that keeps posting cannot spin forever. A quit message is not dispatched.
  while (PeekMessage(&msg, true) && guard++ < 10000) {
    if (msg.message == kMsgQuit) return;
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// Steps are appended, not replaced, and run one per idle call in the order given.
void Script(std::vector<std::function<void()>> steps) {
  for (auto& s : steps) Steps().push_back(std::move(s));
}

void Key(std::uint32_t vk) {
  InjectKeyDown(vk);
  InjectKeyUp(vk);
}

// Down then up at the same screen point, with no idle call between them.
void Tap(int x, int y) {
  InjectStylusDown(x, y);
  InjectStylusUp(x, y);
}

// Converts a client position of window to screen coordinates; 0, 0 gives the screen origin of the
// client area.
Point OnScreen(HWin window, int x, int y) {
  Point p{x, y};
  ClientToScreen(window, &p);
  return p;
}

// Pumps first so that pending paints are done before the screen is composed.
std::vector<std::string> Picture(Rect r) {
  Pump();
  ComposeScreen();
  const Surface& s = ScreenSurface();
  std::vector<std::string> rows;
  for (int y = r.top; y < r.bottom; ++y) {
    std::string row;
    for (int x = r.left; x < r.right; ++x) {
      const Pixel p = s.At(x, y);
      const int red = static_cast<int>((p >> 16) & 0xFF);
      const int green = static_cast<int>((p >> 8) & 0xFF);
      const int blue = static_cast<int>(p & 0xFF);
      // A pixel is dark when every channel is below 0x60. Only exact 0xFFFFFF counts as white, so
      // 0xFFFFFE gives 'o'. Red, green and blue are read from the low 24 bits.
      if (red < 0x60 && green < 0x60 && blue < 0x60) {
        row.push_back('#');
      } else if (p == 0xFFFFFF) {
        row.push_back('.');
      } else {
        row.push_back('o');
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Writes name.png into DIALOG_PICTURE_DIR after the same pump and compose as Picture.
void SaveScreen(const std::string& name) {
  Pump();
  ComposeScreen();
  WritePng(ScreenSurface(), std::string(DIALOG_PICTURE_DIR) + "/" + name + ".png");
}

// The font face and endpoint setting are applied before StartPlatform. The resources, both window
// classes and the idle handler come after it. Shared statics are reset last so that leftovers from
// an earlier test are gone.
void Dialogs::SetUp() {
  SetDefaultFontFace(kTestFontFace);
  SetEndpointEnabled(false);
  ASSERT_TRUE(StartPlatform());
  InstallResources(&kTables);
  WindowClass owner;
  owner.procedure = OwnerProc;
  owner.background = GetStockObject(StockObject::WhiteBrush);
  owner.name = u"Owner";
  ASSERT_TRUE(RegisterWindowClass(owner));
  // Refuser is the class of kRefused's second control.
  ASSERT_TRUE(EnsureWindowClass(u"Refuser", RefuserProc));
  SetIdleHandler(OnIdle);
  Steps().clear();
  OwnerLog().clear();
  Rec() = Recorder{};
}

// Reverses SetUp: the idle handler is removed before the platform stops, and the tables and font
// face are cleared after it.
void Dialogs::TearDown() {
  EXPECT_TRUE(Steps().empty()) << "script steps left over";
  Steps().clear();
  SetIdleHandler({});
  StopPlatform();
  InstallResources(nullptr);
  SetDefaultFontFace({});
  OwnerLog().clear();
  Rec() = Recorder{};
}

}  // namespace dialog_test
