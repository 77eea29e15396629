// The edit control: typing, keys, selection, undo, the limit, the clipboard,
// alignment and scrolling, and what it tells its parent. The test font gives
// exact positions: letters are 8 pixels wide, ' ' 4.
#include "platform/controls/edit.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/window.h"
#include "tests/platform_controls/controls_fixture.h"

namespace controls_test {
namespace {

// Notices keeps only the commands whose low word is this id.
constexpr int kEditId = 1013;

// A single-line box 46 wide with a border: the client area is 44 wide and the
// text 40 (2-pixel margins), one column of it kept for the caret.
constexpr std::uint32_t kSingleRight = pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder | pf::kStyleTabStop |
                                       pf::kEditStyleRight | pf::kEditStyleAutoHScroll;
constexpr std::uint32_t kMultiRight = pf::kStyleChild | pf::kStyleVisible | pf::kStyleBorder |
                                      pf::kEditStyleMultiLine | pf::kEditStyleRight | pf::kEditStyleAutoVScroll;

// Created at (10, 10) in the parent. EXPECT_TRUE is used rather than ASSERT_TRUE because the
// function returns a value; a failure still lets CreateWindow run, and callers check the handle.
pf::HWin MakeEdit(pf::HWin parent, std::uint32_t style, std::u16string_view text, int w = 46, int h = 20) {
  EXPECT_TRUE(pf::EnsureEditClass());
  return pf::CreateWindow(0, pf::kClassEdit, text, style, 10, 10, w, h, parent, kEditId, nullptr, nullptr);
}

// The pump makes the edit handle the key before the next step runs.
void Press(std::uint32_t key) {
  pf::InjectKeyDown(key);
  pf::InjectKeyUp(key);
  Pump();
}

// A key pressed while a modifier is held.
void Chord(std::uint32_t modifier, std::uint32_t key) {
  // Press pumps while the modifier is still down, so the edit sees the key as part of the chord.
  pf::InjectKeyDown(modifier);
  Press(key);
  pf::InjectKeyUp(modifier);
  Pump();
}

// Control characters such as '\b' and '\r' go through as characters, just as letters do; one pump
// at the end handles the whole run.
void Type(std::u16string_view text) {
  for (char16_t c : text) pf::InjectChar(c);
  Pump();
}

// Only for capital letters: 'Z' gives kVkA + 25, which assumes the virtual keys for A to Z are
// consecutive.
constexpr std::uint32_t Letter(char c) { return pf::kVkA + static_cast<std::uint32_t>(c - 'A'); }

// The anchor passes through uint32 so that -1 arrives as 0xFFFFFFFF whatever the width of WParam;
// the caret is passed as a signed LParam.
void SetSel(pf::HWin edit, int anchor, int caret) {
  pf::SendMessage(edit, pf::kEditSetSel, static_cast<pf::WParam>(static_cast<std::uint32_t>(anchor)),
                  static_cast<pf::LParam>(caret));
}

std::pair<int, int> GetSel(pf::HWin edit) {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // The edit writes the start and end of the selection through the two pointers.
  pf::SendMessage(edit, pf::kEditGetSel, reinterpret_cast<pf::WParam>(&start), reinterpret_cast<pf::LParam>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

void ReplaceSel(pf::HWin edit, std::u16string_view text, bool canUndo) {
  // A string_view need not end in a null, so the text is copied into a string whose c_str() does.
  const std::u16string copy(text);
  pf::SendMessage(edit, pf::kEditReplaceSel, canUndo ? 1 : 0, reinterpret_cast<pf::LParam>(copy.c_str()));
}

pf::Point PosFromChar(pf::HWin edit, int index) {
  const pf::LResult r = pf::SendMessage(edit, pf::kEditPosFromChar, static_cast<pf::WParam>(index), 0);
  // The result packs x in the low 16 bits and y in the next 16; casting each to int16 keeps
  // positions left of or above the client area negative.
  return pf::Point{static_cast<std::int16_t>(r & 0xFFFF), static_cast<std::int16_t>((r >> 16) & 0xFFFF)};
}

// The notification codes the parent received from the edit, in order.
std::vector<std::uint32_t> Notices() {
  std::vector<std::uint32_t> codes;
  for (const Seen& s : Received(pf::kMsgCommand)) {
    if ((s.wParam & 0xFFFF) == kEditId) codes.push_back(static_cast<std::uint32_t>(s.wParam >> 16));
  }
  return codes;
}

// One row of the behaviour table: the style and text the edit is made with, the keys or messages
// sent, and the text and selection expected afterwards.
struct Case {
  const char* name;
  std::uint32_t style;
  std::u16string initial;
  std::function<void(pf::HWin)> act;  // runs with the focus in the edit
  std::u16string text;
  int selStart;
  int selEnd;
  // For right-aligned single lines the right end of the text is x 41: 44 client, less a 2-pixel
  // margin, less the caret's column. Example: "ab" is 16 wide, so index 2 is at 41 and index 0 at
  // 25.
  int probe;   // an index whose client x is checked (-1: none)
  int probeX;
};

// In the first row the two Hebrew letters take 20 pixels together, so index 0 is expected at 41 -
// 20 = 21. In the row where "abcdef" (48 wide) outgrows the 40-pixel text area, the caret at index
// 6 is scrolled into view at 41.
TEST_F(Controls, EditBehaviourTable) {
  const std::vector<Case> cases = {
      {"typed Hebrew goes in at the caret, right-aligned", kSingleRight, u"",
       [](pf::HWin) { Type(u"\u05E9\u05DC"); }, u"\u05E9\u05DC", 2, 2, 0, 41 - 12 - 8},
      {"short text stays at the right edge", kSingleRight, u"ab", [](pf::HWin) {}, u"ab", 0, 0, 2, 41},
      {"left alignment starts at the margin", kSingleRight & ~pf::kEditStyleRight, u"ab", [](pf::HWin) {}, u"ab", 0,
       0, 0, 2},
      {"a long line scrolls to keep the caret at the right edge", kSingleRight, u"",
       [](pf::HWin) { Type(u"abcdef"); }, u"abcdef", 6, 6, 6, 41},
      {"Home scrolls back to the start", kSingleRight, u"",
       [](pf::HWin) {
         Type(u"abcdef");
         Press(pf::kVkHome);
       },
       u"abcdef", 0, 0, 0, 2},
      {"Backspace and Delete take one each side", kSingleRight, u"abcd",
       [](pf::HWin e) {
         // Backspace at 2 removes "b" and moves the caret to 1; Delete then removes the "c" that
         // follows, leaving "ad".
         SetSel(e, 2, 2);
         Type(u"\b");
         Press(pf::kVkDelete);
       },
       u"ad", 1, 1, -1, 0},
      {"Shift+Left selects and typing replaces the selection", kSingleRight, u"abc",
       [](pf::HWin) {
         // From the end, two Shift+Left presses select "bc" (1 to 3); typing replaces them, and
         // the caret ends at 2.
         Press(pf::kVkEnd);
         Chord(pf::kVkShift, pf::kVkLeft);
         Chord(pf::kVkShift, pf::kVkLeft);
         Type(u"x");
       },
       u"ax", 2, 2, -1, 0},
      {"(0, -1) selects all", kSingleRight, u"abc", [](pf::HWin e) { SetSel(e, 0, -1); }, u"abc", 0, 3, -1, 0},
      {"an anchor of -1 drops the selection and keeps the caret", kSingleRight, u"abc",
       [](pf::HWin e) {
         SetSel(e, 0, 2);
         SetSel(e, -1, 0);
       },
       u"abc", 2, 2, -1, 0},
      {"the limit holds typing", kSingleRight, u"",
       [](pf::HWin e) {
         // The limit counts characters: a, b and c fit, and d is refused.
         pf::SendMessage(e, pf::kEditLimitText, 3, 0);
         Type(u"abcd");
       },
       u"abc", 3, 3, -1, 0},
      {"the limit cuts a replacement to what fits", kSingleRight, u"abc",
       [](pf::HWin e) {
         pf::SendMessage(e, pf::kEditLimitText, 3, 0);
         // "b" is selected, so one character of room is left after the other two. Only "x" of
         // "xyz" goes in, leaving "axc" with the caret at 2.
         SetSel(e, 1, 2);
         ReplaceSel(e, u"xyz", true);
       },
       u"axc", 2, 2, -1, 0},
      {"undo puts the replaced selection back, selected", kSingleRight, u"hello",
       [](pf::HWin e) {
         // "ell" (1 to 4) becomes "EY"; undo returns 1 and restores "ell" with it selected again.
         SetSel(e, 1, 4);
         ReplaceSel(e, u"EY", true);
         EXPECT_EQ(pf::GetWindowText(e), u"hEYo");
         EXPECT_EQ(pf::SendMessage(e, pf::kEditUndo, 0, 0), 1);
       },
       u"hello", 1, 4, -1, 0},
      {"a second undo redoes", kSingleRight, u"hello",
       [](pf::HWin e) {
         SetSel(e, 1, 4);
         ReplaceSel(e, u"EY", true);
         pf::SendMessage(e, pf::kEditUndo, 0, 0);
         // Control+Z after an undo brings "EY" back, selected from 1 to 3.
         Chord(pf::kVkControl, Letter('Z'));
       },
       u"hEYo", 1, 3, -1, 0},
      {"a run of typing is one undo step", kSingleRight, u"x",
       [](pf::HWin) {
         // The three typed letters form one step, so a single Control+Z removes all of them and
         // leaves the caret at 1.
         Press(pf::kVkEnd);
         Type(u"abc");
         Chord(pf::kVkControl, Letter('Z'));
       },
       u"x", 1, 1, -1, 0},
      {"a replacement that cannot be undone forgets the step", kSingleRight, u"abc",
       [](pf::HWin e) {
         // With the caret at 0 this gives "zabc". The replacement that cannot be undone drops the
         // typing's undo step too, so both queries answer 0.
         Type(u"z");
         ReplaceSel(e, u"q", false);
         EXPECT_EQ(pf::SendMessage(e, pf::kEditCanUndo, 0, 0), 0);
         EXPECT_EQ(pf::SendMessage(e, pf::kEditUndo, 0, 0), 0);
       },
       u"zqabc", 2, 2, -1, 0},
      {"Control+V pastes the clipboard's first line on one line", kSingleRight, u"ab",
       [](pf::HWin e) {
         // A single-line edit pastes only "xy", the text before the first line break, at 1,
         // leaving the caret at 3.
         pf::SetClipboardText(u"xy\r\nz");
         SetSel(e, 1, 1);
         Chord(pf::kVkControl, Letter('V'));
       },
       u"axyb", 3, 3, -1, 0},
      {"Control+X cuts and Shift+Insert pastes it back", kSingleRight, u"abcd",
       [](pf::HWin e) {
         // Cut puts "bc" on the clipboard; Shift+Insert pastes it at the end, giving "adbc" with
         // the caret at 4.
         SetSel(e, 1, 3);
         Chord(pf::kVkControl, Letter('X'));
         EXPECT_EQ(pf::GetWindowText(e), u"ad");
         Press(pf::kVkEnd);
         Chord(pf::kVkShift, pf::kVkInsert);
       },
       u"adbc", 4, 4, -1, 0},
      {"a read-only box moves but does not change", kSingleRight | pf::kEditStyleReadOnly, u"ab",
       [](pf::HWin) {
         // Typing, Backspace and Delete change nothing, but Shift+Right still selects 0 to 1.
         Type(u"x\b");
         Press(pf::kVkDelete);
         Chord(pf::kVkShift, pf::kVkRight);
       },
       u"ab", 0, 1, -1, 0},
      {"several lines: Return starts a line, Up goes to the line above", kMultiRight, u"",
       [](pf::HWin) {
         // The typed '\r' is stored as "\r\n". Up from the caret at 6 keeps column 2 on the line
         // above, giving index 2.
         Type(u"ab\rcd");
         Press(pf::kVkUp);
       },
       u"ab\r\ncd", 2, 2, -1, 0},
      {"several lines: a line break is one step for the keys and Backspace", kMultiRight, u"ab\r\ncd",
       [](pf::HWin e) {
         // Index 4 is the start of "cd". Left jumps over both characters of the break to 2 and
         // Right jumps back; Backspace then removes the whole "\r\n".
         SetSel(e, 4, 4);
         Press(pf::kVkLeft);
         EXPECT_EQ(GetSel(e), std::make_pair(2, 2));
         Press(pf::kVkRight);
         Type(u"\b");
       },
       u"abcd", 2, 2, -1, 0},
      {"several lines: paste keeps the line breaks", kMultiRight, u"",
       [](pf::HWin) {
         // A multi-line edit keeps the break; index 3 is the "y" on the second line, 8 wide, so it
         // starts at 41 - 8.
         pf::SetClipboardText(u"x\r\ny");
         Chord(pf::kVkControl, Letter('V'));
       },
       u"x\r\ny", 4, 4, 3, 41 - 8},
  };
  // All the edits share one parent; each case makes its own edit and destroys it, so no state
  // carries over to the next case.
  const pf::HWin parent = MakeWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Multi-line edits get a height of 60 so that several lines fit; single-line ones get 20.
    const pf::HWin edit = MakeEdit(parent, c.style, c.initial, 46, c.style & pf::kEditStyleMultiLine ? 60 : 20);
    ASSERT_NE(edit, nullptr);
    // The focus is set and pumped before act, so the caret and the focus notices are settled
    // before the case's keys.
    pf::SetFocus(edit);
    Pump();
    c.act(edit);
    EXPECT_EQ(pf::GetWindowText(edit), c.text);
    EXPECT_EQ(GetSel(edit), std::make_pair(c.selStart, c.selEnd));
    if (c.probe >= 0) {
      EXPECT_EQ(PosFromChar(edit, c.probe).x, c.probeX);
    }
    pf::DestroyWindow(edit);
  }
}

// What the search dialog's keyboard does for each tap: put a character in
// place of the selection, then put the caret before it. Taps on three keys
// leave them in the box from right to left.
TEST_F(Controls, EditInsertsBeforeTheCaretAsTheSearchKeyboardDoes) {
  const pf::HWin edit = MakeEdit(MakeWindow(), kSingleRight, u"");
  pf::SendMessage(edit, pf::kEditLimitText, 33, 0);
  // Each letter replaces the empty selection, and the caret then moves back one place, so the next
  // letter goes in front. After three letters the first one typed is last in the text and the
  // caret is at 0.
  for (char16_t c : std::u16string(u"\u05D0\u05D1\u05D2")) {
    // A null-terminated buffer holding one character.
    const char16_t one[2] = {c, 0};
    pf::SendMessage(edit, pf::kEditReplaceSel, 1, reinterpret_cast<pf::LParam>(one));
    std::uint32_t start = 0;
    // Only the start is wanted: it is the caret, just after the inserted letter.
    pf::SendMessage(edit, pf::kEditGetSel, reinterpret_cast<pf::WParam>(&start), 0);
    SetSel(edit, static_cast<int>(start) - 1, static_cast<int>(start) - 1);
  }
  EXPECT_EQ(pf::GetWindowText(edit), u"\u05D2\u05D1\u05D0");
  EXPECT_EQ(GetSel(edit), std::make_pair(0, 0));
  // The dialog reads the text into a buffer of 34 units.
  char16_t buffer[34];
  // The reply counts the characters copied, 3, without the terminating null.
  EXPECT_EQ(pf::SendMessage(edit, pf::kMsgGetText, 34, reinterpret_cast<pf::LParam>(buffer)), 3);
  EXPECT_EQ(std::u16string(buffer), u"\u05D2\u05D1\u05D0");
}

TEST_F(Controls, EditTellsItsParentOfFocusChangesAndTheLimit) {
  const pf::HWin parent = MakeWindow();
  const pf::HWin edit = MakeEdit(parent, kSingleRight, u"");
  // With room for two, "a" and "b" each send an update and a change, and "c" sends only the
  // max-text notice; the focus changes add the first and the last notice.
  pf::SendMessage(edit, pf::kEditLimitText, 2, 0);
  // Clears what creating the edit logged, so only the notices from here on are counted.
  ClearLog();
  pf::SetFocus(edit);
  Type(u"abc");
  pf::SetFocus(parent);
  Pump();
  using V = std::vector<std::uint32_t>;
  EXPECT_EQ(Notices(), (V{pf::kEditNotifySetFocus, pf::kEditNotifyUpdate, pf::kEditNotifyChange,
                          pf::kEditNotifyUpdate, pf::kEditNotifyChange, pf::kEditNotifyMaxText,
                          pf::kEditNotifyKillFocus}));
  // Each notice names the control.
  for (const Seen& s : Received(pf::kMsgCommand)) EXPECT_EQ(s.lParam, reinterpret_cast<pf::LParam>(edit));
  // The dialog-code bits the edit reports when asked.
  EXPECT_EQ(pf::SendMessage(edit, pf::kMsgGetDialogCode, 0, 0),
            static_cast<pf::LResult>(pf::kDlgCodeWantChars | pf::kDlgCodeHasSetSel | pf::kDlgCodeWantArrows));
}

// A parent that destroys the box when it changes: the box must not touch
// itself after the notice.
pf::LResult DestroyOnChange(pf::HWin window, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  // The update notice comes before the change notice, so the edit is destroyed during the first
  // typed character, before the text change has been fully reported.
  if (message == pf::kMsgCommand && (wParam >> 16) == pf::kEditNotifyUpdate) {
    pf::DestroyWindow(reinterpret_cast<pf::HWin>(lParam));
  }
  return pf::DefaultWindowProc(window, message, wParam, lParam);
}

TEST_F(Controls, EditSurvivesAParentThatDestroysItOnANotice) {
  const pf::HWin parent = MakeWindow();
  const pf::HWin edit = MakeEdit(parent, kSingleRight, u"");
  // The procedure is set after the edit exists, so creating it does not trigger the destroy.
  pf::SetWindowProcedure(parent, DestroyOnChange);
  pf::SetFocus(edit);
  // The first letter's update notice destroys the edit; the test passes if typing both letters
  // does not crash and the handle is no longer a window.
  Type(u"ab");
  EXPECT_FALSE(pf::IsWindow(edit));
}

TEST_F(Controls, EditWrapsRightAlignedLinesAndScrollsThemVertically) {
  const pf::HWin parent = MakeWindow();
  // Client 44 x 33: text 40 wide (39 to wrap at), two lines of 16 shown.
  const pf::HWin edit = MakeEdit(parent, kMultiRight | pf::kStyleVScroll, u"ab cd efgh", 46 + 13, 35);
  ASSERT_NE(edit, nullptr);
  // "ab cd " fills a line (40 with the hanging space); "efgh" (32) stands
  // at the right edge of the second.
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditGetLineCount, 0, 0), 2);
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditLineIndex, 1, 0), 6);
  EXPECT_EQ(PosFromChar(edit, 6).x, 41 - 32);
  EXPECT_EQ(PosFromChar(edit, 6).y, 1 + 16);

  // Six lines, of which two fit in the edit at a time.
  pf::SetWindowText(edit, u"1\r\n2\r\n3\r\n4\r\n5\r\n6");
  pf::SetFocus(edit);
  Chord(pf::kVkControl, pf::kVkEnd);
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditGetFirstVisibleLine, 0, 0), 4);
  pf::ScrollInfo bar;
  ASSERT_TRUE(pf::GetScrollInfo(edit, pf::kBarVertical, &bar));
  EXPECT_EQ(bar.max, 5);
  EXPECT_EQ(bar.page, 2u);
  EXPECT_EQ(bar.position, 4);
  // One notch of the wheel up: three lines; half a notch does nothing yet.
  pf::SendMessage(edit, pf::kMsgMouseWheel, static_cast<pf::WParam>(pf::kWheelDelta) << 16, 0);
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditGetFirstVisibleLine, 0, 0), 1);
  pf::SendMessage(edit, pf::kMsgMouseWheel, static_cast<pf::WParam>(pf::kWheelDelta / 2) << 16, 0);
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditGetFirstVisibleLine, 0, 0), 1);
  // The second half completes a notch; three lines up from 1 stops at 0.
  pf::SendMessage(edit, pf::kMsgMouseWheel, static_cast<pf::WParam>(pf::kWheelDelta / 2) << 16, 0);
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditGetFirstVisibleLine, 0, 0), 0);
  // The caret's line comes back into sight with the next key.
  Press(pf::kVkUp);
  EXPECT_EQ(pf::SendMessage(edit, pf::kEditGetFirstVisibleLine, 0, 0), 3);
  EXPECT_EQ(GetSel(edit), std::make_pair(13, 13));
}

