// The search dialog and its keyboard: where a tap lands, the order taps build
// a word in, the limit, OK with a match, with none and with nothing, Cancel,
// and the input-panel button.
#include <gtest/gtest.h>

#include <functional>

#include "app/main_window.h"
#include "platform/controls/edit.h"
#include "platform/input_panel.h"
#include "platform/system.h"
#include "tests/search/search_course_fixture.h"

namespace search_test {
namespace {

struct PositionCase {
  int dx;
  int dy;
  int position;  // -1: no key
};

const PositionCase kPositionCases[] = {
    // The top row from the left: position 9 down to 1.
    {0, 0, 9}, {16, 24, 9}, {17, 0, 8}, {135, 10, 2}, {136, 10, 1}, {152, 10, 1},
    // The picture's right edge lies beyond the keys.
    {153, 10, -1},
    // The middle row's rightmost key and the bottom row's leftmost.
    {140, 30, 10}, {0, 60, 27}, {140, 74, 19},
    // The space-bar band: from 34 to 118 only.
    {33, 80, -1}, {34, 80, 0}, {118, 94, 0}, {119, 80, -1}, {0, 80, -1},
    // Outside the picture.
    {-1, 10, -1}, {10, -1, -1}, {10, 95, -1}, {154, 10, -1},
};

TEST(SearchKeyboardPosition, Table) {
  for (const PositionCase& c : kPositionCases) {
    EXPECT_EQ(SearchKeyboardPosition(c.dx, c.dy), c.position) << c.dx << ", " << c.dy;
  }
}

class SearchDialogTest : public SearchCourseTest {
 protected:
  // Runs the dialog owned by the main window; `whileOpen` runs once it is up
  // and idle. A dialog still open afterwards is cancelled. The dialog's result.
  std::intptr_t RunSearchDialog(const std::function<void(pf::HWin)>& whileOpen) {
    // Set on the first idle turn that finds the dialog, so `whileOpen` runs once; any later idle
    // turn that still finds a dialog cancels it, so a dialog left open cannot hang `RunDialog`.
    bool ran = false;
    pf::SetIdleHandler([&](const pf::IdleRequest&) {
      pf::HWin dialog = pf::GetOpenDialog();
      // Idle turns before the dialog exists, or after `whileOpen` has already closed it (as OK
      // with a match does), do nothing.
      if (dialog == nullptr) return;
      if (!ran) {
        ran = true;
        whileOpen(dialog);
        return;
      }
      pf::SendMessage(dialog, pf::kMsgCommand, pf::kIdCancel, 0);
    });
    const std::intptr_t result = pf::RunDialog(kSearchDialogResource, window, SearchDialogProc, 0);
    // Cleared so the handler, which captures this frame's `ran` and `whileOpen`, is not called
    // after they are gone.
    pf::SetIdleHandler({});
    EXPECT_TRUE(ran) << "the dialog never came up";
    return result;
  }

