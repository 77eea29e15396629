// Opening and closing sections: the current lesson put in view, toggling
// headings (nested, wrapped, empty sections), and the state kept across a new
// layout.
#include <gtest/gtest.h>

#include "tests/index/index_test_support.h"

namespace index_test {
namespace {

class ExpandStateTest : public IndexTest {
 protected:
  // Lines: 0 Tishri, 1-3 lessons 1-3, 4 Heshvan, 5-7 lessons 4-6, 8 Kislev, 9 lesson 7.
  void LayOutSmallIndex() { ASSERT_EQ(Layout(SmallIndex()), 0); }
  bool Open(std::size_t line) const { return (list->lines[line].flags & kIndexOpen) != 0; }
};

TEST_F(ExpandStateTest, OpeningTheCurrentLessonShowsItTheEntryAfterItAndTheWayToIt) {
  struct Case {
    int lesson;
    const char* visible;
  };
  const Case cases[] = {
      {0, "#...#...#."},    // no current lesson: nothing
      {99, "#...#...#."},   // no line carries it: nothing
      {2, "#.###...#."},    // lesson 2 and lesson 3
      {3, "#..##...#."},    // the last of its section: the next heading is visible already
      {7, "#...#...##"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    LayOutSmallIndex();
    OpenLessonEntry(list, c.lesson);
    EXPECT_EQ(Visibility(), c.visible);
    EXPECT_EQ(list->visibleCount, CountVisible());
    EXPECT_FALSE(Open(0) || Open(4) || Open(8)) << "the headings stay closed";
  }
}

TEST_F(ExpandStateTest, ABookmarkedCurrentLessonOpensNoSection) {
  const std::uint16_t bookmarks[] = {5, 2, 0};
  App.Bookmarks = static_cast<std::uint16_t*>(CheckedAlloc(sizeof bookmarks));
  std::memcpy(App.Bookmarks, bookmarks, sizeof bookmarks);
  App.BookmarkCount = 2;
  std::size_t size = 0;
  std::uint8_t* document = PrependBookmarks(SmallIndex().Block(&size), &size);
  MakeList();
  ASSERT_EQ(LayoutIndexList(list, document, size, false), 0);
  // Bookmarks heading (open) and its two lines, then the index.
  EXPECT_EQ(Visibility(), "###" "#...#...#.");
  EXPECT_TRUE(Open(0));
  OpenLessonEntry(list, 2);
  EXPECT_EQ(Visibility(), "###" "#...#...#.");
  OpenLessonEntry(list, 3);  // not bookmarked: its own section
  EXPECT_EQ(Visibility(), "###" "#..##...#.");
}

TEST_F(ExpandStateTest, ToggleOpensOneStepInAndClosesEveryDepth) {
  IndexBuilder doc;
  doc.Heading(0x3FFE, "Outer");
  doc.Heading(0x3FFD, "Inner", 0x41, 2);  // hidden, marked open
  doc.Lesson(1, "one", 0x01, 3).Lesson(2, "two", 0x01, 3);
  doc.Lesson(3, "three", 0x01, 2);
  doc.Heading(0x3FF9, "Next");
  doc.Lesson(4, "four");
  MakeList(pf::Rect{0, 0, 240, 40});
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(Visibility(), "#....#.");
  EXPECT_EQ(ToggleHeader(list, 0), -0x3FFE);
  EXPECT_EQ(Visibility(), "##..##.") << "the sub-heading and lesson 3; the sub-heading's own lines stay hidden";
  EXPECT_TRUE(Open(0));
  EXPECT_TRUE(Open(1)) << "the sub-heading keeps its own open bit";
  EXPECT_EQ(list->visibleCount, 4);
  EXPECT_EQ(list->maxTopLine, 2) << "20 + 16 of 40 pixels fit at the bottom";
  EXPECT_EQ(ToggleHeader(list, 1), -0x3FFD) << "open: closing hides nothing visible";
  EXPECT_EQ(ToggleHeader(list, 1), -0x3FFD);
  EXPECT_EQ(Visibility(), "######.");
  EXPECT_EQ(ToggleHeader(list, 0), -0x3FFE);
  EXPECT_EQ(Visibility(), "#....#.") << "closing hides every depth";
  EXPECT_EQ(list->visibleCount, 2);
  EXPECT_EQ(list->maxTopLine, 0);
}

TEST_F(ExpandStateTest, AWrappedHeadingKeepsItsOwnLinesEitherWay) {
  IndexBuilder doc;
  doc.Heading(0x3FFE, "aaaa bbbb").Lesson(1, "one").Lesson(2, "two");
  doc.Heading(0x3FFB, "next").Lesson(3, "three");
  // Large font: 10 pixels a letter; "aaaa bbbb" is 85 wide in 80 - 13.
  MakeList(pf::Rect{0, 0, 80, 320});
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(Visibility(), "##..#.");
  ASSERT_EQ(list->lines[1].id, list->lines[0].id);
  for (std::size_t tapped : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(tapped);
    EXPECT_EQ(ToggleHeader(list, tapped), -0x3FFE);
    EXPECT_EQ(Visibility(), "####" "#.");
    EXPECT_TRUE(Open(0) && Open(1));
    EXPECT_EQ(ToggleHeader(list, tapped), -0x3FFE);
    EXPECT_EQ(Visibility(), "##.." "#.");
    EXPECT_FALSE(Open(0) || Open(1));
  }
}

TEST_F(ExpandStateTest, AnEmptySectionHidesNoHeadingAfterIt) {
  IndexBuilder doc;
  doc.Heading(0x3FFE, "empty", 0xCC);  // open, nothing under it
  doc.Heading(0x3FFD, "full").Lesson(1, "one").Lesson(2, "two");
  doc.Heading(0x3FFA, "last").Lesson(3, "three");
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(Visibility(), "##..#.");
  EXPECT_EQ(ToggleHeader(list, 0), -0x3FFE);
  EXPECT_EQ(Visibility(), "##..#.");
  EXPECT_FALSE(Open(0));
  EXPECT_EQ(ToggleHeader(list, 0), -0x3FFE);
  EXPECT_EQ(Visibility(), "##..#.");
  EXPECT_TRUE(Open(0));
}

TEST_F(ExpandStateTest, AResizeKeepsWhatIsOpenAndReopensWhatTheDocumentMarksOpen) {
  const std::uint16_t bookmarks[] = {6, 0};
  App.Bookmarks = static_cast<std::uint16_t*>(CheckedAlloc(sizeof bookmarks));
  std::memcpy(App.Bookmarks, bookmarks, sizeof bookmarks);
  App.BookmarkCount = 1;
  std::size_t size = 0;
  std::uint8_t* document = PrependBookmarks(SmallIndex().Block(&size), &size);
  MakeList();
  ASSERT_EQ(LayoutIndexList(list, document, size, false), 0);
  // Lines: 0 bookmarks heading, 1 lesson 6; then the index from line 2.
  OpenLessonEntry(list, 2);
  ToggleHeader(list, 6);   // Heshvan opens
  ToggleHeader(list, 0);   // the bookmarks section closes
  ASSERT_EQ(Visibility(), "#." "#.###" "###" "#.");
  ExpandPair* state = CaptureExpandState(list);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(SetIndexListSize(list, 120, 300), 0);
  EXPECT_EQ(Visibility(), "##" "#...#...#.") << "a new layout: the document's bits";
  EXPECT_EQ(RestoreExpandState(list, state), 0);
  ReleaseBlock(state);
  // Lesson 6 is visible twice: in the bookmarks section (the document's bits)
  // and in Heshvan (restored, matched in table order).
  EXPECT_EQ(Visibility(), "##" "#.###" "###" "#.");
  EXPECT_TRUE(Open(0)) << "the bookmarks section is open again";
  EXPECT_TRUE(Open(6));
  EXPECT_FALSE(Open(2));
  EXPECT_EQ(list->visibleCount, CountVisible());
}

TEST_F(ExpandStateTest, ASnapshotPairNotFoundEndsTheRestore) {
  LayOutSmallIndex();
  const ExpandPair state[] = {{0x8000 | 0x3FFA, 0x40}, {0x4999, 0}, {0x8000 | 0x3FFE, 0x40}, {0x4001, 0}, {0, 0}};
  EXPECT_EQ(RestoreExpandState(list, state), 0);
  EXPECT_EQ(Visibility(), "#...#...#.");
  EXPECT_TRUE((list->lines[4].flags & kIndexOpen) != 0) << "the pair before the missing one took effect";
  EXPECT_FALSE((list->lines[0].flags & kIndexOpen) != 0);
  // The cursor only moves on: a pair for an earlier line finds nothing.
  const ExpandPair backwards[] = {{0x4005, 0}, {0x4002, 0}, {0, 0}};
  EXPECT_EQ(RestoreExpandState(list, backwards), 0);
  EXPECT_EQ(Visibility(), "#...#.#.#.");
  EXPECT_EQ(RestoreExpandState(list, nullptr), -1);
  IndexBuilder hidden;
  hidden.Lesson(1, "one", 0x01);
  ASSERT_EQ(Layout(hidden), 0);
  EXPECT_EQ(CaptureExpandState(list), nullptr) << "nothing visible";
}

}  // namespace
}  // namespace index_test
