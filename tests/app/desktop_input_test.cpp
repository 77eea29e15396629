// What the desktop window brings to the program: a screen that changes size
// under it, the wheel, the keys its menu prints, the keyboard way into the
// menu, and copying the lesson's text.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "content/article_document.h"
#include "platform/clipboard.h"
#include "platform/controls/menu.h"
#include "platform/font.h"
#include "platform/window.h"
#include "tests/app/app_test_support.h"
#include "view/article_view.h"

namespace {

// Runs the program and, on each idle call, the next step; then closes it.
// Input injected in one step has been handled when the next one runs.
int RunSteps(std::vector<std::function<void()>> steps, bool* closedByTest = nullptr) {
  std::size_t next = 0;
  bool closed = false;
  pf::SetIdleHandler([&](const pf::IdleRequest&) {
    if (next < steps.size()) {
      steps[next++]();
      return;
    }
    if (closed) return;
    closed = true;
    if (App.MainWindow != nullptr) pf::PostMessage(App.MainWindow, pf::kMsgCloseRequest, 0, 0);
  });
  const int code = CorvellaMain(nullptr, nullptr, u"", pf::kShowNormal);
  EXPECT_EQ(next, steps.size()) << "the program ended before every step ran";
  if (closedByTest != nullptr) *closedByTest = closed;
  return code;
}

void PressChord(std::initializer_list<std::uint32_t> keys) {
  for (std::uint32_t k : keys) pf::InjectKeyDown(k);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) pf::InjectKeyUp(*it);
}

// The line shown in the view's top row.
const ArticleLine* TopLine(const ArticleView* view) {
  int row = 0;
  for (std::uint16_t i = 0; i < view->lineCount && view->lines[i].flags != 0; ++i) {
    const int rows = (view->lines[i].flags & kStyleBlankRow) != 0 ? 2 : 1;
    if (view->topLine < row + rows) return &view->lines[i];
    row += rows;
  }
  return nullptr;
}

class DesktopInputTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_EQ(WriteSettingString(u"FontName", pf::kTestFontFace.data()), 1);
  }
  void TearDown() override {
    pf::SetClipboardHooks({});
    AppFixture::TearDown();
    pf::SetScreenSize(240, 320);  // the next test's screen, whatever this one left
  }
};

TEST_F(DesktopInputTest, AScreenThatChangesSizeLaysOutAgainAndKeepsTheReadingPlace) {
  std::uint16_t offset = 0;
  int narrowRows = 0;
  int narrowWidth = 0;
  const auto sameText = [&] {
    const ArticleLine* top = TopLine(App.View);
    ASSERT_NE(top, nullptr);
    // The top row's line holds the text that was at the top before: it
    // starts at or before it, and no other line starts between.
    EXPECT_LE(top->textOffset, offset);
    for (std::uint16_t i = 0; i < App.View->lineCount && App.View->lines[i].flags != 0; ++i) {
      const std::uint16_t start = App.View->lines[i].textOffset;
      EXPECT_FALSE(start > top->textOffset && start <= offset) << i;
    }
  };
  RunSteps({
      [&] {
        ASSERT_NE(App.View, nullptr);
        for (int i = 0; i < 3; ++i) pf::InjectKeyDown(pf::kVkNext);
      },
      [&] {
        ASSERT_GT(App.View->topLine, 0);
        offset = TopLine(App.View)->textOffset;
        narrowRows = App.View->rowCount;
        narrowWidth = App.View->width;
        ASSERT_TRUE(pf::ResizeScreen(480, 400));
      },
      [&] {
        // The main window, its bar and the view took the new size; longer
        // lines make fewer rows.
        pf::Rect main;
        pf::GetWindowRect(App.MainWindow, &main);
        EXPECT_EQ(main.right, 480);
        EXPECT_EQ(main.bottom, 400);
        pf::Rect bar;
        pf::GetWindowRect(App.BarWindow, &bar);
        pf::Rect client;
        pf::GetClientRect(App.MainWindow, &client);
        EXPECT_EQ(bar.Width(), client.Width());
        EXPECT_GT(App.View->width, narrowWidth);
        EXPECT_LT(App.View->rowCount, narrowRows);
        sameText();
        // Back: what the wide top line starts with stays at the top.
        offset = TopLine(App.View)->textOffset;
        ASSERT_TRUE(pf::ResizeScreen(240, 320));
      },
      [&] {
        EXPECT_EQ(App.View->width, narrowWidth);
        EXPECT_EQ(App.View->rowCount, narrowRows);
        sameText();
      },
  });
}