  static pf::HWin Box(pf::HWin dialog) { return pf::GetDialogItem(dialog, kSearchPatternBox); }
  static std::u16string Text(pf::HWin dialog) { return pf::GetDialogItemText(dialog, kSearchPatternBox); }
  static std::pair<std::uint32_t, std::uint32_t> Selection(pf::HWin dialog) {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    pf::SendDialogItemMessage(dialog, kSearchPatternBox, pf::kEditGetSel, reinterpret_cast<pf::WParam>(&start),
                              reinterpret_cast<pf::LParam>(&end));
    return {start, end};
  }
  // A real tap on key `position` of the picture, through the screen.
  static void TapKey(pf::HWin dialog, int position) {
    // The low word is the horizontal base unit and the high word the vertical one; dialog units
    // convert as x * base / 4 and y * base / 8, giving the keyboard picture's top-left in client
    // pixels.
    const long units = pf::GetDialogBaseUnits();
    pf::Point p{(kSearchKeyboardLeftUnits * static_cast<int>(units & 0xFFFF)) / 4,
                (kSearchKeyboardTopUnits * static_cast<int>((units >> 16) & 0xFFFF)) / 8};
    if (position == 0) {
      // A point inside the space-bar band, which the position table gives as dx 34..118 and dy
      // 80..94.
      p.x += 76;
      p.y += 85;
    } else {
      // Rows hold nine keys each, numbered right to left. For position 12: row = 11 / 9 = 1,
      // column = 18 - 12 = 6, so the tap lands 8 px into the seventh key from the left of the
      // middle row.
      const int row = (position - 1) / 9;
      const int column = 9 * (row + 1) - position;
      p.x += kSearchKeyWidth * column + 8;
      p.y += kSearchKeyHeight * row + 12;
    }
    // The tap goes through the screen, as a stylus would, so `SearchKeyboardPosition` and the
    // dialog's own hit handling are both exercised.
    pf::ClientToScreen(dialog, &p);
    pf::InjectStylusDown(p.x, p.y);
    pf::InjectStylusUp(p.x, p.y);
    Pump();
  }
  static void Pump() {
    pf::Msg msg;
    // The guard bounds the loop in case handling a message keeps posting more.
    for (int guard = 0; guard < 1000 && pf::PeekMessage(&msg, true); ++guard) {
      pf::TranslateMessage(msg);
      pf::DispatchMessage(msg);
    }
  }
  static void Ok(pf::HWin dialog) { pf::SendMessage(dialog, pf::kMsgCommand, pf::kIdOk, 0); }
};

TEST_F(SearchDialogTest, ThreeTapsGiveTheLettersRightToLeftWithTheCaretBeforeTheLast) {
  App.Font.FontAsciiBase = kBase1488;
  Start(1);
  RunSearchDialog([&](pf::HWin dialog) {
    TapKey(dialog, 1);
    TapKey(dialog, 2);
    TapKey(dialog, 3);
    // Each letter is inserted before the previous ones and the caret stays at 0, so taps 1, 2, 3
    // read back in reverse order.
    EXPECT_EQ(Text(dialog), u"\u05D2\u05D1\u05D0");
    EXPECT_EQ(Selection(dialog), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    TapKey(dialog, 0);
    EXPECT_EQ(Text(dialog), u" \u05D2\u05D1\u05D0");
    TapKey(dialog, 12);  // final kaf comes after kaf: the 12th letter form
    EXPECT_EQ(Text(dialog).front(), u'\u05DA');
  });
}

TEST_F(SearchDialogTest, KeysGiveTheLettersOfTheFontsLayout) {
  // Each case pairs a font base with the character that key 27 yields in it.
  const std::pair<int, char16_t> cases[] = {{kBase1488, u'\u05EA'}, {kBase224, 0xFA}, {kBase97, u'{'}};
  for (const auto& [base, tav] : cases) {
    App.Font.FontAsciiBase = base;
    Start(1);
    RunSearchDialog([&](pf::HWin dialog) {
      SearchKeyboardInsert(dialog, 27);
      // Positions outside 0..27 insert nothing, so the box ends up holding only key 27's
      // character.
      SearchKeyboardInsert(dialog, 28);  // no such key
      SearchKeyboardInsert(dialog, -1);
      EXPECT_EQ(Text(dialog), std::u16string(1, tav)) << base;
    });
    // Tears down the view and device context that `Start` made, so the next iteration's `Start`
    // begins fresh with the new base.
    DestroyArticleView(App.View);
    App.View = nullptr;
    pf::ReleaseDc(window, dc);
    dc = nullptr;
  }
}

TEST_F(SearchDialogTest, TheBoxTakesThirtyThreeCharacters) {
  App.Font.FontAsciiBase = kBase1488;
  Start(1);
  RunSearchDialog([&](pf::HWin dialog) {
    // The keys cycle through 1..27, forty inserts in all, and only the first 33 are kept.
    for (int i = 0; i < 40; ++i) SearchKeyboardInsert(dialog, 1 + i % 27);
    EXPECT_EQ(Text(dialog).size(), 33u);
    // Full: a tap changes nothing, and the caret stays.
    const auto selection = Selection(dialog);
    SearchKeyboardInsert(dialog, 5);
    EXPECT_EQ(Selection(dialog), selection);
  });
}

TEST_F(SearchDialogTest, OpensWithThePatternInTheViewsFont) {
  App.Font.FontAsciiBase = kBase1488;
  Start(1);
  // The stored pattern is in book bytes; the box shows them converted to the font's letters.
  SetPattern("ab{");
  RunSearchDialog([&](pf::HWin dialog) {
    EXPECT_EQ(Text(dialog), u"\u05D0\u05D1\u05EA");
    EXPECT_EQ(pf::SendMessage(Box(dialog), pf::kEditGetLimitText, 0, 0), 33);
    const auto font = reinterpret_cast<pf::HFont>(pf::SendMessage(Box(dialog), pf::kMsgGetFont, 0, 0));
    ASSERT_NE(font, nullptr);
    pf::TextMetrics metrics;
    ASSERT_TRUE(pf::GetFontMetrics(font, &metrics));
    // The box's font is built at the view's font size, so its metric height equals it.
    EXPECT_EQ(metrics.height, App.View->fontBlock.FontSize);
  });
}

TEST_F(SearchDialogTest, WithoutAViewTheSettingsGiveTheFont) {
  Start(1);
  ArticleView* view = App.View;
  // With no view, the dialog falls back to the settings' font size. The view is put back
  // afterwards for the fixture's teardown.
  App.View = nullptr;
  App.Font.FontSize = 21;
  RunSearchDialog([&](pf::HWin dialog) {
    const auto font = reinterpret_cast<pf::HFont>(pf::SendMessage(Box(dialog), pf::kMsgGetFont, 0, 0));
    pf::TextMetrics metrics;
    ASSERT_TRUE(pf::GetFontMetrics(font, &metrics));
    EXPECT_EQ(metrics.height, 21);
  });
  App.View = view;
}

TEST_F(SearchDialogTest, OkWithAMatchStoresThePatternSearchesAndCloses) {
  App.Font.FontAsciiBase = kBase1488;
  // The match lies in the lesson after the starting one, so a successful OK has to move on to
  // lesson 70.
  lessons[70].paragraphs.push_back("abcd xy z");
  Start(69);
  const std::intptr_t result = RunSearchDialog([&](pf::HWin dialog) {
    // Typed from the desktop keyboard: two spaces are stored as one.
    pf::SetDialogItemText(dialog, kSearchPatternBox, u"\u05E7\u05E8  \u05E9");
    Ok(dialog);
  });
  EXPECT_EQ(result, pf::kIdOk);
  EXPECT_STREQ(reinterpret_cast<const char*>(App.SearchString), "xy z");
  EXPECT_EQ(App.Lesson, 70);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchDialogTest, OkWithoutAMatchStaysOpenWithTheTextSelected) {
  App.Font.FontAsciiBase = kBase1488;
  Start(5);
  bool stillOpen = false;
  const std::intptr_t result = RunSearchDialog([&](pf::HWin dialog) {
    pf::SetDialogItemText(dialog, kSearchPatternBox, u"\u05E7\u05E7\u05E7");
    Ok(dialog);
    // Checked inside `whileOpen`, because after the helper's cancel the dialog is gone.
    stillOpen = pf::GetOpenDialog() == dialog && pf::IsWindowVisible(dialog);
    EXPECT_EQ(Selection(dialog), (std::pair<std::uint32_t, std::uint32_t>{0, 3}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Not Found!");
    // The "Not Found!" box is owned by the dialog, and the whole pattern is selected for retyping.
    EXPECT_EQ(boxes[0].owner, dialog);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, pf::kIdCancel);  // closed by the helper afterwards
  // The pattern is stored even though nothing matched, and the lesson stays put.
  EXPECT_STREQ(reinterpret_cast<const char*>(App.SearchString), "xxx");
  EXPECT_EQ(App.Lesson, 5);
}

TEST_F(SearchDialogTest, OkWithNothingClosesWithoutSearching) {
  Start(5);
  SetPattern("xyz");
  const std::intptr_t result = RunSearchDialog([&](pf::HWin dialog) {
    // An empty box on OK clears the stored pattern and closes the dialog without a search or a
    // message.
    pf::SetDialogItemText(dialog, kSearchPatternBox, u"");
    Ok(dialog);
  });
  EXPECT_EQ(result, pf::kIdOk);
  EXPECT_EQ(App.SearchString[0], 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchDialogTest, CancelChangesNothing) {
  App.Font.FontAsciiBase = kBase1488;
  // Lesson 6 holds a paragraph that a search from lesson 5 could reach, so a move of lesson,
  // scroll or highlight would show that Cancel searched.
  lessons[6].paragraphs.push_back("xyz");
  Start(5);
  SetPattern("abc");
  const std::uint16_t top = App.View->topLine;
  const std::intptr_t result = RunSearchDialog([&](pf::HWin dialog) {
    // A tap edits the box before Cancel; the stored pattern must still read "abc" afterwards.
    TapKey(dialog, 3);
    pf::SendMessage(dialog, pf::kMsgCommand, pf::kIdCancel, 0);
  });
  EXPECT_EQ(result, pf::kIdCancel);
  EXPECT_STREQ(reinterpret_cast<const char*>(App.SearchString), "abc");
  EXPECT_EQ(App.Lesson, 5);
  EXPECT_EQ(App.View->topLine, top);
  EXPECT_EQ(App.View->highlightEnd, 0);
}

TEST_F(SearchDialogTest, InputPanelButtonOnlyWhenAllowedAndHiddenOnClosing) {
  Start(5);
  for (const int allowed : {1, 0}) {
    AllowSipInHebrewSearch = allowed;
    // The input button is hidden before each run, so its state while the dialog is open comes only
    // from the dialog.
    pf::RequestFullScreen(window, pf::kFullScreenHideInputButton);
    bool shownWhileOpen = false;
    RunSearchDialog([&](pf::HWin) { shownWhileOpen = pf::GetShellState().inputButtonVisible; });
    EXPECT_EQ(shownWhileOpen, allowed != 0);
    EXPECT_FALSE(pf::GetShellState().inputButtonVisible);
    EXPECT_FALSE(pf::GetInputPanelState().shown);
  }
  // Restores the global setting for the tests that follow.
  AllowSipInHebrewSearch = 1;
}

TEST_F(SearchDialogTest, CommandOpensItOwnedByTheMainWindow) {
  Start(5);
  pf::HWin owner = nullptr;
  pf::SetIdleHandler([&](const pf::IdleRequest&) {
    pf::HWin dialog = pf::GetOpenDialog();
    if (dialog == nullptr) return;
    // The dialog's parent is read while it is open, then the dialog is cancelled so that
    // `DoCommand` returns.
    owner = pf::GetParent(dialog);
    pf::SendMessage(dialog, pf::kMsgCommand, pf::kIdCancel, 0);
  });
  EXPECT_EQ(DoCommand(window, kCmdSearch), 0);
  pf::SetIdleHandler({});
  EXPECT_EQ(owner, window);
}

}  // namespace
}  // namespace search_test
