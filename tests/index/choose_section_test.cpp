// The "Choose Section" dialog in the running program: what it shows when it
// opens, taps on headings and lessons, keys and the scroll bar, a resize, the
// bookmarks section, OK and Cancel, a missing index, and an allocation
// failure at every step of opening, toggling, resizing and closing.
#include "index/choose_section.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "content/article_document.h"
#include "index/bookmarks.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "tests/app/app_test_support.h"

namespace {

// The number of month heading lines the index shows. The first test counts headings against it,
// and the bookmarked-lesson test expects this many ids after the two bookmark lines.
constexpr int kHeadings = 12;

// Packs x into the low 16 bits and y into the high 16 bits of the message parameter. For example,
// x 10 and y 3 give 0x0003000A.
pf::LParam Point(int x, int y) { return static_cast<pf::LParam>(x | (y << 16)); }

// Each test runs the whole program with the test font stored as the font setting and the local
// date fixed, so every run starts on the same day.
class ChooseSectionTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The setting writer reports success as 1.
    ASSERT_EQ(WriteSettingString(u"FontName", pf::kTestFontFace.data()), 1);
    pf::SetLocalDateOverride(pf::LocalDate{2009, 3, 20});
  }

  // Runs the program; each step runs once the program is idle (inside the
  // dialog's loop too), then the program is closed from outside. Returns how
  // many steps ran.
  std::size_t Run(const std::vector<std::function<void()>>& steps) {
    std::size_t next = 0;
    bool closed = false;
    // Each idle call runs one step. Once all steps have run, a single close request is posted to
    // the main window, and `closed` stops it being posted again while the program shuts down.
    pf::SetIdleHandler([&](const pf::IdleRequest&) {
      if (next < steps.size()) {
        steps[next++]();
        return;
      }
      if (!closed && App.MainWindow != nullptr) pf::PostMessage(App.MainWindow, pf::kMsgCloseRequest, 0, 0);
      closed = true;
    });
    // This returns only when the program has ended, whether through the close request or through
    // an allocation failure.
    CorvellaMain(nullptr, nullptr, u"", pf::kShowNormal);
    // The handler captures this call's locals by reference. Clearing it keeps later idle calls
    // from touching them after Run returns.
    pf::SetIdleHandler({});
    ClearShutDownForTests();
    // A run that ended by running out of memory leaves its main window
    // behind (the process would end there); the next run starts afresh.
    pf::StopPlatform();
    EXPECT_TRUE(pf::StartPlatform());
    // The count includes steps that found the dialog already gone and returned early.
    return next;
  }

  // The command is posted, not sent, so the dialog is open only from the next step on. That is why
  // each test opens it in one step and inspects it in the next.
  static void OpenIndex() { pf::PostMessage(App.MainWindow, pf::kMsgCommand, kCmdChooseArticle, 0); }
  static pf::HWin Dialog() { return pf::GetOpenDialog(); }
  static IndexList* List() { return IndexDialog.list; }

  // The top of line `index` in the dialog's client area, from topLine 0.
  static int RowTop(std::size_t index) {
    const IndexList* l = List();
    int y = l->top;
    for (std::size_t i = 0; i < index; ++i) {
      if ((l->lines[i].flags & kIndexVisible) != 0) y += l->lines[i].height;
    }
    return y;
  }
  static std::size_t LineOf(std::uint16_t id, std::size_t from = 0) {
    const IndexList* l = List();
    for (std::size_t i = from; i < l->lineCount; ++i) {
      if (l->lines[i].id == id) return i;
    }
    ADD_FAILURE() << "no line " << id;
    return 0;
  }
  // Taps line `index` on its text.
  static void TapLine(std::size_t index) {
    const IndexLine& line = List()->lines[index];
    // Taps one pixel inside the text's left edge and the row's top. The tap is posted, so its
    // effect is seen in the next step.
    pf::PostMessage(Dialog(), pf::kMsgLButtonDown, 0, Point(line.x + 1, RowTop(index) + 1));
  }
  static bool Visible(std::size_t index) { return (List()->lines[index].flags & kIndexVisible) != 0; }
  static bool Open(std::size_t index) { return (List()->lines[index].flags & kIndexOpen) != 0; }
  // The visible lines' ids, in order.
  static std::vector<std::uint16_t> VisibleIds() {
    std::vector<std::uint16_t> ids;
    const IndexList* l = List();
    for (std::size_t i = 0; i < l->lineCount; ++i) {
      // An id repeated on consecutive visible lines is kept once, so visible ids 6, 6, 7 give 6,
      // 7.
      if ((l->lines[i].flags & kIndexVisible) != 0 && (ids.empty() || ids.back() != l->lines[i].id)) {
        ids.push_back(l->lines[i].id);
      }
    }
    return ids;
  }
  static pf::ScrollInfo Bar() {
    pf::ScrollInfo info;
    pf::GetScrollInfo(Dialog(), pf::kBarVertical, &info);
    return info;
  }
  static void SetBookmarks(const std::vector<std::uint16_t>& lessons) {
    std::vector<std::uint8_t> bytes;
    // Each lesson is written as two bytes, low byte first, followed by a 0,0 terminator. For
    // example, {7, 3} becomes 07 00 03 00 00 00.
    for (std::uint16_t b : lessons) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8)});
    bytes.insert(bytes.end(), {0, 0});
    ASSERT_EQ(WriteSettingBlob(u"Bookmarks", bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
  }
};