TEST_F(DesktopInputTest, TheWheelScrollsThreeRowsANotchAndReachesTheViewFromItsChildren) {
  RunSteps({
      [] { pf::InjectWheel(-2 * pf::kWheelDelta, 100, 100); },
      [] {
        EXPECT_EQ(App.View->topLine, 6);
        pf::InjectWheel(pf::kWheelDelta, 100, 100);
      },
      [] {
        EXPECT_EQ(App.View->topLine, 3);
        // Fine wheels send parts of a notch: they add up.
        pf::InjectWheel(-pf::kWheelDelta / 2, 100, 100);
        pf::InjectWheel(-pf::kWheelDelta / 2, 100, 100);
      },
      [] {
        EXPECT_EQ(App.View->topLine, 6);
        // A child that does not take the wheel passes it to its parent.
        pf::SendMessage(App.BarWindow, pf::kMsgMouseWheel, static_cast<pf::WParam>(pf::kWheelDelta) << 16, 0);
        EXPECT_EQ(App.View->topLine, 3);
        // Past the start: clamped.
        pf::InjectWheel(10 * pf::kWheelDelta, 100, 100);
      },
      [] { EXPECT_EQ(App.View->topLine, 0); },
  });
}

// The virtual key and modifier flags a shortcut label such as "Ctrl+Home"
// names; key 0 when the label is not understood.
pf::AcceleratorEntry KeyOfLabel(std::u16string_view label) {
  pf::AcceleratorEntry entry;
  entry.flags = pf::kAccelVirtualKey;
  for (;;) {
    const auto plus = label.find(u'+');
    if (plus == std::u16string_view::npos) break;
    const std::u16string_view modifier = label.substr(0, plus);
    if (modifier == u"Ctrl") entry.flags |= pf::kAccelControl;
    else if (modifier == u"Alt") entry.flags |= pf::kAccelAlt;
    else if (modifier == u"Shift") entry.flags |= pf::kAccelShift;
    else return {};
    label.remove_prefix(plus + 1);
  }
  if (label.size() == 1 && label[0] >= u'A' && label[0] <= u'Z') entry.key = label[0];
  if (label == u"Home") entry.key = pf::kVkHome;
  if (label.size() >= 2 && label[0] == u'F') entry.key = static_cast<std::uint16_t>(pf::kVkF1 + std::stoi(std::string(label.begin() + 1, label.end())) - 1);
  return entry;
}

void CollectLabels(std::span<const pf::MenuTemplateItem> items, std::vector<std::pair<std::u16string, int>>* out) {
  for (const pf::MenuTemplateItem& item : items) {
    CollectLabels(item.popup, out);
    const auto tab = item.text.find(u'\x08');
    if (tab != std::u16string_view::npos) out->emplace_back(std::u16string(item.text.substr(tab + 1)), item.id);
  }
}

TEST_F(DesktopInputTest, EveryShortcutTheMenuPrintsIsAKeyOfTheAcceleratorTable) {
  const pf::MenuResource* menu = pf::FindMenuResource(102);
  const pf::AcceleratorResource* table = pf::FindAcceleratorResource(3);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(table, nullptr);
  std::vector<std::pair<std::u16string, int>> labels;
  CollectLabels(menu->items, &labels);
  ASSERT_EQ(labels.size(), 6u);
  for (const auto& [label, command] : labels) {
    const pf::AcceleratorEntry want = KeyOfLabel(label);
    ASSERT_NE(want.key, 0) << std::string(label.begin(), label.end());
    const auto found = std::find_if(table->entries.begin(), table->entries.end(), [&](const pf::AcceleratorEntry& e) {
      return e.key == want.key && e.flags == want.flags;
    });
    ASSERT_NE(found, table->entries.end()) << std::string(label.begin(), label.end());
    EXPECT_EQ(found->command, command) << std::string(label.begin(), label.end());
  }
}

