#include "app/main_window.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/menu_bar.h"
#include "app/settings.h"
#include "content/lesson_resource.h"
#include "index/bookmarks.h"
#include "platform/controls/commandbar.h"
#include "platform/font.h"
#include "platform/controls/menu.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/app/app_test_support.h"
#include "view/article_view.h"

namespace {

void SetDeviceOption(const char16_t* name, std::int32_t value) {
  pf::HKey key = nullptr;
  ASSERT_EQ(pf::CreateKey(kDeviceOptionsKey, pf::kKeyAllAccess, &key), pf::kRegSuccess);
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  ASSERT_EQ(pf::WriteValue(key, name, pf::kRegNumber, bytes, 4), pf::kRegSuccess);
  pf::CloseKey(key);
}

class MainWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Exact metrics whatever fonts are installed.
    ASSERT_EQ(WriteSettingString(u"FontName", pf::kTestFontFace.data()), 1);
  }
  void TearDown() override {
    pf::SetPlatformVersion({4, 20});
    AppFixture::TearDown();
    pf::SetScreenSize(240, 320);  // the next test's screen, whatever this one left
  }

  static pf::LResult Key(std::uint32_t key) { return pf::SendMessage(App.MainWindow, pf::kMsgKeyDown, key, 1); }
  static void Command(int id) { pf::SendMessage(App.MainWindow, pf::kMsgCommand, static_cast<pf::WParam>(id), 0); }
  static void Tap(int x, int y) {
    pf::SendMessage(App.MainWindow, pf::kMsgLButtonDown, 0, static_cast<pf::LParam>(x | (y << 16)));
  }
  static int Top() { return App.View->topLine; }
  // What the reader sees: the document the view holds, its first row, and
  // the pixels of the view's area on the composed screen.
  struct Seen {
    std::vector<std::uint8_t> document;
    int top = 0;
    std::vector<pf::Pixel> pixels;
  };
  static Seen Look() {
    Seen seen;
    const ArticleView* view = App.View;
    if (view == nullptr || view->document == nullptr) return seen;
    seen.document.assign(view->document, view->document + view->documentSize);
    while (!seen.document.empty() && seen.document.back() == 0) seen.document.pop_back();
    seen.top = view->topLine;
    pf::ComposeScreen();
    const pf::Surface& screen = pf::ScreenSurface();
    pf::Point origin{view->left, view->top};
    pf::ClientToScreen(App.MainWindow, &origin);
    for (int y = 0; y < view->height; ++y) {
      for (int x = 0; x < view->width; ++x) seen.pixels.push_back(screen.At(origin.x + x, origin.y + y));
    }
    return seen;
  }
  // Lesson `lesson` as the loader hands it over, without its closing zeros.
  static std::vector<std::uint8_t> LessonText(int lesson) {
    std::uint16_t plain = 0;
    std::uint8_t* document = LoadLessonDocument(lesson, nullptr, &plain);
    if (document == nullptr) return {};
    std::vector<std::uint8_t> bytes(document, document + plain);
    ReleaseBlock(document);
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    return bytes;
  }
  // The view shows lesson `lesson` from its first row, and the screen shows it.
  static Seen ExpectShows(int lesson) {
    SCOPED_TRACE(lesson);
    EXPECT_EQ(App.Lesson, lesson);
    const Seen seen = Look();
    const std::vector<std::uint8_t> expected = LessonText(lesson);
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(seen.document == expected) << "the view does not hold lesson " << lesson;
    EXPECT_EQ(seen.top, 0);
    EXPECT_GT(App.View->lineCount, 0);
    return seen;
  }
  static bool Checked(int command) {
    pf::HMenu menu = App.ShellMenuBar != 0
                         ? reinterpret_cast<pf::HMenu>(pf::SendMessage(App.BarWindow, pf::kMsgMenuBarGetSubMenu, 0,
                                                                       kMenuBarGoButton))
                         : pf::CommandBarGetMenu(App.BarWindow, 0);
    return (pf::GetMenuState(menu, static_cast<unsigned>(command), pf::kMenuByCommand) & pf::kMenuChecked) != 0;
  }
};