TEST_F(ChooseSectionTest, OpensOnTheClosedMonthsWithTheCurrentLessonAndCancelOrOkChangeNothing) {
  // The same run is made once closing with Cancel and once with OK; neither may change the lesson
  // or the chosen-by-hand flag.
  for (const int command : {pf::kIdCancel, pf::kIdOk}) {
    SCOPED_TRACE(command);
    std::uint16_t today = 0;
    const std::size_t ran = Run({
        [&] {
          // The lesson is recorded before the dialog opens, so the third step can check that it is
          // unchanged.
          today = App.Lesson;
          OpenIndex();
        },
        [&] {
          ASSERT_NE(Dialog(), nullptr);
          ASSERT_NE(List(), nullptr);
          EXPECT_EQ(pf::GetWindowText(Dialog()), u"Choose Section");
          std::vector<std::uint16_t> expected;
          int headings = 0;
          for (std::size_t i = 0; i < List()->lineCount; ++i) {
            const IndexLine& line = List()->lines[i];
            if ((line.id & kIndexIdHeading) == 0) continue;
            ++headings;
            EXPECT_TRUE(Visible(i));
            EXPECT_FALSE(Open(i)) << "every month closed";
          }
          EXPECT_EQ(headings, kHeadings);
          // The lesson and the one after it, under their month.
          std::vector<std::uint16_t> lessons;
          for (std::uint16_t id : VisibleIds()) {
            if ((id & kIndexIdHeading) == 0) lessons.push_back(id);
          }
          // Lesson lines carry 0x4000 plus the lesson number. With lesson 17 current, the visible
          // lessons must be 0x4011 and 0x4012.
          EXPECT_EQ(lessons, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(0x4000 + today),
                                                         static_cast<std::uint16_t>(0x4000 + today + 1)}));
          EXPECT_EQ(List()->topLine, 0);
          // The scroll bar's range must equal the list's highest possible top line.
          EXPECT_EQ(Bar().max, List()->maxTopLine);
          // The list spans the client area beside the scroll bar.
          pf::Rect client;
          pf::GetClientRect(Dialog(), &client);
          EXPECT_EQ(List()->width, client.right);
          EXPECT_EQ(List()->height, client.bottom);
          pf::PostMessage(Dialog(), pf::kMsgCommand, static_cast<pf::WParam>(command), 0);
        },
        [&] {
          EXPECT_EQ(Dialog(), nullptr);
          EXPECT_EQ(App.Lesson, today);
          EXPECT_EQ(App.Flags & kFlagChosenByHand, 0u);
        },
    });
    EXPECT_EQ(ran, 3u);
  }
}