TEST_F(DesktopInputTest, AcceleratorKeysGiveTheirCommandsOnlyWithTheirModifiers) {
  std::uint16_t today = 0;
  bool closedByTest = true;
  RunSteps({
      [&] {
        today = App.Lesson;
        pf::InjectKeyDown(pf::kVkRight);  // the next lesson
      },
      [&] {
        ASSERT_NE(App.Lesson, today);
        PressChord({pf::kVkShift, pf::kVkControl, pf::kVkHome});  // not the shortcut
        PressChord({pf::kVkMenu, pf::kVkHome});                    // nor this
      },
      [&] {
        EXPECT_NE(App.Lesson, today);
        PressChord({pf::kVkControl, pf::kVkHome});  // Today
      },
      [&] {
        EXPECT_EQ(App.Lesson, today);
        // Ctrl with a letter types nothing: the character never arrives.
        EXPECT_FALSE(pf::IsKeyDown(pf::kVkControl));
        PressChord({pf::kVkControl, 'Q'});  // Exit: the program ends here
      },
  }, &closedByTest);
  EXPECT_FALSE(closedByTest);
}

TEST_F(DesktopInputTest, CtrlCCopiesTheLessonsTextInReadingOrderWithItsPoints) {
  std::u16string copied;
  std::u16string reversed;
  RunSteps({
      [] {
        pf::SetClipboardText(u"old");
        PressChord({pf::kVkControl, 'C'});
      },
      [&] {
        copied = pf::GetClipboardText().value_or(u"");
        EXPECT_EQ(copied, ArticleViewText(App.View));
        // Shown reversed, the text is still copied in reading order.
        pf::SendMessage(App.MainWindow, pf::kMsgCommand, kCmdReverse, 0);
        ASSERT_NE(App.Flags & kFlagReverse, 0u);
        PressChord({pf::kVkControl, 'C'});
      },
      [&] { reversed = pf::GetClipboardText().value_or(u""); },
  });
  ASSERT_FALSE(copied.empty());
  // Lesson 1 as it is read: its title first, and the verse numbers in
  // brackets that open before the number, not mirrored.
  EXPECT_EQ(copied.rfind(u"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA \u05D0'\n", 0), 0u);
  EXPECT_NE(copied.find(u"(\u05D0) \u05D1"), std::u16string::npos);
  EXPECT_NE(copied.find(u"(\u05D1) "), std::u16string::npos);
  EXPECT_EQ(reversed, copied);
  // Unicode Hebrew with its points, one line a paragraph, no book codes left.
  int letters = 0;
  int points = 0;
  for (char16_t c : copied) {
    if (c >= 0x05D0 && c <= 0x05EA) ++letters;
    if (c >= 0x05B0 && c <= 0x05BC) ++points;
    EXPECT_TRUE(c == u'\n' || c >= 0x20) << static_cast<int>(c);
  }
  EXPECT_GT(letters, 100);
  EXPECT_GT(points, 100);
  // A point follows its letter: no line starts with one.
  for (std::size_t i = 0; i + 1 < copied.size(); ++i) {
    if (copied[i] == u'\n') {
      EXPECT_FALSE(copied[i + 1] >= 0x05B0 && copied[i + 1] <= 0x05BC) << i;
    }
  }
}

TEST_F(DesktopInputTest, F10AndAltAloneOpenTheMenuFromTheKeyboard) {
  const auto menuOpen = [] {
    for (pf::HWin w : pf::GetTopLevelWindows()) {
      if (pf::GetClassName(w) == u"CorvellaPopupMenu" && pf::IsWindowVisible(w)) return true;
    }
    return false;
  };
  RunSteps({
      [] { PressChord({pf::kVkF10}); },
      [&] {
        EXPECT_TRUE(menuOpen());
        PressChord({pf::kVkEscape});
      },
      [&] {
        EXPECT_FALSE(menuOpen());
        PressChord({pf::kVkMenu});
      },
      [&] {
        EXPECT_TRUE(menuOpen());
        PressChord({pf::kVkEscape});
      },
      [&] {
        EXPECT_FALSE(menuOpen());
        PressChord({pf::kVkMenu, pf::kVkHome});  // Alt with another key: no menu
      },
      [&] { EXPECT_FALSE(menuOpen()); },
  });
}

}  // namespace
