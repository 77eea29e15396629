// The input panel: where it lies, the notice it sends, windows making room
// for it, taps typing into the focus window (also inside a modal loop), the
// preference calls, its button, and the shell's dialog set-up.
#include "platform/input_panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/edit.h"
#include "platform/controls/menubar.h"
#include "platform/dialog.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "tests/platform_controls/controls_fixture.h"

namespace controls_test {
namespace {

using pf::HWin;
using pf::Rect;

// A fixture of its own, so these tests share a name while keeping the Controls set-up.
class InputPanel : public Controls {};

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

Rect WindowRect(HWin w) {
  Rect r;
  pf::GetWindowRect(w, &r);
  return r;
}

// The centre of the panel key that types `c` (or sends `vk`), on the screen.
pf::Point KeyCentre(char16_t c, std::uint32_t vk = 0) {
  // Key rectangles are relative to the panel, so the panel's screen origin is added. A nonzero vk
  // matches a key by its virtual key; otherwise only a character key (virtual key 0) with
  // character c matches. If neither matches, the test fails and (0, 0) is returned.
  const Rect panel = pf::InputPanelRect();
  for (const pf::InputPanelKey& k : pf::InputPanelKeys()) {
    if ((vk != 0 && k.virtualKey == vk) || (vk == 0 && k.virtualKey == 0 && k.character == c)) {
      return pf::Point{panel.left + (k.rect.left + k.rect.right) / 2, panel.top + (k.rect.top + k.rect.bottom) / 2};
    }
  }
  ADD_FAILURE() << "no key for " << static_cast<int>(c);
  return {};
}

void TapKey(char16_t c, std::uint32_t vk = 0) {
  const pf::Point p = KeyCentre(c, vk);
  Tap(p.x, p.y);
}

// A window that makes room for the panel, as a program's main window does.
pf::LResult RoomyProc(HWin w, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  // The resizing is done by HandleSettingChange, as a program's main window would do it.
  if (message == pf::kMsgSettingChange) {
    pf::HandleSettingChange(w, wParam, lParam);
    return 0;
  }
  return pf::DefaultWindowProc(w, message, wParam, lParam);
}

HWin MakeRoomy(Rect r) {
  pf::EnsureWindowClass(u"Roomy", RoomyProc);
  // A visible top-level window with no parent, so it receives the panel's setting notices.
  return pf::CreateWindow(0, u"Roomy", u"Roomy", pf::kStyleVisible, r.left, r.top, r.Width(), r.Height(), nullptr,
                          0, nullptr, nullptr);
}

TEST_F(InputPanel, RaisedAboveEverythingWithoutTakingActivationAndEveryWindowIsTold) {
  const HWin w = MakeWindow();
  const HWin child = pf::CreateWindow(0, u"Rec", u"", pf::kStyleChild | pf::kStyleVisible, 10, 10, 50, 20, w, 5,
                                      nullptr, nullptr);
  pf::SetFocus(child);
  // A topmost popup made before the panel, used to check that the panel still ends up above it.
  const HWin topmost = pf::CreateWindow(pf::kExStyleTopmost, u"Rec", u"", pf::kStylePopup | pf::kStyleVisible, 0,
                                        200, 240, 40, nullptr, 0, nullptr, nullptr);
  // The focus is set back on the child so that later checks start from a known focus window.
  pf::SetFocus(child);
  // Clears the log so that only the notices sent for raising the panel are counted.
  ClearLog();
  ASSERT_TRUE(pf::ShowInputPanel(true));
  const pf::InputPanelState state = pf::GetInputPanelState();
  ASSERT_TRUE(state.shown);
  ASSERT_NE(state.window, nullptr);
  // The panel is 80 high, from 214 to 294, across the full 240 width.
  EXPECT_TRUE(SameRect(pf::InputPanelRect(), Rect{0, 214, 240, 294}));
  EXPECT_TRUE(SameRect(WindowRect(state.window), pf::InputPanelRect())) << Show(WindowRect(state.window));
  EXPECT_TRUE(pf::IsWindowVisible(state.window));
  // Above the topmost window made earlier, and above one activated later.
  EXPECT_EQ(pf::GetTopLevelWindows().front(), state.window);
  pf::SetActiveWindow(topmost);
  EXPECT_EQ(pf::GetTopLevelWindows().front(), state.window);
  pf::SetActiveWindow(w);
  pf::SetFocus(child);
  // Each top-level window of the program heard of it once; no shell window did.
  const auto notices = Received(pf::kMsgSettingChange);
  // w and topmost are the program's only top-level windows, so two notices mean one each; the
  // panel's own window gets none.
  ASSERT_EQ(notices.size(), 2u);
  for (const Seen& s : notices) {
    EXPECT_EQ(s.wParam, pf::kSettingInputPanelInfo);
    EXPECT_EQ(s.lParam, 0);
    EXPECT_TRUE(s.window == w || s.window == topmost);
  }
  // Raising it again tells nobody; lowering tells everyone again.
  ClearLog();
  // Showing an already shown panel sends no notice.
  ASSERT_TRUE(pf::ShowInputPanel(true));
  EXPECT_TRUE(Received(pf::kMsgSettingChange).empty());
  // Lowering the panel leaves activation and focus where they were.
  ASSERT_TRUE(pf::ShowInputPanel(false));
  EXPECT_EQ(Received(pf::kMsgSettingChange).size(), 2u);
  EXPECT_FALSE(pf::IsWindowVisible(state.window));
  EXPECT_EQ(pf::GetActiveWindow(), w);
  EXPECT_EQ(pf::GetFocus(), child);
  // The panel can never be activated or focused.
  EXPECT_EQ(pf::SetFocus(state.window), nullptr);
  EXPECT_EQ(pf::GetFocus(), child);
}

TEST_F(InputPanel, WindowsMakeRoomAndGetTheirHeightBack) {
  struct Case {
    Rect window;
    int bottomWhileUp;
  };
  // In the first case the window is cut to the panel's top edge at 214; the top edge never moves.
  const Case cases[] = {
      {{0, 26, 240, 320}, 214},  // reaches under the panel: ends where it begins
      {{0, 26, 240, 200}, 200},  // ends above the panel: left alone
      {{0, 220, 240, 320}, 320}, // starts inside the panel: nothing to shorten
  };
  for (const Case& c : cases) {
    const HWin w = MakeRoomy(c.window);
    ASSERT_TRUE(pf::ShowInputPanel(true));
    EXPECT_EQ(WindowRect(w).bottom, c.bottomWhileUp) << Show(c.window);
    EXPECT_EQ(WindowRect(w).top, c.window.top);
    ASSERT_TRUE(pf::ShowInputPanel(false));
    // Once the panel is lowered, each window has exactly its old rectangle back.
    EXPECT_TRUE(SameRect(WindowRect(w), c.window)) << Show(WindowRect(w));
    pf::DestroyWindow(w);
  }
  // Only the panel's notice for a live top-level window is acted on.
  const HWin w = MakeWindow();
  const HWin child = pf::CreateWindow(0, u"Rec", u"", pf::kStyleChild | pf::kStyleVisible, 0, 0, 5, 5, w, 1, nullptr,
                                      nullptr);
  // HandleSettingChange answers true for a live top-level window, here even with a setting code
  // other than the panel's, and false for a child, for null, and for a destroyed window.
  EXPECT_TRUE(pf::HandleSettingChange(w, 0x1234, 0));
  EXPECT_FALSE(pf::HandleSettingChange(child, pf::kSettingInputPanelInfo, 0));
  EXPECT_FALSE(pf::HandleSettingChange(nullptr, pf::kSettingInputPanelInfo, 0));
  pf::DestroyWindow(w);
  EXPECT_FALSE(pf::HandleSettingChange(w, pf::kSettingInputPanelInfo, 0));
}

TEST_F(InputPanel, TapsTypeIntoTheFocusWindowAsTheKeyboardWould) {
  const HWin w = MakeWindow();
  const HWin field = pf::CreateWindow(0, u"Rec", u"", pf::kStyleChild | pf::kStyleVisible, 10, 10, 100, 20, w, 7,
                                      nullptr, nullptr);
  pf::SetFocus(field);
  ASSERT_TRUE(pf::ShowInputPanel(true));
  Pump();
  ClearLog();
  // Character keys send only characters to the focus window, while Backspace and Return each send
  // a key down, a character (0x08 or 0x0D) and a key up, as the checks below count.
  TapKey(u'\u05D0');  // alef
  TapKey(u'\u05DA');  // final kaf
  TapKey(u'\u05EA');  // tav
  TapKey(u'7');
  TapKey(u' ');
  TapKey(0, pf::kVkBack);
  TapKey(0, pf::kVkReturn);
  Pump();
  std::vector<pf::WParam> chars;
  for (const Seen& s : Received(pf::kMsgChar)) {
    EXPECT_EQ(s.window, field);
    chars.push_back(s.wParam);
  }
  EXPECT_EQ(chars, (std::vector<pf::WParam>{0x05D0, 0x05DA, 0x05EA, u'7', u' ', 0x08, 0x0D}));
  std::vector<pf::WParam> keys;
  for (const Seen& s : Received(pf::kMsgKeyDown, field)) keys.push_back(s.wParam);
  EXPECT_EQ(keys, (std::vector<pf::WParam>{pf::kVkBack, pf::kVkReturn}));
  EXPECT_EQ(Received(pf::kMsgKeyUp, field).size(), 2u);
  EXPECT_EQ(pf::GetFocus(), field);
  EXPECT_EQ(pf::GetActiveWindow(), w);

  // Down on one key, lifted on another: nothing is typed.
  ClearLog();
  // The press starts on one key and ends on another, so no character is typed.
  const pf::Point from = KeyCentre(u'1');
  const pf::Point to = KeyCentre(u'2');
  pf::InjectStylusDown(from.x, from.y);
  pf::InjectStylusMove(to.x, to.y);
  pf::InjectStylusUp(to.x, to.y);
  Pump();
  EXPECT_TRUE(Received(pf::kMsgChar).empty());
}

// A real edit control: Hebrew letters and a space typed on the panel, one
// taken back with Backspace.
TEST_F(InputPanel, TypingIntoAnEditControl) {
  ASSERT_TRUE(pf::EnsureEditClass());
  const HWin w = MakeWindow();
  const HWin edit = pf::CreateWindow(0, pf::kClassEdit, u"", pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder |
                                     pf::kEditStyleAutoHScroll, 10, 10, 200, 24, w, 1013, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  pf::SetFocus(edit);
  // Asking for the panel for the edit raises it, so the taps that follow land on keys.
  ASSERT_TRUE(pf::SetInputPanelPreference(edit, pf::kInputPanelUp));
  // Six characters go in (four letters, a space and one more letter); Backspace removes the last,
  // and '7' follows the space.
  for (char16_t c : std::u16string_view(u"\u05E9\u05DC\u05D5\u05DD \u05D0")) TapKey(c);
  TapKey(0, pf::kVkBack);
  TapKey(u'7');
  Pump();
  EXPECT_EQ(pf::GetWindowText(edit), u"\u05E9\u05DC\u05D5\u05DD 7");
  EXPECT_EQ(pf::GetFocus(), edit);
}

// A real dialog from a template: the set-up makes it full screen with the
// caption's OK button; the panel, raised for its edit box, types into it, and
// Enter on the panel is the dialog's OK.
struct DialogRun {
  // What the dialog's run leaves for the test to check: the dialog's rectangle, whether its
  // caption has the OK button, and the edit's text.
  Rect rect;
  bool okButton = false;
  std::u16string text;
};
// A function-local static shared by the dialog procedure and the Script steps; the test resets it
// before each run.
DialogRun& Outcome() {
  static DialogRun run;
  return run;
}

pf::LResult SetUpDialogProc(HWin dialog, std::uint32_t message, pf::WParam wParam, pf::LParam) {
  if (message == pf::kMsgInitDialog) {
    // These are the flags the DialogSetUpFlags table shows as full screen with the panel lowered,
    // plus the Done button.
    EXPECT_TRUE(pf::ShellInitDialog(dialog, 0x1E | pf::kDialogInitDoneButton));
    return 1;  // the focus goes to the edit box
  }
  // Return on the panel reaches the dialog as a command whose low word is kIdOk.
  if (message == pf::kMsgCommand && (wParam & 0xFFFF) == static_cast<pf::WParam>(pf::kIdOk)) {
    Outcome().text = pf::GetDialogItemText(dialog, 1013);
    pf::EndDialog(dialog, pf::kIdOk);
    return 1;
  }
  return 0;
}

TEST_F(InputPanel, RealDialogSetUpAndTyping) {
  ASSERT_TRUE(pf::EnsureEditClass());
  const HWin owner = MakeWindow();
  // Static, so the item array outlives the template that points to it while the dialog runs.
  static const pf::DialogItemTemplate items[] = {
      {pf::kClassEdit, u"", 1013,
       pf::kStyleVisible | pf::kStyleBorder | pf::kStyleTabStop | pf::kEditStyleRight | pf::kEditStyleAutoHScroll, 0,
       7, 21, 112, 14},
  };
  pf::DialogTemplate t;
  t.id = 900;
  t.style = pf::kStylePopup | pf::kStyleCaption | pf::kStyleSysMenu | pf::kDialogCenter;
  t.cx = 126;
  t.cy = 80;
  t.caption = u"Search";
  t.items = items;
  Outcome() = DialogRun{};
  // The first step reads the rectangle and the button style before typing. It raises the panel,
  // which the set-up lowered, and taps two letters; the second step taps Return.
  Script({[] {
            const HWin dialog = pf::GetOpenDialog();
            ASSERT_NE(dialog, nullptr);
            Outcome().rect = WindowRect(dialog);
            Outcome().okButton = (pf::GetWindowExStyle(dialog) & pf::kExStyleCaptionOkButton) != 0;
            ASSERT_TRUE(pf::SetInputPanelPreference(dialog, pf::kInputPanelUp));
            TapKey(u'\u05D0');
            TapKey(u'\u05D1');
          },
          [] { TapKey(0, pf::kVkReturn); }});
  EXPECT_EQ(pf::RunDialogFromTemplate(t, owner, SetUpDialogProc, 0), pf::kIdOk);
  // The dialog covers the whole screen below the 26-pixel strip at the top.
  EXPECT_TRUE(SameRect(Outcome().rect, Rect{0, 26, 240, 320})) << Show(Outcome().rect);
  EXPECT_TRUE(Outcome().okButton);
  EXPECT_EQ(Outcome().text, u"\u05D0\u05D1");
}

TEST_F(InputPanel, KeysAreTheDigitsTheHebrewLettersSpaceBackspaceAndEnter) {
  std::u16string typed;
  int width = 0;
  for (const pf::InputPanelKey& k : pf::InputPanelKeys()) {
    // Character keys are collected in the panel's order: ten digits, twenty-seven letters and the
    // space.
    if (k.virtualKey == 0) typed.push_back(k.character);
    // Despite its name, this sums the keys' areas. Equal to the panel's area, it shows the keys
    // cover the panel, provided none overlap.
    width += k.rect.Width() * k.rect.Height();
  }
  EXPECT_EQ(typed,
            u"1234567890"
            u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9"
            u"\u05DB\u05DA\u05DC\u05DE\u05DD\u05E0\u05DF\u05E1\u05E2\u05E4"
            u"\u05E3\u05E6\u05E5\u05E7\u05E8\u05E9\u05EA"
            u" ");
  // The keys tile the panel exactly.
  EXPECT_EQ(width, pf::InputPanelRect().Width() * pf::kInputPanelHeight);
  // Alef at the right end of its row, tav at column 3.
  const auto keys = pf::InputPanelKeys();
  // Index 10 is the first letter after the ten digits, and its row starts at the right edge. Index
  // 36 is the last letter; 72 is 3 × 24, the key width the golden picture shows.
  EXPECT_EQ(keys[10].rect.right, 240);
  EXPECT_EQ(keys[36].rect.left, 72);
}

TEST_F(InputPanel, EnterOnThePanelAnswersAMessageBox) {
  const HWin owner = MakeWindow();
  ASSERT_TRUE(pf::ShowInputPanel(true));
  Script({[] { TapKey(0, pf::kVkReturn); }});
  // Return on the panel answers the message box as OK.
  EXPECT_EQ(pf::MessageBox(owner, u"Question", u"Caption", pf::kBoxOkCancel), pf::kIdOk);
}

TEST_F(InputPanel, PreferenceRaisesAndLowers) {
  const HWin w = MakeWindow();
  struct Case {
    bool shownBefore;
    int preference;
    bool accepted;
    bool shownAfter;
  };
  // Up raises the panel; Down and ForceDown lower it; Unchanged keeps whatever state it had;
  // InputDialog leaves it shown. The values 5 and -1 are refused and change nothing. Only accepted
  // calls record the preference and its window.
  const Case cases[] = {
      {false, pf::kInputPanelUp, true, true},          {true, pf::kInputPanelDown, true, false},
      {true, pf::kInputPanelForceDown, true, false},   {true, pf::kInputPanelUnchanged, true, true},
      {false, pf::kInputPanelUnchanged, true, false},  {true, pf::kInputPanelInputDialog, true, true},
      {false, 5, false, false},                         {true, -1, false, true},
  };
  for (const Case& c : cases) {
    pf::ShowInputPanel(c.shownBefore);
    EXPECT_EQ(pf::SetInputPanelPreference(w, c.preference), c.accepted) << c.preference;
    EXPECT_EQ(pf::GetInputPanelState().shown, c.shownAfter) << c.preference << " " << c.shownBefore;
    if (c.accepted) {
      EXPECT_EQ(pf::GetInputPanelState().preference, c.preference);
      EXPECT_EQ(pf::GetInputPanelState().preferenceWindow, w);
    }
  }
  const HWin gone = MakeWindow();
  pf::DestroyWindow(gone);
  pf::ShowInputPanel(false);
  // A destroyed window is refused, and the panel stays down.
  EXPECT_FALSE(pf::SetInputPanelPreference(gone, pf::kInputPanelUp));
  EXPECT_FALSE(pf::GetInputPanelState().shown);
}

TEST_F(InputPanel, ButtonShowsOnRequestAndTogglesThePanel) {
  const HWin w = MakeWindow();
  const auto shellWindows = [] { return pf::GetTopLevelWindows().size(); };
  const std::size_t before = shellWindows();
  // Hiding a button that was never made creates no window.
  ASSERT_TRUE(pf::RequestFullScreen(w, pf::kFullScreenHideInputButton));
  EXPECT_EQ(shellWindows(), before) << "no button is made until one is asked for";
  ASSERT_TRUE(pf::RequestFullScreen(w, pf::kFullScreenShowInputButton));
  EXPECT_TRUE(pf::GetShellState().inputButtonVisible);
  // A square of kInputButtonSize in the bottom right corner of the 240 x 320 screen.
  const Rect button{240 - pf::kInputButtonSize, 320 - pf::kInputButtonSize, 240, 320};
  EXPECT_EQ(pf::FindLocalWindow(u"HHInputButton", u"") != nullptr, true);
  const HWin b = pf::FindLocalWindow(u"HHInputButton", u"");
  EXPECT_TRUE(SameRect(WindowRect(b), button)) << Show(WindowRect(b));
  EXPECT_TRUE(pf::IsWindowVisible(b));
  // A tap 13 pixels inside the button raises the panel without taking activation from w.
  Tap(button.left + 13, button.top + 13);
  Pump();
  EXPECT_TRUE(pf::GetInputPanelState().shown);
  EXPECT_EQ(pf::GetActiveWindow(), w);
  // Sampled while the panel is up, and compared after the panel goes down.
  const pf::Pixel up = Screen().At(button.left + 2, button.top + 2);
  SaveScreen("input-panel-up");
  Tap(button.left + 13, button.top + 13);
  Pump();
  EXPECT_FALSE(pf::GetInputPanelState().shown);
  // The button looks pressed while the panel is up.
  EXPECT_NE(Screen().At(button.left + 2, button.top + 2), up);
  ASSERT_TRUE(pf::RequestFullScreen(w, pf::kFullScreenHideInputButton));
  EXPECT_FALSE(pf::IsWindowVisible(b));
}

// The panel as drawn with the test font (every letter a box): the two keys at
// the top right (digits 9 and 0), the two below them (bet and alef), and
// alef pressed.
TEST_F(InputPanel, GoldenPicture) {
  MakeWindow();
  ASSERT_TRUE(pf::ShowInputPanel(true));
  const Rect panel = pf::InputPanelRect();
  // The top right corner, two keys of 24 by two rows of 16.
  const Rect corner{panel.right - 48, panel.top, panel.right, panel.top + 32};
  const std::vector<std::string> golden = {
    "oooooooooooooooooooooooooooooooooooooooooooooooo",
    "o.......................o.......................",
    "o.......................o.......................",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o.......................o.......................",
    "o.......................o.......................",
    "o.......................o.......................",
    "o.......................o.......................",
    "o.......................o.......................",
    "oooooooooooooooooooooooooooooooooooooooooooooooo",
    "o.......................o.......................",
    "o.......................o.......................",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o........#####..........o........#####..........",
    "o.......................o.......................",
    "o.......................o.......................",
    "o.......................o.......................",
    "o.......................o.......................",
    "o.......................o.......................",
  };
  // 'o' marks the key borders, '.' white, and '#' the box the test font draws for each character.
  EXPECT_EQ(Picture(corner), golden);
  SaveScreen("input-panel");
  const pf::Point alef = KeyCentre(u'\u05D0');
  // Only the stylus down is sent, so the key is caught in its pressed state.
  pf::InjectStylusDown(alef.x, alef.y);
  Pump();
  const std::vector<std::string> pressed = {
    "oooooooooooooooooooooooo",
    "o#######################",
    "o#######################",
    "o########.....##########",
    "o########.....##########",
    "o########.....##########",
    "o########.....##########",
    "o########.....##########",
    "o########.....##########",
    "o########.....##########",
    "o########.....##########",
    "o#######################",
    "o#######################",
    "o#######################",
    "o#######################",
    "o#######################",
  };
  // Alef is the right key of the second row; pressed, its background turns dark and its character
  // box white.
  EXPECT_EQ(Picture(Rect{panel.right - 24, panel.top + 16, panel.right, panel.top + 32}), pressed);
  // The stylus is lifted to complete the tap.
  pf::InjectStylusUp(alef.x, alef.y);
  Pump();
}

TEST_F(InputPanel, DialogSetUpFlags) {
  struct Case {
    std::uint32_t flags;
    int bottomBar;      // the shell's menu bar height
    bool panelBefore;
    Rect expected;
    bool okButton;
    bool panelAfter;
  };
  // In the 0x06 case the bottom edge is 320 - 26 = 294, above the 26-pixel bar set in that row. In
  // the 0x02 case the dialog ends at the panel's top (214) only while the panel is up.
  const Case cases[] = {
      {0x1E, 26, true, {0, 26, 240, 320}, false, false},   // the index and font dialogs' set-up
      {0x1F, 26, false, {0, 26, 240, 320}, true, false},   // ... with the Done button
      {0x06, 26, true, {0, 26, 240, 294}, false, true},    // full screen above the menu bar, panel or not
      {0x02, 0, true, {0, 26, 240, 214}, false, true},     // above the panel
      {0x02, 0, false, {0, 26, 240, 320}, false, false},
      {0x0A, 0, true, {0, 26, 240, 320}, false, false},    // panel lowered first, then sized
      {0x01, 0, true, {20, 60, 220, 200}, true, true},     // Done button only: not moved
      {0x20, 0, false, {20, 60, 220, 200}, false, false},  // empty menu: nothing to do
  };
  for (const Case& c : cases) {
    // The bar height is set for each case before the dialog is made, so the sizing sees it.
    pf::SetShellBottomBarHeight(c.bottomBar);
    pf::ShowInputPanel(c.panelBefore);
    const HWin dialog = pf::CreateWindow(0, u"Rec", u"Dialog", pf::kStylePopup | pf::kStyleCaption | pf::kStyleVisible,
                                         20, 60, 200, 140, nullptr, 0, nullptr, nullptr);
    ClearLog();
    ASSERT_TRUE(pf::ShellInitDialog(dialog, c.flags)) << c.flags;
    EXPECT_TRUE(SameRect(WindowRect(dialog), c.expected)) << c.flags << ": " << Show(WindowRect(dialog));
    EXPECT_EQ((pf::GetWindowExStyle(dialog) & pf::kExStyleCaptionOkButton) != 0, c.okButton) << c.flags;
    EXPECT_EQ(pf::GetInputPanelState().shown, c.panelAfter) << c.flags;
    // Every case that moves the dialog must also send it a size message whose lParam packs the
    // final client width in the low 16 bits and the height above them.
    if (!SameRect(c.expected, Rect{20, 60, 220, 200})) {
      const auto sizes = Received(pf::kMsgSize, dialog);
      ASSERT_FALSE(sizes.empty()) << c.flags;
      Rect client;
      pf::GetClientRect(dialog, &client);
      EXPECT_EQ(sizes.back().lParam, client.Width() | (client.Height() << 16));
    }
    pf::DestroyWindow(dialog);
  }
  // Back to no bar, so the later checks and tests start from 0.
  pf::SetShellBottomBarHeight(0);
  // Refused: unknown flags (nothing changes), a child, a dead window, the shell's own.
  const HWin dialog = MakeWindow(pf::kStyleVisible, Rect{20, 60, 220, 200});
  // The unknown bit 0x40 makes the whole call fail, and the dialog is not resized even though 0x1E
  // alone would resize it.
  EXPECT_FALSE(pf::ShellInitDialog(dialog, 0x40 | 0x1E));
  EXPECT_TRUE(SameRect(WindowRect(dialog), Rect{20, 60, 220, 200}));
  const HWin child = pf::CreateWindow(0, u"Rec", u"", pf::kStyleChild | pf::kStyleVisible, 0, 0, 5, 5, dialog, 1,
                                      nullptr, nullptr);
  EXPECT_FALSE(pf::ShellInitDialog(child, 0x1E));
  EXPECT_FALSE(pf::ShellInitDialog(pf::GetTaskBar(), 0x1E));
  pf::DestroyWindow(dialog);
  EXPECT_FALSE(pf::ShellInitDialog(dialog, 0x1E));
}

// A dialog without a menu bar takes the whole screen below the task bar and
// covers the program's shell menu bar.
TEST_F(InputPanel, FullScreenDialogCoversTheProgramsMenuBar) {
  const HWin main = MakeWindow();
  pf::ShellMenuBarInfo info;
  info.owner = main;
  info.recordId = kBarRecord;
  // A shell menu bar owned by main; kBarRecord is the bar's record id.
  const HWin bar = pf::CreateShellMenuBar(info);
  ASSERT_NE(bar, nullptr);
  const HWin dialog = pf::CreateWindow(0, u"Rec", u"Dialog", pf::kStylePopup | pf::kStyleCaption | pf::kStyleVisible,
                                       20, 60, 200, 140, main, 0, nullptr, nullptr);
  ASSERT_TRUE(pf::ShellInitDialog(dialog, 0x1E));
  const auto order = pf::GetTopLevelWindows();
  // The position in the z-order list, front first, so a smaller number means higher: dialog, then
  // bar, then main.
  const auto at = [&](HWin w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  EXPECT_LT(at(dialog), at(bar));
  EXPECT_LT(at(bar), at(main));
  pf::DestroyWindow(dialog);
  // Back to the program: its bar is above it again.
  const auto after = pf::GetTopLevelWindows();
  // With the dialog gone, the bar is still above its owner.
  EXPECT_LT(std::find(after.begin(), after.end(), bar), std::find(after.begin(), after.end(), main));
}

}  // namespace
}  // namespace controls_test