TEST_F(MainWindowTest, TheBarTakesItsFormFromVersionAndOption) {
  struct Case {
    pf::PlatformVersion version;
    int onBottom;
    bool shellBar;
  };
  const Case cases[] = {{{4, 20}, 0, false}, {{4, 21}, 0, true}, {{5, 0}, 0, true}, {{3, 0}, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.major * 100 + c.version.minor);
    pf::SetPlatformVersion(c.version);
    SetDeviceOption(u"MenuBarOnBottom", c.onBottom);
    EXPECT_EQ(RunOnce(u"", [&] {
                ASSERT_NE(App.BarWindow, nullptr);
                ASSERT_NE(App.View, nullptr);
                EXPECT_EQ(App.ShellMenuBar != 0, c.shellBar);
                EXPECT_GT(App.BarHeight, 0);
                pf::Rect bar;
                pf::GetWindowRect(App.BarWindow, &bar);
                if (c.shellBar) {
                  // At the bottom, leaving the scroll bar's column free.
                  EXPECT_EQ(bar.bottom, pf::ScreenHeight());
                  EXPECT_EQ(bar.Width(), pf::ScreenWidth() - pf::GetSystemMetrics(pf::kMetricVScrollWidth));
                  EXPECT_EQ(App.View->top, 0);
                } else {
                  EXPECT_EQ(App.View->top, App.BarHeight);
                }
                // Seven toolbar buttons with their tooltips, after the menu.
                std::vector<int> commands;
                std::vector<std::u16string> tips;
                for (const pf::BarButtonInfo& button : pf::CommandBarButtons(App.BarWindow)) {
                  if (button.kind != pf::BarButtonKind::Image) continue;
                  commands.push_back(button.command);
                  tips.push_back(button.toolTip);
                }
                EXPECT_EQ(commands, (std::vector<int>{110, 108, 109, 40006, 116, 117, 107}));
                EXPECT_EQ(tips, (std::vector<std::u16string>{u"Previous Day", u"Today", u"Next Day", u"Choose Font",
                                                             u"Search", u"Search Again", u"Choose Article"}));
              }),
              0);
  }
}

TEST_F(MainWindowTest, FullScreenGivesTheCommandBarAClose_Button) {
  SetDeviceOption(u"FullScreen", 1);
  RunOnce(u"", [&] {
    const auto buttons = pf::CommandBarButtons(App.BarWindow);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.back().kind, pf::BarButtonKind::Close);
  });
  pf::SetPlatformVersion({4, 21});
  RunOnce(u"", [&] {
    for (const pf::BarButtonInfo& button : pf::CommandBarButtons(App.BarWindow)) {
      EXPECT_NE(button.kind, pf::BarButtonKind::Close);
    }
  });
}

TEST_F(MainWindowTest, KeysPageAndScrollWithinTheLesson) {
  RunOnce(u"", [&] {
    ArticleView* view = App.View;
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->maxTopLine, 20);
    const int page = view->paintedCount - 1;
    ASSERT_GT(page, 1);

    EXPECT_EQ(Key(pf::kVkHome), 0);  // at the top: pages back, stays
    EXPECT_EQ(Top(), 0);
    Key(pf::kVkEnd);                 // at the top: brings maxTopLine up
    EXPECT_EQ(Top(), view->maxTopLine);
    Key(pf::kVkHome);
    EXPECT_EQ(Top(), 0);
    Key(pf::kVkNext);
    EXPECT_EQ(Top(), page);
    Key(pf::kVkDown);
    EXPECT_EQ(Top(), page + 1);
    Key(pf::kVkUp);
    // The page is what the last paint showed, here and now.
    const int back = view->paintedCount - 1;
    Key(pf::kVkPrior);
    EXPECT_EQ(Top(), std::max(0, page - back));
    Key(pf::kVkHome);
    EXPECT_EQ(Key(pf::kVkReturn), 0);  // Search Again: with no pattern, nothing
    EXPECT_EQ(Key('Q'), 1);            // other keys are ignored
    EXPECT_EQ(Top(), 0);

    // Key page mode 2: half the rows shown.
    App.Flags = (App.Flags & ~kFlagKeyPageMask) | (2u << kFlagKeyPageShift);
    ASSERT_EQ(Top(), 0);
    const int half = view->paintedCount / 2;
    Key(pf::kVkNext);
    EXPECT_EQ(Top(), half);

    // The scroll bar follows.
    pf::ScrollInfo info;
    ASSERT_TRUE(pf::GetScrollInfo(App.MainWindow, pf::kBarVertical, &info));
    EXPECT_EQ(info.position, Top());
    EXPECT_EQ(info.max, view->maxTopLine);
  });
}

