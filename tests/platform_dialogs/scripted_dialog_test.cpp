// A test dialog holding every kind of standard control, driven as a user
// would through the automation script of the headless presenter: typed
// Hebrew, Tab, arrows, taps, Return and Escape, and a screenshot that shows
// each control.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/static.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/presenter_headless/headless_presenter.h"
#include "platform/presenter_headless/script.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "tests/platform_dialogs/dialog_fixture.h"
#include "tests/presenters/png_read.h"

namespace dialog_test {
namespace {

using namespace pf;

// Drives a dialog built from kItems through a script run by the headless presenter, then checks
// what TestDialogProc saved into the shared Outcome. Layout builds the dialog once to learn each
// control's screen rectangle, so the script can tap a radio button and the screenshot can be
// checked control by control. RunScripted parses a script, installs a presenter for it and then
// runs the dialog modally. TestDialogProc fills the list box on init and copies the pattern, the
// chosen face and the radio state on OK or Cancel. Out() has to be reset before each run because
// it outlives them.
constexpr int kPattern = 1013;
constexpr int kFaces = 1001;
constexpr int kLinkButton = 1025;
constexpr int kPushButton = 1030;
constexpr int kTitle = 1100;
constexpr int kKeyboard = 1101;

// Style shared by the controls reached with Tab; the pattern edit is the first of them, so it
// holds the focus when the dialog opens.
constexpr std::uint32_t kTab = kStyleVisible | kStyleTabStop;
constexpr DialogItemTemplate kItems[] = {
    {kClassStatic, u"Search", kTitle, kStyleVisible | kStaticCenter | kStaticNoPrefix | kStyleGroup, 0, 7, 7, 112, 8},
    {kClassEdit, u"", kPattern, kTab | kStyleBorder | kEditStyleRight | kEditStyleAutoHScroll, 0, 7, 19, 112, 14},
    {kClassStatic, u"#119", kKeyboard, kStyleVisible | kStaticBitmap, 0, 7, 38, 0, 0},
    {kClassListBox, u"", kFaces,
     kTab | kStyleGroup | kStyleBorder | kStyleVScroll | kListStyleSort | kListStyleNotify | kListStyleNoIntegralHeight,
     0, 7, 50, 60, 50},
    {kClassButton, u"224", kRadioA, kTab | kStyleGroup | kButtonAutoRadio, 0, 75, 50, 45, 10},
    {kClassButton, u"5D0", kRadioB, kStyleVisible | kButtonAutoRadio, 0, 75, 62, 45, 10},
    {kClassButton, u"Push", kPushButton, kTab | kStyleGroup | kButtonPush, 0, 75, 80, 45, 14},
    {kClassButton, u"example.org", kLinkButton, kTab | kStyleGroup | kButtonOwnerDraw, 0, 7, 108, 100, 10},
};
constexpr DialogTemplate kTestDialog{300, kStylePopup | kStyleCaption | kStyleSysMenu | kDialogCenter,
                                     kExStyleCaptionOkButton, 0, 0, 126, 131, u"Corvella", u"System", 8, kItems};

// Holds what the dialog procedure saw; commands keeps every command id in the order it arrived,
// notifications included.
struct Outcome {
  std::u16string pattern;
  std::u16string face;
  unsigned radioB = 0;
  std::vector<int> commands;
};
// Function-static because the dialog procedure gets no pointer to the test (it is created with 0
// as its last argument), so this is where the results are kept.
Outcome& Out() {
  static Outcome outcome;
  return outcome;
}

LResult TestDialogProc(HWin dialog, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgInitDialog:
      // The names are added out of order; kListStyleSort puts Alpha first, which is why one Down
      // key in the script selects Alpha.
      for (const char16_t* face : {u"Gamma", u"Alpha", u"Beta"}) {
        SendDialogItemMessage(dialog, kFaces, kListAddString, 0, reinterpret_cast<LParam>(face));
      }
      return 1;  // the focus to the first tab stop: the pattern box
    case kMsgDrawItem: {
      // Only the link button is owner-draw, so this lParam always describes it; drawing its label
      // in blue is what the screenshot check for 0x0000FF pixels finds.
      const auto* item = reinterpret_cast<const DrawItemInfo*>(lParam);
      SetTextColor(item->dc, Rgb(0, 0, 255));
      SetBkMode(item->dc, BkMode::Transparent);
      TextOut(item->dc, 1, 0, GetDialogItemText(dialog, kLinkButton));
      return 1;
    }
    case kMsgCommand: {
      // The low 16 bits of wParam hold the control or command id, for example kPattern when the
      // edit reports a change.
      const int id = static_cast<int>(wParam & 0xFFFF);
      Out().commands.push_back(id);
      if (id == kIdOk || id == kIdCancel) {
        Out().pattern = GetDialogItemText(dialog, kPattern);
        // A negative result means nothing is selected; face then stays empty.
        const LResult at = SendDialogItemMessage(dialog, kFaces, kListGetCurSel, 0, 0);
        if (at >= 0) {
          // 64 units is plenty for the three short names added at init.
          char16_t text[64] = {};
          SendDialogItemMessage(dialog, kFaces, kListGetText, static_cast<WParam>(at), reinterpret_cast<LParam>(text));
          Out().face = text;
        }
        Out().radioB = IsDialogButtonChecked(dialog, kRadioB);
        // The id passed here is what RunDialogFromTemplate returns, so the test sees kIdOk or
        // kIdCancel.
        EndDialog(dialog, id);
        return 1;
      }
      // Other commands, such as the edit's notifications, are only recorded.
      return 0;
    }
    default:
      return 0;
  }
}

// Where each control lies on the screen while the dialog runs: the dialog
// is made once, measured and destroyed (it opens at the same place).
std::vector<std::pair<int, Rect>> Layout() {
  std::vector<std::pair<int, Rect>> where;
  // Made without an owner and destroyed straight away; it is made only so its rectangles can be
  // read.
  const HWin dialog = CreateDialogFromTemplate(kTestDialog, nullptr, TestDialogProc, 0);
  // An empty result is caught by the test's size assertion.
  if (dialog == nullptr) return where;
  for (const DialogItemTemplate& item : kItems) {
    Rect r;
    GetWindowRect(GetDialogItem(dialog, item.id), &r);
    where.emplace_back(item.id, r);
  }
  DestroyWindow(dialog);
  return where;
}

Rect Find(const std::vector<std::pair<int, Rect>>& layout, int id) {
  for (const auto& [i, r] : layout) {
    if (i == id) return r;
  }
  // An unknown id gives an empty rectangle, so any tap built from it lands at the screen's corner.
  return Rect{};
}

std::intptr_t RunScripted(const std::string& text) {
  pf::Script script;
  ScriptError error;
  EXPECT_TRUE(ParseScript(text, ScreenWidth(), ScreenHeight(), &script, &error)) << error.message;
  HeadlessPresenter presenter(script);
  // Installed before the dialog runs so that the dialog's own modal loop is the one that feeds the
  // script's lines.
  presenter.Install();
  const std::intptr_t result = RunDialogFromTemplate(kTestDialog, MakeOwner(), TestDialogProc, 0);
  // Checked after the dialog ends because a command failure only shows here.
  EXPECT_FALSE(presenter.Failed()) << presenter.FailureMessage();
  return result;
}

TEST_F(Dialogs, TestDialogWithEveryControlIsDrivenByAScript) {
  Out() = Outcome{};
  const auto layout = Layout();
  ASSERT_EQ(layout.size(), std::size(kItems));
  // The tap goes 3 pixels in and 5 pixels down from the radio button's corner, so it lands inside
  // its rectangle.
  const Rect radioB = Find(layout, kRadioB);
  const std::string shot = std::string(DIALOG_PICTURE_DIR) + "/scripted_dialog.png";
  const std::string script =
      "# typed into the pattern box, which has the focus\n"
      "type שלום\n"
      "key Tab\n"
      "# the list box: the first entry in sorted order\n"
      "key Down\n"
      "tap " + std::to_string(radioB.left + 3) + " " + std::to_string(radioB.top + 5) + "\n"
      "screenshot " + shot + "\n"
      "key Return\n";
  // Return acts as OK, which ends the dialog with kIdOk.
  EXPECT_EQ(RunScripted(script), kIdOk);
  EXPECT_EQ(Out().pattern, u"שלום");
  EXPECT_EQ(Out().face, u"Alpha");
  EXPECT_EQ(Out().radioB, kButtonChecked);
  // OK must arrive once only, since each command is recorded.
  EXPECT_EQ(std::count(Out().commands.begin(), Out().commands.end(), kIdOk), 1);

  // The screenshot shows every control: ink in each one's rectangle, the
  // picture's black half, the link in blue.
  presenter_test::Picture picture;
  ASSERT_TRUE(presenter_test::ReadPng(shot, &picture));
  // Counts pixels in r: exactly equal to colour when exact, otherwise any pixel that is not white;
  // the alpha byte is masked off first.
  const auto inkIn = [&](const Rect& r, std::uint32_t colour, bool exact) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const std::uint32_t p = picture.At(x, y) & 0xFFFFFF;
        if (exact ? p == colour : p != 0xFFFFFF) ++n;
      }
    }
    return n;
  };
  for (const auto& [id, r] : layout) {
    SCOPED_TRACE(id);
    EXPECT_GT(inkIn(r, 0, false), 0);
  }
  const Rect keyboard = Find(layout, kKeyboard);
  EXPECT_EQ(inkIn(Rect{keyboard.left, keyboard.top, keyboard.left + 10, keyboard.bottom}, 0x000000, true), 100);
  EXPECT_GT(inkIn(Find(layout, kLinkButton), 0x0000FF, true), 0);

  // Escape cancels, whatever was typed.
  Out() = Outcome{};
  EXPECT_EQ(RunScripted("type abc\nkey Escape\n"), kIdCancel);
  EXPECT_EQ(Out().pattern, u"abc");
  // The box told of its changes and focus; the dialog got Cancel, never OK.
  int cancels = 0;
  for (int id : Out().commands) {
    // Only the edit's notifications and Cancel are allowed.
    EXPECT_TRUE(id == kPattern || id == kIdCancel) << id;
    cancels += id == kIdCancel ? 1 : 0;
  }
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace dialog_test
