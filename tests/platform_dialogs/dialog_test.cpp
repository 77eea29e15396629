// The dialog manager: units, creation and its message order, the modal run
// with its owner, keyboard navigation, and templates that are wrong.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/standard.h"
#include "platform/dialog.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"
#include "resources/resource_script.h"
#include "tests/platform_dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

using namespace pf;

// The test font gives base units of 6 across and 13 down. GetDialogBaseUnits packs them as the low
// and high word.
TEST_F(Dialogs, BaseUnitsOfSystem8AndTheirConversion) {
  // The test font at 8 points (11 pixels): cell 13, letters 6 on average.
  const DialogBaseUnits units = SystemDialogBaseUnits();
  EXPECT_EQ(units.horizontal, 6);
  EXPECT_EQ(units.vertical, 13);
  EXPECT_EQ(GetDialogBaseUnits(), 6L | (13L << 16));

  // kEmpty uses the System font at 8, so its units are the same as the system units.
  const HWin dialog = CreateDialogFromTemplate(Template(kEmpty), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  struct Case {
    Rect units;
    Rect pixels;
  };
  // x * 6 / 4 and y * 13 / 8, each truncated.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{7, 71, 161, 166}, {10, 115, 241, 269}},
      {{1, 1, 3, 5}, {1, 1, 4, 8}},
      {{160, 160, 160, 160}, {240, 260, 240, 260}},
  };
  // Example: a right edge of 161 gives 161*6/4 = 241.5, truncated to 241; a bottom of 166 gives
  // 166*13/8 = 269.75, truncated to 269.
  for (const Case& c : cases) {
    Rect r = c.units;
    EXPECT_TRUE(MapDialogRect(dialog, &r));
    EXPECT_EQ(r.left, c.pixels.left);
    EXPECT_EQ(r.top, c.pixels.top);
    EXPECT_EQ(r.right, c.pixels.right);
    EXPECT_EQ(r.bottom, c.pixels.bottom);
  }
  // The dialog's client area is its template size converted: 160 x 160 units.
  Rect client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.Width(), 240);
  EXPECT_EQ(client.Height(), 260);
  // Not a dialog: converted with the system units, but reported false.
  Rect r{4, 8, 4, 8};
  // 4 and 8 units become 6 and 13 pixels, one base unit each, even though false is returned.
  EXPECT_FALSE(MapDialogRect(nullptr, &r));
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.top, 13);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ControlsAreMadeFromTheTemplateInDialogUnits) {
  const HWin dialog = CreateDialogFromTemplate(Template(kEveryControl), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  const std::vector<HWin> children = GetChildren(dialog);
  // One child per template item, eleven in all; none is dropped or added.
  ASSERT_EQ(children.size(), Template(kEveryControl).items.size());
  const HWin push = GetDialogItem(dialog, kPush);
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(GetClassName(push), u"BUTTON");
  EXPECT_EQ(GetWindowText(push), u"Push");
  Rect r;
  GetWindowRect(push, &r);
  const Point origin = OnScreen(dialog, 0, 0);
  EXPECT_EQ(r.left - origin.x, 10);  // 7 * 6 / 4
  EXPECT_EQ(r.top - origin.y, 121);  // 75 * 13 / 8
  EXPECT_EQ(r.Width(), 75);          // 50 * 6 / 4
  EXPECT_EQ(r.Height(), 22);         // 14 * 13 / 8 (22.75)
  EXPECT_TRUE((GetWindowStyle(push) & kStyleChild) != 0);
  // The picture took the bitmap's size.
  GetWindowRect(GetDialogItem(dialog, kImage), &r);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 10);
  // Every control has the dialog's font.
  const LResult font = SendMessage(push, kMsgGetFont, 0, 0);
  EXPECT_NE(font, 0);
  for (HWin child : children) EXPECT_EQ(SendMessage(child, kMsgGetFont, 0, 0), font);
  // Centred in the shell's area below the task bar.
  Rect whole;
  GetWindowRect(dialog, &whole);
  const Rect area = DefaultWindowArea();
  // Only horizontal centring is checked, within one pixel to allow for an odd leftover.
  EXPECT_LE(std::abs((whole.left - area.left) - (area.right - whole.right)), 1);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, InitialisationComesFirstWithTheParameterAndTheFocusRule) {
  struct Case {
    const char* name;
    LResult initResult;
    int focusOnInit;
    int expectedFocus;  // 0: the dialog itself
  };
  // In the third case the procedure focuses Push, but answering TRUE makes the manager move focus
  // to radio A, the first tab stop.
  const Case cases[] = {
      {"TRUE: the first tab stop", 1, 0, kRadioA},
      {"FALSE, focus set by the procedure", 0, kPush, kPush},
      {"TRUE after setting it: the first tab stop wins", 1, kPush, kRadioA},
      {"FALSE without focus: the dialog", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rec() = Recorder{};
    Rec().initResult = c.initResult;
    Rec().focusOnInit = c.focusOnInit;
    HWin seenFocus = nullptr;
    int seenFocusId = -1;
    HWin dialog = nullptr;
    // This step runs at the modal loop's first idle call, after initialisation. Escape then ends
    // the run with kIdCancel through the recorder.
    Script({[&] {
      dialog = GetOpenDialog();
      seenFocus = GetFocus();
      seenFocusId = GetWindowId(seenFocus);
      InjectKeyDown(kVkEscape);
    }});
    EXPECT_EQ(RunDialog(kEveryControl, nullptr, RecordingDialogProc, 0x1234), kIdCancel);
    ASSERT_FALSE(Rec().seen.empty());
    const Seen& first = Rec().seen.front();
    EXPECT_EQ(first.message, kMsgInitDialog);
    // The last argument of RunDialog reaches kMsgInitDialog as its lParam.
    EXPECT_EQ(first.lParam, 0x1234);
    EXPECT_EQ(Rec().Of(kMsgInitDialog).size(), 1u);
    ASSERT_NE(seenFocus, nullptr);
    if (c.expectedFocus == 0) {
      EXPECT_EQ(seenFocus, dialog);
    } else {
      EXPECT_EQ(seenFocusId, c.expectedFocus);
    }
    // Once RunDialog returns, the dialog is destroyed and no dialog is open.
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(GetOpenDialog(), nullptr);
  }
}

TEST_F(Dialogs, InitialisationNamesTheFirstTabStopControl) {
  HWin named = nullptr;
  // onInit runs inside CreateDialogFromTemplate, so named is set before that call returns. The
  // wParam of kMsgInitDialog carries the handle of the first tab stop.
  Rec().onInit = [&](HWin dialog) {
    named = reinterpret_cast<HWin>(Rec().Of(kMsgInitDialog).front().wParam);
    EXPECT_EQ(named, GetDialogItem(dialog, kRadioA));
  };
  const HWin dialog = CreateDialogFromTemplate(Template(kEveryControl), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(named, nullptr);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ModalRunDisablesTheOwnerAndReturnsTheEndResult) {
  const HWin owner = MakeOwner();
  ASSERT_TRUE(IsWindowEnabled(owner));
  bool ownerEnabledInside = true;
  HWin activeInside = nullptr;
  HWin dialog = nullptr;
  // Only EndDialog with 77 ends this run; OK and Cancel commands would not.
  Rec().endOnOkCancel = false;
  Rec().onInit = [](HWin) {};
  // The owner is disabled while the dialog runs, so the tap must not reach OwnerProc as a
  // button-down; this is checked after the run.
  Script({[&] {
    dialog = GetOpenDialog();
    ownerEnabledInside = IsWindowEnabled(owner);
    activeInside = GetActiveWindow();
    // A tap on the disabled owner is dropped.
    Tap(5, 300);
    EndDialog(dialog, 77);
    PostMessage(dialog, kMsgNull, 0, 0);
  }});
  // RunDialog returns the value given to EndDialog.
  EXPECT_EQ(RunDialog(kEmpty, owner, RecordingDialogProc, 0), 77);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(activeInside, dialog);
  // Null because the handle no longer names a window.
  EXPECT_EQ(GetParent(dialog), nullptr);  // gone
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_TRUE(OwnerReceived(kMsgLButtonDown).empty());
  // The procedure saw its destruction last.
  ASSERT_FALSE(Rec().seen.empty());
  EXPECT_EQ(Rec().seen.back().message, kMsgDestroy);
}

TEST_F(Dialogs, EnterEscapeAndTheCaptionOkSendOkAndCancel) {
  const HWin owner = MakeOwner();
  struct Case {
    const char* name;
    unsigned templateId;
    std::function<void(HWin)> act;
    std::vector<int> commands;
  };
  // Focus starts on radio A, so Enter sends kIdOk. With focus on Push, Enter sends Push's own id,
  // which does not end the dialog, so Escape is needed to leave.
  const Case cases[] = {
      {"Enter on a radio button: OK", kEveryControl, [](HWin) { Key(kVkReturn); }, {kIdOk}},
      {"Escape: Cancel", kEveryControl, [](HWin) { Key(kVkEscape); }, {kIdCancel}},
      {"Enter on a push button clicks it", kEveryControl,
       [](HWin d) {
         SetFocus(GetDialogItem(d, kPush));
         Key(kVkReturn);
         Key(kVkEscape);
       },
       {kPush, kIdCancel}},
      {"Enter in a dialog without controls", kEmpty, [](HWin) { Key(kVkReturn); }, {kIdOk}},
      {"The caption's OK button", kEmpty,
       [](HWin d) {
         Rect w;
         GetWindowRect(d, &w);
         // The OK button sits at the right end of the caption.
         Tap(w.right - 12, w.top + 12);
       },
       {kIdOk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rec() = Recorder{};
    Script({[&] { c.act(GetOpenDialog()); }});
    RunDialog(c.templateId, owner, RecordingDialogProc, 0);
    // The commands must match exactly, so an extra OK after the push click would fail the case.
    EXPECT_EQ(Rec().Commands(), c.commands);
  }
}

TEST_F(Dialogs, TabAndArrowsMoveTheFocusAsUsersExpect) {
  // Tab stops: radio A (group 1), radio C (group 2), the link, Push; "Off" is
  // disabled and skipped. Arrows stay in the group and click auto radios.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> keys;  // kVkShift down around the next key when 0
    int focus;
    std::vector<int> checked;
  };
  // Tab wraps through A, C, the link and Push, then back to A, skipping Off. Shift+Tab from A
  // wraps to Push. In the two-radio group 1, Down from A goes to B, and Up from A also wraps to B.
  const Case cases[] = {
      {"Tab", {kVkTab}, kRadioC, {}},
      {"Tab wraps", {kVkTab, kVkTab, kVkTab, kVkTab}, kRadioA, {}},
      {"Shift+Tab wraps back", {0, kVkTab}, kPush, {}},
      {"Down in a radio group checks the next", {kVkDown}, kRadioB, {kRadioB}},
      {"Down wraps in the group", {kVkDown, kVkDown}, kRadioA, {kRadioA}},
      {"Up goes back", {kVkUp}, kRadioB, {kRadioB}},
      {"Arrows on the link stay (group of one)", {kVkTab, kVkTab, kVkRight}, kLink, {}},
      {"Tab into a group lands on its checked radio", {kVkTab, kVkDown, kVkTab, kVkTab, kVkTab, kVkTab}, kRadioD,
       {kRadioD}},
  };
  // In the last case, Tab reaches C and Down checks D. Three more Tabs pass the link and Push and
  // return to A, and the final Tab enters group 2 on the checked D instead of C.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rec() = Recorder{};
    int focus = 0;
    std::vector<int> checked;
    // The first step only injects keys. The second runs at a later idle call, reads the focus and
    // checks, then leaves with Escape.
    Script({[&] {
      bool shift = false;
      for (std::uint32_t k : c.keys) {
        // A 0 presses Shift, which is released after the next key.
        if (k == 0) {
          InjectKeyDown(kVkShift);
          shift = true;
          continue;
        }
        Key(k);
        if (shift) {
          InjectKeyUp(kVkShift);
          shift = false;
        }
      }
    },
            [&] {
              const HWin d = GetOpenDialog();
              focus = GetWindowId(GetFocus());
              // checked lists radios in id order, so c.checked must give them in that order.
              for (int id : {kRadioA, kRadioB, kRadioC, kRadioD}) {
                if (IsDialogButtonChecked(d, id) == kButtonChecked) checked.push_back(id);
              }
              Key(kVkEscape);
            }});
    RunDialog(kEveryControl, nullptr, RecordingDialogProc, 0);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(checked, c.checked);
  }
}

TEST_F(Dialogs, DialogWithoutControlsGetsItsKeys) {
  std::vector<WParam> keys;
  Script({[] {
    // kEmpty has no controls, so these keys reach the procedure as key-down messages with the key
    // in wParam.
    for (std::uint32_t k : {kVkPrior, kVkNext, kVkUp, kVkDown}) Key(k);
  },
          [] { Key(kVkEscape); }});
  RunDialog(kEmpty, nullptr, RecordingDialogProc, 0);
  for (const Seen& s : Rec().Of(kMsgKeyDown)) keys.push_back(s.wParam);
  EXPECT_EQ(keys, (std::vector<WParam>{kVkPrior, kVkNext, kVkUp, kVkDown}));
}

TEST_F(Dialogs, HandledMessagesReturnTheSetResult) {
  // Static so that the lambda, which captures nothing and is converted to a function pointer, can
  // read it.
  static LResult answer = 0;
  const DialogProc proc = [](HWin dialog, std::uint32_t message, WParam, LParam) -> LResult {
    if (message == kMsgInitDialog) return 0;
    if (message == kMsgUser + 5) {
      // Returning 1 after setting the result makes SendMessage return that result: 42, then -7.
      SetDialogMessageResult(dialog, answer);
      return 1;
    }
    if (message == kMsgEraseBackground) return 0;  // not handled: the default erases
    return 0;
  };
  const HWin dialog = CreateDialogFromTemplate(Template(kEmpty), nullptr, proc, 0);
  ASSERT_NE(dialog, nullptr);
  answer = 42;
  EXPECT_EQ(SendMessage(dialog, kMsgUser + 5, 0, 0), 42);
  answer = -7;
  EXPECT_EQ(SendMessage(dialog, kMsgUser + 5, 0, 0), -7);
  // kMsgUser + 6 is not handled, so the answer is 0.
  EXPECT_EQ(SendMessage(dialog, kMsgUser + 6, 0, 0), 0);  // default handling
  // Unhandled close becomes a Cancel command.
  DestroyWindow(dialog);
}

TEST_F(Dialogs, BadTemplatesAreRefusedWithAClearError) {
  std::string error;
  EXPECT_FALSE(CheckDialogTemplate(Template(kUnknownClass), &error));
  // The error names the dialog by its id, 202 for kUnknownClass, and the class that is missing.
  EXPECT_NE(error.find("dialog 202"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown class \"NoSuchClass\""), std::string::npos) << error;
  EXPECT_FALSE(CheckDialogTemplate(Template(kOutside), &error));
  // Controls are counted from 1: this is the second item of kOutside, which has id 6.
  EXPECT_NE(error.find("control 2 (id 6)"), std::string::npos) << error;
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  EXPECT_TRUE(CheckDialogTemplate(Template(kEveryControl), &error));
  EXPECT_FALSE(CheckDialogResources(&error));  // the test tables hold bad ones

  const HWin owner = MakeOwner();
  // Each one fails before the procedure runs. 999 has no template, and kRefused fails when its
  // second control is created. -1 is returned and the owner stays enabled and active.
  for (unsigned id : {kUnknownClass, kOutside, kRefused, 999u}) {
    SCOPED_TRACE(id);
    Rec() = Recorder{};
    EXPECT_EQ(RunDialog(id, owner, RecordingDialogProc, 0), -1);
    EXPECT_TRUE(Rec().seen.empty());  // the procedure never ran
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    for (HWin top : GetTopLevelWindows()) {
      // Only the owner and the task bar may remain, so a partly built dialog left behind fails
      // this check.
      EXPECT_TRUE(top == owner || GetClassName(top) == u"HHTaskBar") << "left behind";
    }
  }
  EXPECT_EQ(CreateDialogFromTemplate(Template(kRefused), owner, RecordingDialogProc, 0), nullptr);
  // A null procedure is refused too.
  EXPECT_EQ(CreateDialogFromTemplate(Template(kEmpty), owner, nullptr, 0), nullptr);
}

TEST_F(Dialogs, TheProgramsOwnTemplatesAreSound) {
  // Replaces the test tables for this test only; TearDown clears whichever tables are installed.
  InstallProgramResources();
  std::string error;
  EXPECT_TRUE(CheckDialogResources(&error)) << error;
}

TEST_F(Dialogs, CallsOnAMissingControlFailHarmlessly) {
  const HWin dialog = CreateDialogFromTemplate(Template(kEveryControl), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  // 1003 is not one of kEveryControl's ids.
  constexpr int kMissing = 1003;
  EXPECT_EQ(GetDialogItem(dialog, kMissing), nullptr);
  EXPECT_FALSE(CheckDialogButton(dialog, kMissing, kButtonChecked));
  EXPECT_EQ(IsDialogButtonChecked(dialog, kMissing), kButtonUnchecked);
  EXPECT_EQ(SendDialogItemMessage(dialog, kMissing, kMsgButtonClick, 0, 0), 0);
  EXPECT_FALSE(SetDialogItemText(dialog, kMissing, u"x"));
  EXPECT_EQ(GetDialogItemText(dialog, kMissing), u"");
  char16_t buffer[8] = {u'z', u'z'};
  // With a buffer, a missing control still gets an empty string written and 0 returned as the
  // length.
  EXPECT_EQ(GetDialogItemText(dialog, kMissing, buffer, 8), 0);
  EXPECT_EQ(buffer[0], u'\0');
  // A radio range with a missing id checks the ones that exist.
  EXPECT_TRUE(CheckRadioButton(dialog, 1003, 1005, 1005));
  // The range 1003 to 1005 covers radio A (1004) and radio B (1005). B becomes checked and A is
  // cleared; 1003 is skipped.
  EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioB), kButtonChecked);
  EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioA), kButtonUnchecked);
  // The same range with 1004 moves the check back to A.
  EXPECT_TRUE(CheckRadioButton(dialog, 1003, 1005, 1004));
  EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioA), kButtonChecked);
  EXPECT_EQ(IsDialogButtonChecked(dialog, kRadioB), kButtonUnchecked);
  // Not a dialog at all.
  EXPECT_EQ(GetDialogItem(nullptr, kPush), nullptr);
  // EndDialog on a control, which is not a dialog, returns false.
  EXPECT_FALSE(EndDialog(GetDialogItem(dialog, kPush), 1));
  DestroyWindow(dialog);
  // After destruction the stale dialog handle finds no control.
  EXPECT_EQ(GetDialogItem(dialog, kPush), nullptr);
}

}  // namespace
}  // namespace dialog_test
