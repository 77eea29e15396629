// The view with sizes from outside that no dialog offers, and the Reverse
// command on text drawn letter by letter (FontAsciiBase 1488).
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "tests/view/view_test_support.h"

namespace view_test {
namespace {

class ViewFontsTest : public ViewTest {
 protected:
  // Columns with ink in row y of [left, right).
  std::set<int> Ink(int y, int left, int right) const {
    std::set<int> columns;
    for (int x = left; x < right; ++x) {
      if (surface.At(x, y) != 0xFFFFFF) columns.insert(x);
    }
    return columns;
  }
};

std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int x = from; x <= to; ++x) s.insert(x);
  return s;
}

TEST_F(ViewFontsTest, AnySizeMakesBoundedFontsAndALayout) {
  for (const std::int32_t size : {INT_MAX, INT_MIN, 0x40000000, -0x40000000, 1717986919, -1717986919}) {
    for (const unsigned key : {0x01u, 0x02u, 0x04u, 0x0Cu}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " key " << key);
      App.Font = TestFontBlock(size);
      ASSERT_NE(MakeView(), nullptr);
      const pf::HFont before = SelectArticleFont(view, key);
      pf::TextMetrics metrics;
      ASSERT_TRUE(pf::GetTextMetrics(dc, &metrics));
      EXPECT_GT(metrics.height, 0);
      EXPECT_LE(metrics.height, 1250);
      pf::HFont made = pf::GetCurrentObject(dc, pf::ObjectKind::Font);
      pf::FontDescription description;
      ASSERT_TRUE(pf::GetFontDescription(made, &description));
      EXPECT_EQ(description.height > 0, size > 0) << "the sign of the size is kept";
      pf::SelectObject(dc, before);
      DocumentBuilder doc;
      doc.Add(static_cast<std::uint8_t>(0x10 | key), 0, "bb cc");
      EXPECT_EQ(Layout(doc), 0);
      EXPECT_EQ(PaintArticle(view, true), 0);
    }
  }
}

// Bet (8 wide at a cell of 16: ink 7 columns) and vav (4 wide: ink 3), with
// a point (22) stored before the vav.
TEST_F(ViewFontsTest, ReverseTurnsPointedRunsRoundWithTheirPoints) {
  struct Case {
    bool reversed;
    std::set<int> letters;  // row 5
    std::set<int> points;   // row 13
  };
  const Case cases[] = {
      // As stored: the last byte (vav) at the right edge, bet before it.
      {false, [] { auto s = Range(28, 34); s.merge(Range(36, 38)); return s; }(), {37, 38}},
      // Reversed: the first byte (bet) at the right edge, the vav with its
      // point to its left.
      {true, [] { auto s = Range(28, 30); s.merge(Range(32, 38)); return s; }(), {29, 30}},
  };
  ASSERT_NE(MakeView(pf::Rect{0, 0, 40, 16}), nullptr);
  SelectArticleFont(view, 0x11);
  const Bytes text{'b', 22, 'f'};
  for (const Case& c : cases) {
    App.Flags = c.reversed ? kFlagReverse : 0;
    surface.Fill(0xFFFFFF);
    DrawPointedRun(view, text.data(), static_cast<int>(text.size()), pf::Rect{0, 0, 40, 16});
    EXPECT_EQ(Ink(5, 0, 40), c.letters) << c.reversed;
    EXPECT_EQ(Ink(13, 0, 40), c.points) << c.reversed;
  }
  App.Flags = 0;
}

// The Reverse command shows: a right-to-left line painted with the flag looks
// different from the same line without it, as it does with 224.
TEST_F(ViewFontsTest, TheReverseCommandChangesThePictureInEveryEncodingButTheBookCode) {
  for (const int base : {kBase1488, kBase224, kBase97}) {
    App.Font = TestFontBlock(16, base);
    ASSERT_NE(MakeView(pf::Rect{0, 0, 120, 40}), nullptr);
    DocumentBuilder doc;
    // A narrow full stop among letters of one width: its place shows the order.
    doc.Add(0x11, 0, Bytes{'b', '.', 'b', 'b', 'f', 21, 'k'});
    ASSERT_EQ(Layout(doc), 0);
    std::vector<std::vector<std::string>> pictures;
    for (const std::uint32_t flags : {0u, kFlagReverse}) {
      App.Flags = flags;
      surface.Fill(0xFFFFFF);
      ASSERT_EQ(PaintArticle(view, true), 0);
      pictures.push_back(Picture(pf::Rect{0, 0, 120, 40}));
    }
    App.Flags = 0;
    if (base == kBase97) {
      EXPECT_EQ(pictures[0], pictures[1]) << "the book code itself is never reversed";
    } else {
      EXPECT_NE(pictures[0], pictures[1]) << "Reverse made no difference with base " << base;
    }
  }
}

}  // namespace
}  // namespace view_test