TEST_F(ChooseSectionTest, ATapOpensAClosedHeadingAndATapOnALessonShowsIt) {
  std::size_t tishri = 0;
  const std::size_t ran = Run({
      [] { OpenIndex(); },
      [&] {
        ASSERT_NE(List(), nullptr);
        // Heading ids carry 0x8000 plus their number; 0x3FFE is the Tishri heading.
        tishri = LineOf(0x8000 | 0x3FFE);
        const int before = Bar().max;
        TapLine(tishri);
        (void)before;
      },
      [&] {
        ASSERT_NE(Dialog(), nullptr) << "a heading does not close the dialog";
        EXPECT_TRUE(Open(tishri));
        // Opening Tishri shows its lessons from 0x4001 through 0x4010.
        EXPECT_TRUE(Visible(LineOf(0x4001)));
        EXPECT_TRUE(Visible(LineOf(0x4010)));
        EXPECT_EQ(Bar().max, List()->maxTopLine) << "the range follows the opened section";
        // Tapping lesson 3 closes the dialog and chooses that lesson.
        TapLine(LineOf(0x4003));
      },
      [&] {
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_EQ(App.Lesson, 3);
        EXPECT_NE(App.Flags & kFlagChosenByHand, 0u);
      },
  });
  EXPECT_EQ(ran, 4u);
  // The choice is also saved: the Lesson setting becomes 3 and the Flags setting gains the bit of
  // value 4.
  EXPECT_EQ(ReadSettingNumber(u"Lesson", 0), 3);
  EXPECT_NE(ReadSettingNumber(u"Flags", 0) & 4, 0);
}

TEST_F(ChooseSectionTest, KeysMoveOneLineAndTheScrollBarItsOwnAmounts) {
  const std::size_t ran = Run({
      [] { OpenIndex(); },
      [&] {
        ASSERT_NE(List(), nullptr);
        // Open three months so that there is something to scroll.
        for (const int number : {0x3FD7, 0x3FED, 0x3FFE}) {  // from below, so that each is in view
          // The tap lands at the list's right edge on the heading's row, not on its text.
          // SendMessage applies each opening at once, before the next heading's row is measured.
          pf::SendMessage(Dialog(), pf::kMsgLButtonDown, 0,
                          Point(List()->left + List()->width - 1, RowTop(LineOf(static_cast<std::uint16_t>(0x8000 | number))) + 1));
        }
        IndexList* l = List();
        // There must be enough lines for the page and bottom steps to differ from the clamped
        // ends.
        ASSERT_GT(l->maxTopLine, 20);
        ASSERT_GT(l->paintedCount, 2);
        const pf::HWin d = Dialog();
        struct Step {
          const char* what;
          std::function<void()> act;
          int top;
        };
        // The bar pages by the number of painted lines, while the page keys move a single line.
        const int page = l->paintedCount;
        const int max = l->maxTopLine;
        // Tracing the expected tops: down 1, page down 2, page up 1, up 0, up again stays at 0.
        // Then bar page down gives page, line down page + 1, bottom page + 2, and page up from
        // there 2. A thumb at 15 gives 15, a thumb far past the end is held at max, top gives 0,
        // and line up stays at 0.
        const Step steps[] = {
            {"down", [&] { pf::SendMessage(d, pf::kMsgKeyDown, pf::kVkDown, 1); }, 1},
            {"page down: one line", [&] { pf::SendMessage(d, pf::kMsgKeyDown, pf::kVkNext, 1); }, 2},
            {"page up: one line", [&] { pf::SendMessage(d, pf::kMsgKeyDown, pf::kVkPrior, 1); }, 1},
            {"up", [&] { pf::SendMessage(d, pf::kMsgKeyDown, pf::kVkUp, 1); }, 0},
            {"up at the top", [&] { pf::SendMessage(d, pf::kMsgKeyDown, pf::kVkUp, 1); }, 0},
            {"bar: page down", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollPageDown, 0); }, page},
            {"bar: line down", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollLineDown, 0); }, page + 1},
            {"bar: bottom: one line", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollBottom, 0); }, page + 2},
            {"bar: page up", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollPageUp, 0); }, 2},
            {"bar: thumb dragged", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollThumbTrack | (15 << 16), 0); }, 15},
            {"bar: beyond the end", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollThumbPosition | (0x7FFF << 16), 0); }, max},
            {"bar: top", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollTop, 0); }, 0},
            {"bar: line up at the top", [&] { pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollLineUp, 0); }, 0},
        };
        for (const Step& s : steps) {
          SCOPED_TRACE(s.what);
          s.act();
          EXPECT_EQ(l->topLine, s.top);
          EXPECT_EQ(Bar().position, s.top);
          EXPECT_EQ(Bar().max, max);
        }
        // A key the list does not use is left alone.
        EXPECT_EQ(IndexDialogProc(d, pf::kMsgKeyDown, pf::kVkLeft, 1), 1);
        pf::PostMessage(d, pf::kMsgCommand, pf::kIdCancel, 0);
      },
  });
  EXPECT_EQ(ran, 2u);
}