TEST_F(MainWindowTest, ScrollBarRequestsMoveTheView) {
  RunOnce(u"", [&] {
    ArticleView* view = App.View;
    ASSERT_NE(view, nullptr);
    const auto scroll = [](std::uint32_t request, int position = 0) {
      return pf::SendMessage(App.MainWindow, pf::kMsgVScroll,
                             request | (static_cast<std::uint32_t>(position & 0xFFFF) << 16), 0);
    };
    EXPECT_EQ(scroll(pf::kScrollBottom), 1);  // "bottom" moves one line down
    EXPECT_EQ(Top(), 1);
    scroll(pf::kScrollThumbPosition, 10);
    EXPECT_EQ(Top(), 10);
    scroll(pf::kScrollThumbTrack, -1);  // a signed position: back to the top
    EXPECT_EQ(Top(), 0);
    const int page = view->paintedCount - 1;
    scroll(pf::kScrollPageDown);
    EXPECT_EQ(Top(), page);
    scroll(pf::kScrollTop);
    EXPECT_EQ(Top(), 0);
  });
}

TEST_F(MainWindowTest, TapsPageByZones) {
  RunOnce(u"", [&] {
    ArticleView* view = App.View;
    ASSERT_NE(view, nullptr);
    // Each tap moves by the rows the last paint showed, less one.
    const auto tapMoves = [&](int x, int y) {
      const int before = Top();
      const int page = view->paintedCount - 1;
      Tap(x, y);
      if (Top() == before) return 0;
      EXPECT_EQ(std::abs(Top() - before), Top() == 0 ? std::min(before, page) : page);
      return Top() > before ? 1 : -1;
    };
    const int x = view->left + view->width / 2;
    EXPECT_EQ(tapMoves(x, view->top + view->height - 2), 1);  // lower half: forward
    EXPECT_EQ(tapMoves(x, view->top + 2), -1);                // upper half: back
    EXPECT_EQ(tapMoves(x, view->top + view->height - 2), 1);
    EXPECT_EQ(tapMoves(x, view->top + view->height + 1), 0);  // below the view: nothing
    EXPECT_EQ(tapMoves(x, view->top - App.Gutter), -1);       // the top edge still counts

    App.Flags &= ~kFlagTapZonesVertical;  // left and right halves
    EXPECT_EQ(tapMoves(view->left + view->width - 2, view->top + 2), 1);
    EXPECT_EQ(tapMoves(view->left + 1, view->top + view->height - 2), -1);

    App.Flags &= ~kFlagTapScrolling;
    EXPECT_EQ(tapMoves(view->left + view->width - 2, view->top + 2), 0);
  });
}

// A font so tall that one row or none fits the view: every page request still
// moves one row at least, in the direction asked.
TEST_F(MainWindowTest, PagingMovesAtLeastOneRowWhenFewRowsAreShown) {
  RunOnce(u"", [&] {
    ArticleView* view = App.View;
    ASSERT_NE(view, nullptr);
    const auto scroll = [](std::uint32_t request) {
      pf::SendMessage(App.MainWindow, pf::kMsgVScroll, request, 0);
    };
    struct Case {
      int cell;        // test font cell height
      int keyMode;     // Flags bits 20-22 (and the same for taps)
    };
    const Case cases[] = {
        {view->height + 1, 1}, {view->height + 1, 2}, {view->height / 2 + 1, 1}, {view->height / 2 + 1, 4}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.cell);
      SCOPED_TRACE(c.keyMode);
      FontBlock block = App.Font;
      block.FontSize = c.cell;
      SetArticleFont(view, &block);
      App.Flags = (App.Flags & ~(kFlagKeyPageMask | kFlagTapPageMask)) |
                  (static_cast<std::uint32_t>(c.keyMode) << kFlagKeyPageShift) |
                  (static_cast<std::uint32_t>(c.keyMode) << kFlagTapPageShift) | kFlagTapScrolling |
                  kFlagTapZonesVertical;
      ASSERT_GT(view->maxTopLine, 4);
      const int start = 3;
      const auto moves = [&](const std::function<void()>& request) {
        view->topLine = static_cast<std::uint16_t>(start);
        PaintArticle(view, true);
        EXPECT_LE(view->paintedCount, 2);
        request();
        EXPECT_NE(Top(), start);
        return Top() - start;
      };
      EXPECT_GT(moves([] { Key(pf::kVkNext); }), 0);
      EXPECT_LT(moves([] { Key(pf::kVkPrior); }), 0);
      EXPECT_GT(moves([&] { scroll(pf::kScrollPageDown); }), 0);
      EXPECT_LT(moves([&] { scroll(pf::kScrollPageUp); }), 0);
      const int x = view->left + view->width / 2;
      EXPECT_GT(moves([&] { Tap(x, view->top + view->height - 2); }), 0);
      EXPECT_LT(moves([&] { Tap(x, view->top + 2); }), 0);
    }
  });
}