TEST_F(Controls, EditLaysOutWithTheFontItIsGiven) {
  const pf::HWin edit = MakeEdit(MakeWindow(), kMultiRight, u"ab\r\ncd", 46, 60);
  // 0 stands for the system font.
  EXPECT_EQ(pf::SendMessage(edit, pf::kMsgGetFont, 0, 0), 0);  // the system font
  pf::FontDescription d;
  d.height = 20;  // the test font: letters 10 wide, lines 20 high
  d.faceName = std::u16string(pf::kTestFontFace);
  const pf::HFont font = pf::CreateFont(d);
  pf::SendMessage(edit, pf::kMsgSetFont, reinterpret_cast<pf::WParam>(font), 1);
  EXPECT_EQ(pf::SendMessage(edit, pf::kMsgGetFont, 0, 0), reinterpret_cast<pf::LResult>(font));
  EXPECT_EQ(PosFromChar(edit, 4).x, 41 - 20);
  EXPECT_EQ(PosFromChar(edit, 4).y, 1 + 20);
  // The edit is destroyed first, so it never holds a font that has already been deleted.
  pf::DestroyWindow(edit);
  pf::DeleteObject(font);
}

TEST_F(Controls, EditTapPutsTheCaretAtTheNearestPlace) {
  const pf::HWin parent = MakeWindow();  // client origin on the screen: (0, 26)
  const pf::HWin edit = MakeEdit(parent, kSingleRight, u"abc");
  // "abc" starts at client x 41 - 24 = 17 of the edit, whose client area is
  // at screen (11, 37). Between "a" and "b" lies x 25; 28 is nearer to it.
  Tap(11 + 28, 37 + 5);
  Pump();
  EXPECT_EQ(pf::GetFocus(), edit);
  EXPECT_EQ(GetSel(edit), std::make_pair(1, 1));
  // A drag selects.
  pf::InjectStylusDown(11 + 17, 37 + 5);
  pf::InjectStylusMove(11 + 40, 37 + 5);
  pf::InjectStylusUp(11 + 40, 37 + 5);
  Pump();
  EXPECT_EQ(GetSel(edit), std::make_pair(0, 3));
}

}  // namespace
}  // namespace controls_test