TEST_F(ChooseSectionTest, ABookmarksSectionOnTopKeepsItsOrderAndReopensAfterAResize) {
  // The bookmarks are stored as 7 then 3, and the section must keep that order rather than sorting
  // them.
  SetBookmarks({7, 3});
  const std::size_t ran = Run({
      [] { OpenIndex(); },
      [&] {
        ASSERT_NE(List(), nullptr);
        const std::vector<std::uint16_t> ids = VisibleIds();
        ASSERT_GE(ids.size(), 3u);
        // The bookmarks section's heading id 0x8877 comes first and starts open.
        EXPECT_EQ(ids[0], 0x8877);
        EXPECT_EQ(ids[1], 0x4007);
        EXPECT_EQ(ids[2], 0x4003);
        EXPECT_TRUE(Open(0));
        // Close the bookmarks section, open Tishri, then make the dialog narrower.
        TapLine(0);
      },
      [&] {
        // Tapping the section's heading closed it, so its first bookmark line is hidden.
        EXPECT_FALSE(Open(0));
        EXPECT_FALSE(Visible(1));
        TapLine(LineOf(0x8000 | 0x3FFE));
      },
      [&] {
        const std::size_t tishri = LineOf(0x8000 | 0x3FFE);
        ASSERT_TRUE(Open(tishri));
        pf::Rect r;
        pf::GetWindowRect(Dialog(), &r);
        // Narrowing the dialog by 40 pixels makes the list be laid out again.
        pf::SetWindowPos(Dialog(), nullptr, r.left, r.top, r.right - r.left - 40, r.bottom - r.top,
                         pf::kPosNoZOrder);
      },
      [&] {
        pf::Rect client;
        pf::GetClientRect(Dialog(), &client);
        EXPECT_EQ(List()->width, client.right) << "laid out again";
        // After the new layout, the bookmarks section is open again even though the user had
        // closed it.
        EXPECT_TRUE(Open(0)) << "the bookmarks section is open again";
        EXPECT_TRUE(Visible(1) && Visible(2));
        const std::size_t tishri = LineOf(0x8000 | 0x3FFE);
        EXPECT_TRUE(Open(tishri)) << "and what the user opened stays open";
        // Searching from the Tishri heading finds lesson 1's line under that heading.
        EXPECT_TRUE(Visible(LineOf(0x4001, tishri)));
        // The list's count of visible lines must match the lines actually flagged visible.
        EXPECT_EQ(List()->visibleCount, [] {
          int n = 0;
          for (std::size_t i = 0; i < List()->lineCount; ++i) n += Visible(i) ? 1 : 0;
          return n;
        }());
        // The bookmark's line in the section chooses its lesson.
        TapLine(2);
      },
      [&] { EXPECT_EQ(App.Lesson, 3); },
  });
  EXPECT_EQ(ran, 6u);
}

TEST_F(ChooseSectionTest, ABookmarkedCurrentLessonOpensNoMonth) {
  std::uint16_t today = 0;
  const std::size_t ran = Run({
      [&] {
        today = App.Lesson;
        // The current lesson is bookmarked with a sent message, so the bookmark exists before the
        // posted index command is handled.
        pf::SendMessage(App.MainWindow, pf::kMsgCommand, kCmdBookmark, 0);
        OpenIndex();
      },
      [&] {
        ASSERT_NE(List(), nullptr);
        std::vector<std::uint16_t> expected = {0x8877, static_cast<std::uint16_t>(0x4000 + today)};
        const std::vector<std::uint16_t> ids = VisibleIds();
        ASSERT_EQ(ids.size(), 2u + kHeadings);
        EXPECT_EQ(std::vector<std::uint16_t>(ids.begin(), ids.begin() + 2), expected);
        // Because the current lesson is shown in the bookmarks section, no month is opened to show
        // it, and only the 12 headings follow.
        for (std::size_t i = 2; i < ids.size(); ++i) EXPECT_NE(ids[i] & kIndexIdHeading, 0) << "only the months";
        pf::PostMessage(Dialog(), pf::kMsgCommand, pf::kIdCancel, 0);
      },
  });
  EXPECT_EQ(ran, 2u);
}