TEST_F(MainWindowTest, LessonsStepWithWrapAroundAndTodayReturns) {
  ASSERT_EQ(WriteSettingNumber(u"Lesson", 245), 1);
  ASSERT_EQ(WriteSettingNumber(u"Flags", static_cast<std::int32_t>(kDefaultFlags | kFlagChosenByHand)), 1);
  RunOnce(u"", [&] {
    const Seen last = ExpectShows(245);
    Key(pf::kVkRight);
    const Seen first = ExpectShows(1);
    EXPECT_NE(first.pixels, last.pixels) << "the screen still shows lesson 245";
    Key(pf::kVkLeft);
    EXPECT_EQ(ExpectShows(245).pixels, last.pixels);
    Command(kCmdNextArticle);
    EXPECT_EQ(ExpectShows(1).pixels, first.pixels);
    Command(kCmdPreviousArticle);
    EXPECT_EQ(ExpectShows(245).pixels, last.pixels);
    EXPECT_NE(App.Flags & kFlagChosenByHand, 0u);
    Command(kCmdNextArticle);
    Command(kCmdNextArticle);
    const Seen second = ExpectShows(2);
    EXPECT_NE(second.pixels, first.pixels);
    Key(pf::kVkNext);
    ASSERT_GT(Top(), 0);
    Command(kCmdToday);  // 30 September 2008: lesson 1, at its top
    EXPECT_EQ(ExpectShows(1).pixels, first.pixels);
    EXPECT_EQ(App.Flags & kFlagChosenByHand, 0u);
  });
}

// Today while today's lesson is shown further down: the lesson again, from
// its top.
TEST_F(MainWindowTest, TodayOnTodaysLessonGoesBackToItsTop) {
  RunOnce(u"", [&] {
    const Seen first = ExpectShows(1);
    Key(pf::kVkNext);
    Key(pf::kVkDown);
    ASSERT_GT(Top(), 1);
    EXPECT_NE(Look().pixels, first.pixels);
    Command(kCmdToday);
    EXPECT_EQ(ExpectShows(1).pixels, first.pixels);
  });
}

// A lesson that cannot be loaded: the lesson number, the flags and the view
// stay as they were.
TEST_F(MainWindowTest, ALessonThatCannotBeLoadedLeavesTheViewAlone) {
  ASSERT_EQ(WriteSettingNumber(u"Lesson", 17), 1);
  ASSERT_EQ(WriteSettingNumber(u"Flags", static_cast<std::int32_t>(kDefaultFlags | kFlagChosenByHand)), 1);
  RunOnce(u"", [&] {
    ExpectShows(17);
    Key(pf::kVkDown);
    const Seen before = Look();
    const std::uint32_t flags = App.Flags;
    const std::uint8_t* document = App.View->document;
    pf::InstallResources(nullptr);  // every lesson is missing from here on
    struct Case {
      const char* what;
      std::function<void()> request;
    };
    const Case cases[] = {{"next", [] { Command(kCmdNextArticle); }},
                          {"previous", [] { Key(pf::kVkLeft); }},
                          {"today", [] { Command(kCmdToday); }}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.request();
      EXPECT_EQ(App.Lesson, 17);
      EXPECT_EQ(App.Flags, flags);
      EXPECT_EQ(App.View->document, document);
      const Seen after = Look();
      EXPECT_EQ(after.top, before.top);
      EXPECT_TRUE(after.document == before.document);
      EXPECT_EQ(after.pixels, before.pixels);
    }
    InstallProgramResources();
  });
}

TEST_F(MainWindowTest, ReverseAndBookmarkMarksFollowTheirState) {
  // A font with the Hebrew letters at 224: its runs are drawn whole, so
  // Reverse turns them end for end on the screen.
  ASSERT_EQ(WriteSettingNumber(u"FontAsciiBase", 224), 1);
  RunOnce(u"", [&] {
    const std::uint32_t flags = App.Flags;
    const Seen plain = Look();
    EXPECT_FALSE(Checked(kCmdReverse));
    Command(kCmdReverse);
    EXPECT_TRUE(Checked(kCmdReverse));
    EXPECT_NE(App.Flags & kFlagReverse, 0u);
    const Seen reversed = Look();
    EXPECT_TRUE(reversed.document == plain.document);
    EXPECT_NE(reversed.pixels, plain.pixels) << "Reverse changed nothing on the screen";
    Command(kCmdReverse);
    EXPECT_FALSE(Checked(kCmdReverse));
    EXPECT_EQ(App.Flags, flags);
    EXPECT_EQ(Look().pixels, plain.pixels);

    EXPECT_FALSE(Checked(kCmdBookmark));
    Command(kCmdBookmark);
    EXPECT_TRUE(Checked(kCmdBookmark));
    Command(kCmdNextArticle);  // another lesson: not bookmarked
    EXPECT_FALSE(Checked(kCmdBookmark));
    Command(kCmdPreviousArticle);
    EXPECT_TRUE(Checked(kCmdBookmark));
  });
  // The bookmark was stored at exit.
  std::uint32_t length = 0;
  void* stored = ReadSettingBlob(u"Bookmarks", nullptr, &length);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(length, 4u);
  ReleaseBlock(stored);
}

