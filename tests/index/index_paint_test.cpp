// Painting the index list with its icons, hit testing every zone of a line,
// and scrolling.
#include <gtest/gtest.h>

#include "tests/index/index_test_support.h"

namespace index_test {
namespace {

class IndexPaintTest : public IndexTest {
 protected:
  // Tishri open: rows 0-19 Tishri (x 177, 50 wide), 20-35 "one", 36-51 "two",
  // 52-67 "three" (lessons at x 190 + their width), 68-87 Heshvan, 88-107
  // Kislev.
  void LayOutOpenTishri() {
    MakeList();
    ASSERT_EQ(Layout(SmallIndex()), 0);
    ToggleHeader(list, 0);
    ASSERT_EQ(Visibility(), "####" "#...#.");
  }

  // True when the 9 x 9 icon `which` (0 plus box, 1 minus box, 2 page) is on
  // the surface at (x, y) in `colour` on white.
  ::testing::AssertionResult IconAt(int which, int x, int y, pf::Pixel colour) const {
    const pf::Surface* icon = pf::GetBitmapSurface(App.IndexBitmaps[which]);
    for (int row = 0; row < 9; ++row) {
      for (int column = 0; column < 9; ++column) {
        const pf::Pixel want = icon->At(column, row) == 0 ? colour : 0xFFFFFF;
        if (surface.At(x + column, y + row) != want) {
          return ::testing::AssertionFailure() << "icon " << which << " differs at " << column << "," << row;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  bool White(pf::Rect area) const {
    for (const std::string& row : Picture(area)) {
      if (row.find_first_not_of('.') != std::string::npos) return false;
    }
    return true;
  }
};

TEST_F(IndexPaintTest, TapZonesOfHeadingsAndLessonLines) {
  struct Case {
    const char* what;
    int x, y;
    int result;
  };
  const Case cases[] = {
      {"lesson text", 200, 28, 1},
      {"lesson text's left edge", 190, 28, 1},
      {"lesson icon", 222, 28, 1},
      {"13 pixels right of the text: the icon's right edge", 227, 28, 1},
      {"14 pixels right of the text", 228, 28, 0},
      {"left of a lesson line", 150, 28, 0},
      {"the last row of a line belongs to it", 200, 36, 1},
      {"third lesson", 200, 60, 3},
      {"heading text", 180, 10, -0x3FFE},
      {"right of a heading's text", 239, 10, -0x3FFE},
      {"left of a heading's text", 100, 10, 0},
      {"another heading", 230, 75, -0x3FFA},
      {"below the last line", 200, 200, kIndexHitBelow},
      {"right of the list", 241, 28, 0},
      {"below the list", 200, 321, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayOutOpenTishri();
    EXPECT_EQ(HitTestIndexList(list, c.x, c.y), c.result);
  }
  // A toggle through a tap repaints and changes what is visible.
  LayOutOpenTishri();
  EXPECT_EQ(HitTestIndexList(list, 239, 10), -0x3FFE);
  EXPECT_EQ(Visibility(), "#..." "#...#.");
}

TEST_F(IndexPaintTest, BelowTheLinesThatFitATapFindsNothing) {
  MakeList(pf::Rect{0, 0, 240, 50});  // Tishri and "one" fit, "two" does not
  ASSERT_EQ(Layout(SmallIndex()), 0);
  ToggleHeader(list, 0);
  EXPECT_EQ(HitTestIndexList(list, 200, 30), 1);
  EXPECT_EQ(HitTestIndexList(list, 200, 40), kIndexHitBelow);
  EXPECT_EQ(HitTestIndexList(list, 200, 50), kIndexHitBelow);
  EXPECT_EQ(list->paintedCount, 2);
  EXPECT_TRUE(White(pf::Rect{0, 36, 240, 50})) << "the room below the last whole line stays white";
  // Scrolled by one visible line, the first row is "one".
  ScrollIndexList(list, 1);
  EXPECT_EQ(HitTestIndexList(list, 200, 5), 1);
}

TEST_F(IndexPaintTest, IconsFollowTheOpenBitAndTheTextColour) {
  LayOutOpenTishri();
  EXPECT_EQ(PaintIndexList(list, true), 0);
  EXPECT_EQ(list->paintedCount, 6);
  // Tishri is open (minus box), drawn blue like its text; Heshvan closed.
  EXPECT_TRUE(IconAt(1, 177 + 50 + 4, (20 - 9) / 2, 0x0000FF));
  EXPECT_TRUE(IconAt(0, 240 - 13 - 60 + 60 + 4, 68 + (20 - 9) / 2, 0x0000FF));
  // Lesson "one": the page, black.
  EXPECT_TRUE(IconAt(2, 190 + 24 + 4, 20 + (16 - 9) / 2, 0x000000));
  // The text itself: "one" in black boxes from x 190.
  EXPECT_EQ(surface.At(190, 22), 0x000000u);
  EXPECT_EQ(surface.At(180, 2), 0x0000FFu) << "Tishri in blue";
}

TEST_F(IndexPaintTest, AWrappedEntryGetsOneIconNextToItsFirstLineDrawn) {
  IndexBuilder doc;
  doc.Lesson(1, "aaa bbb", 0x81, 1).Lesson(2, "ccc", 0x81, 1);
  MakeList(pf::Rect{0, 0, 40, 320});
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(list->lineCount, 3);
  ASSERT_EQ(PaintIndexList(list, true), 0);
  EXPECT_TRUE(IconAt(2, 3 + 24 + 4, (16 - 9) / 2, 0));
  EXPECT_TRUE(White(pf::Rect{31, 16, 40, 32})) << "no icon beside the entry's second line";
  EXPECT_TRUE(IconAt(2, 31, 32 + (16 - 9) / 2, 0)) << "the next entry has its own";
  // Scrolled so that the second line is drawn first: the icon goes with it.
  list->topLine = 1;
  ASSERT_EQ(PaintIndexList(list, true), 0);
  EXPECT_TRUE(IconAt(2, 3 + 24 + 4, (16 - 9) / 2, 0));
}

TEST_F(IndexPaintTest, ScrollingClampsAndRepaintsOnlyWhenItMoves) {
  IndexBuilder doc;
  for (int i = 1; i <= 10; ++i) doc.Lesson(static_cast<std::uint16_t>(i), "ab", 0x81);
  MakeList(pf::Rect{0, 0, 240, 100});
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(list->maxTopLine, 4);
  ASSERT_EQ(PaintIndexList(list, true), 0);
  const pf::Rect mark{5, 5, 6, 6};
  pf::FillRect(dc, mark, pf::GetStockObject(pf::StockObject::BlackBrush));
  ScrollIndexList(list, -1);
  EXPECT_EQ(list->topLine, 0);
  EXPECT_EQ(surface.At(5, 5), 0u) << "nothing moved, nothing painted";
  ScrollIndexList(list, 100);
  EXPECT_EQ(list->topLine, 4);
  EXPECT_EQ(surface.At(5, 5), 0xFFFFFFu) << "moved and painted";
  ScrollIndexList(list, -100);
  EXPECT_EQ(list->topLine, 0);
  // A topLine beyond the visible lines is pulled back to maxTopLine by paint.
  list->topLine = 11;
  EXPECT_EQ(PaintIndexList(list, true), 0);
  EXPECT_EQ(list->topLine, 4);
  EXPECT_EQ(list->paintedCount, 6);
}

TEST_F(IndexPaintTest, NoDocumentNothingDrawnAndNothingHit) {
  MakeList();
  EXPECT_EQ(PaintIndexList(list, true), -1);
  EXPECT_EQ(HitTestIndexList(list, 100, 100), 0);
  EXPECT_EQ(PaintIndexList(nullptr, true), -1);
  EXPECT_EQ(HitTestIndexList(nullptr, 1, 1), 0);
  ScrollIndexList(nullptr, 1);
  // Without the icon bitmaps the lines are drawn without icons.
  for (pf::HBitmap& b : App.IndexBitmaps) {
    pf::DeleteObject(b);
    b = nullptr;
  }
  LayOutOpenTishri();
  EXPECT_EQ(PaintIndexList(list, true), 0);
  EXPECT_TRUE(White(pf::Rect{218, 20, 240, 36}));
}

}  // namespace
}  // namespace index_test