TEST_F(ChooseSectionTest, FullScreenTheDialogTakesTheTopAndKeepsTheTaskBarHidden) {
  pf::HKey key = nullptr;
  ASSERT_EQ(pf::CreateKey(kDeviceOptionsKey, pf::kKeyAllAccess, &key), pf::kRegSuccess);
  // The FullScreen option is written as the 4-byte number 1, low byte first.
  const std::uint8_t one[4] = {1, 0, 0, 0};
  ASSERT_EQ(pf::WriteValue(key, u"FullScreen", pf::kRegNumber, one, 4), pf::kRegSuccess);
  pf::CloseKey(key);
  const std::size_t ran = Run({
      [] { OpenIndex(); },
      [] {
        ASSERT_NE(Dialog(), nullptr);
        pf::Rect r;
        pf::GetWindowRect(Dialog(), &r);
        EXPECT_EQ(r.top, 0) << "over the place of the hidden task bar";
        ASSERT_NE(TaskBar, nullptr);
        pf::ShowWindow(TaskBar, pf::kShowNA);
        // Activating the dialog hides the task bar again after it was shown.
        pf::SendMessage(Dialog(), pf::kMsgActivate, pf::kActivateActive, 0);
        EXPECT_FALSE(pf::IsWindowVisible(TaskBar));
        pf::ShowWindow(TaskBar, pf::kShowNA);
        pf::SendMessage(Dialog(), pf::kMsgActivate, pf::kActivateInactive, 0);
        EXPECT_TRUE(pf::IsWindowVisible(TaskBar)) << "going inactive changes nothing";
        // The task bar is hidden again before closing, matching full-screen mode.
        pf::ShowWindow(TaskBar, pf::kShowHide);
        pf::PostMessage(Dialog(), pf::kMsgCommand, pf::kIdOk, 0);
      },
  });
  EXPECT_EQ(ran, 2u);
}

TEST_F(ChooseSectionTest, OutOfMemoryAnywhereFromOpeningToClosingEndsCleanly) {
  SetBookmarks({7, 3});
  bool completed = false;
  unsigned long failures = 0;
  // Allocation number n is made to fail, for n counting up from 1. The sweep ends at the first run
  // that shows no message box, meaning that n lies beyond every allocation from opening to
  // closing.
  for (unsigned long n = 1; n < 200 && !completed; ++n) {
    SCOPED_TRACE(n);
    // Message boxes are collected per run; any box shown counts that run as failed.
    boxes_.clear();
    bool sawEnd = false;
    Run({
        [n] {
          SetAllocFailureAt(n);
          OpenIndex();
        },
        [] {
          // After a failure the dialog or its list may be gone, so each later step does nothing in
          // that case.
          if (Dialog() == nullptr || List() == nullptr) return;
          TapLine(LineOf(0x8000 | 0x3FFE));
        },
        [] {
          if (Dialog() == nullptr) return;
          pf::Rect r;
          pf::GetWindowRect(Dialog(), &r);
          pf::SetWindowPos(Dialog(), nullptr, r.left, r.top, r.right - r.left - 30, r.bottom - r.top,
                           pf::kPosNoZOrder);
        },
        [] {
          if (Dialog() == nullptr || List() == nullptr) return;
          TapLine(0);
        },
        [&] {
          if (Dialog() == nullptr) return;
          sawEnd = true;
          pf::PostMessage(Dialog(), pf::kMsgCommand, pf::kIdCancel, 0);
        },
    });
    const bool failed = !boxes_.empty();
    if (failed) {
      ++failures;
      // The first box must be the out-of-memory message.
      EXPECT_EQ(boxes_.front().text, u"There is not enough memory, aborting");
    } else {
      EXPECT_TRUE(sawEnd) << "no failure, so the dialog ran to its end";
      completed = true;
    }
    // Turns the injected failure off before the next value of n.
    SetAllocFailureAt(0);
  }
  EXPECT_TRUE(completed);
  // Loading, the section, the list, its fonts and scratch buffer, painting,
  // the snapshot and the second layout each allocate.
  EXPECT_GE(failures, 10u);
  std::printf("allocation failures swept: %lu\n", failures);
}