TEST_F(MainWindowTest, ExitAndThePositionAreStored) {
  int top = 0;
  Seen shown;
  RunOnce(u"", [&] {
    Key(pf::kVkNext);
    Key(pf::kVkDown);
    top = Top();
    shown = Look();
    Command(kCmdExit);
  });
  EXPECT_GT(top, 1);
  EXPECT_EQ(ReadSettingNumber(u"LastPosition", 0), top);
  // The next start opens the same lesson at the same row, and shows it.
  RunOnce(u"", [&] {
    EXPECT_EQ(Top(), top);
    const Seen again = Look();
    EXPECT_TRUE(again.document == LessonText(1));
    EXPECT_EQ(again.pixels, shown.pixels);
  });
}

}  // namespace

// "SurroundingGutter": a margin of g around the view (the bar apart), kept
// when the screen changes size, and the tap zones reach into it except
// below. A gutter wider than the window is not taken off at all.
TEST_F(MainWindowTest, TheGutterSurroundsTheViewAndTheSizeMessageReachesIt) {
  const int gutters[] = {0, 12, 5000};
  for (const int gutter : gutters) {
    SCOPED_TRACE(gutter);
    SetDeviceOption(u"SurroundingGutter", gutter);
    RunOnce(u"", [&] {
      ArticleView* view = App.View;
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(App.Gutter, std::min(gutter, kMaxGutter));
      // The view's place in the client area, on every side g from the edge
      // (or nothing when g does not fit), below the command bar.
      const auto expectPlace = [&](int clientWidth, int clientHeight) {
        pf::Rect client;
        pf::GetClientRect(App.MainWindow, &client);
        EXPECT_EQ(client.Width(), clientWidth);
        EXPECT_EQ(client.Height(), clientHeight);
        const int g = App.Gutter;
        const int gx = clientWidth > 2 * g ? g : 0;
        const int gy = clientHeight - App.BarHeight > 2 * g ? g : 0;
        EXPECT_EQ(view->left, gx);
        EXPECT_EQ(view->top, App.BarHeight + gy);
        EXPECT_EQ(view->width, clientWidth - 2 * gx);
        EXPECT_EQ(view->height, clientHeight - 2 * gy - App.BarHeight);
      };
      pf::Rect client;
      pf::GetClientRect(App.MainWindow, &client);
      const int width = client.Width();
      const int height = client.Height();
      expectPlace(width, height);

      // A larger screen: the main window's size message lays the view out
      // for its new size, gutter and all; more text fits a row.
      const int rows = view->rowCount;
      ASSERT_TRUE(pf::ResizeScreen(400, 480));
      expectPlace(width + 160, height + 160);
      EXPECT_LT(view->rowCount, rows);
      ASSERT_TRUE(pf::ResizeScreen(240, 320));
      expectPlace(width, height);
      EXPECT_EQ(view->rowCount, rows);

      // Taps: left and right halves; the gutter left of the view pages back,
      // the one right of it forward, the one below does nothing.
      const int g = App.Gutter;
      if (2 * g >= width) return;
      App.Flags = (App.Flags & ~kFlagTapZonesVertical) | kFlagTapScrolling;
      const auto tapMoves = [&](int x, int y) {
        view->topLine = 5;
        PaintArticle(view, true);
        Tap(x, y);
        return Top() - 5;
      };
      const int middle = view->top + view->height / 2;
      EXPECT_LT(tapMoves(view->left - g, middle), 0);
      EXPECT_GT(tapMoves(view->left + view->width + g, middle), 0);
      EXPECT_EQ(tapMoves(view->left - g - 1, middle), 0);
      EXPECT_EQ(tapMoves(view->left + view->width + g + 1, middle), 0);
      EXPECT_LT(tapMoves(view->left + 2, view->top - g), 0);
      EXPECT_EQ(tapMoves(view->left + 2, view->top + view->height + 1), 0);
    });
  }
}