// Without the main window and without the index resource: the dialog opens,
// shows what it has and closes.
class ChooseSectionAloneTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The state is cleared, and only the index dialog template and bitmaps 201 to 203 are
    // installed, so no lessons or index can be loaded.
    App = AppState{};
    pf::SetDefaultFontFace(pf::kTestFontFace);
    dialogs_[0] = *pf::FindDialogResource(kIndexDialogId);
    for (unsigned i = 0; i < 3; ++i) bitmaps_[i] = *pf::FindBitmapResource(201 + i);
    tables_.dialogs = dialogs_;
    tables_.bitmaps = bitmaps_;
    pf::InstallResources(&tables_);  // no lessons, no index
    for (unsigned i = 0; i < 3; ++i) App.IndexBitmaps[i] = pf::LoadBitmapResource(201 + i);
  }
  void TearDown() override {
    // Deletes the bitmaps, then puts the program's resources back and clears the state, so later
    // tests see the full program.
    for (pf::HBitmap& b : App.IndexBitmaps) {
      if (b != nullptr) pf::DeleteObject(b);
      b = nullptr;
    }
    FreeBookmarks();
    pf::SetIdleHandler({});
    pf::SetDefaultFontFace({});
    AppFixture::TearDown();
    InstallProgramResources();
    App = AppState{};
  }
  // Runs `whileOpen` once, on the first idle call inside the dialog's loop. The check that it ran
  // ensures the dialog really opened.
  std::uint16_t Choose(const std::function<void()>& whileOpen) {
    bool ran = false;
    pf::SetIdleHandler([&](const pf::IdleRequest&) {
      if (ran) return;
      ran = true;
      whileOpen();
    });
    // Lesson 5 is passed in. The cases below show OK returning it and Cancel returning 0.
    const std::uint16_t result = ChooseSection(nullptr, nullptr, 5, &App.Font);
    pf::SetIdleHandler({});
    EXPECT_TRUE(ran);
    return result;
  }

  pf::DialogTemplate dialogs_[1];
  pf::BinaryResource bitmaps_[3];
  pf::ResourceTables tables_{};
};

TEST_F(ChooseSectionAloneTest, WithoutTheIndexTheDialogStillOpensAndCloses) {
  struct Case {
    int command;
    std::uint16_t result;
  };
  for (const Case& c : {Case{pf::kIdOk, 5}, Case{pf::kIdCancel, 0}}) {
    const std::uint16_t result = Choose([&] {
      const pf::HWin d = pf::GetOpenDialog();
      ASSERT_NE(d, nullptr);
      ASSERT_NE(IndexDialog.list, nullptr);
      // With no index there is no document and no lines.
      EXPECT_EQ(IndexDialog.list->document, nullptr);
      EXPECT_EQ(IndexDialog.list->lineCount, 0);
      // Taps, keys, the scroll bar and painting find nothing to do.
      pf::SendMessage(d, pf::kMsgLButtonDown, 0, Point(100, 10));
      pf::SendMessage(d, pf::kMsgKeyDown, pf::kVkDown, 1);
      pf::SendMessage(d, pf::kMsgVScroll, pf::kScrollPageDown, 0);
      pf::InvalidateRect(d, nullptr, true);
      pf::UpdateWindow(d);
      pf::PostMessage(d, pf::kMsgCommand, static_cast<pf::WParam>(c.command), 0);
    });
    EXPECT_EQ(result, c.result);
  }
  // With bookmarks the section's heading shows alone.
  const std::uint16_t marks[] = {5, 0};
  // One bookmark, terminated by 0. With no index to supply its text, the list holds only the
  // section's heading.
  App.Bookmarks = static_cast<std::uint16_t*>(CheckedAlloc(sizeof marks));
  std::memcpy(App.Bookmarks, marks, sizeof marks);
  App.BookmarkCount = 1;
  Choose([] {
    ASSERT_NE(IndexDialog.list, nullptr);
    ASSERT_EQ(IndexDialog.list->lineCount, 1);
    EXPECT_EQ(IndexDialog.list->lines[0].id, 0x8877);
    pf::PostMessage(pf::GetOpenDialog(), pf::kMsgCommand, pf::kIdCancel, 0);
  });
}

}  // namespace
