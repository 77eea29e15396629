// Painting with the test font: exact pixels. A letter of advance w drawn with
// its cell at (x, y) is a box of columns x .. x + w - 2 and rows y + 1 ..
// y + ascent - 1 (ascent 12 in a cell of 16); a point is a 2 x 2 box just
// below the baseline (rows y + 13, y + 14), centred over its cell.
//
// Golden pictures: tests/view/golden/*.txt, one character per pixel ('.'
// white, '#' black, 'N' navy, 'B' blue, 'Y' yellow). To write them again after
// a deliberate change, run the tests with CORVELLA_UPDATE_GOLDEN=1 and review
// the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/view/view_test_support.h"

#ifndef CORVELLA_VIEW_GOLDEN_DIR
#error "CORVELLA_VIEW_GOLDEN_DIR must name tests/view/golden"
#endif

namespace view_test {
namespace {

std::string Join(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

void ExpectGolden(const std::string& name, const std::vector<std::string>& picture) {
  const std::string path = std::string(CORVELLA_VIEW_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = Join(picture);
  const char* update = std::getenv("CORVELLA_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden picture " << path << "; run with CORVELLA_UPDATE_GOLDEN=1";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "picture " << name << " differs; drawn:\n" << actual;
}

class PaintTest : public ViewTest {
 protected:
  // Columns (from `left`) of row y whose pixel is not white.
  std::set<int> InkColumns(int y, int left = 0, int right = kWidth) const {
    std::set<int> columns;
    for (int x = left; x < right; ++x) {
      if (surface.At(x, y) != 0xFFFFFF) columns.insert(x);
    }
    return columns;
  }
  static std::set<int> Range(int first, int last) {
    std::set<int> r;
    for (int x = first; x <= last; ++x) r.insert(x);
    return r;
  }
  bool RowWhite(int y, int left = 0, int right = kWidth) const { return InkColumns(y, left, right).empty(); }
};

TEST_F(PaintTest, GoldenPointedText) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 96, 48}), nullptr);
  DocumentBuilder doc;
  // Display order, points before their letters: hiriq on bet, holam with
  // lamed (89), a lone holam on dalet, qamats with final kaf (16).
  doc.Add(0xB1, 0, Bytes{21, 'b', 'c', 89, ' ', 31, 'd', 16, 'e'});
  doc.Add(0x12, 0, "bb");  // navy
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  ExpectGolden("pointed", Picture(pf::Rect{0, 0, 96, 48}));
}

TEST_F(PaintTest, GoldenHighlightAcrossTwoLines) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 60, 40}), nullptr);
  DocumentBuilder doc;
  doc.Add(0x31, 0, "bbb ccc ddd");  // lines "ccc ddd" (offsets 6-12) and "bbb" (2-4)
  ASSERT_EQ(Layout(doc), 0);
  view->highlightStart = 3;
  view->highlightEnd = 8;
  ASSERT_EQ(PaintArticle(view, true), 0);
  ExpectGolden("highlight", Picture(pf::Rect{0, 0, 60, 40}));
}

TEST_F(PaintTest, GoldenSeparatorAndColours) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 60, 104}), nullptr);
  DocumentBuilder doc;
  doc.Add(0x81, 0, "bb");
  doc.Add(0xC7, 185, "");
  doc.Add(0x0C, 0, "b");  // large and bold: blue
  doc.Add(0x06, 0, "b");  // large size, navy
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  ExpectGolden("separator", Picture(pf::Rect{0, 0, 60, 104}));
}

TEST_F(PaintTest, GoldenLeadWords) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 100, 40}), nullptr);
  DocumentBuilder doc;
  doc.Add(0x01, 0x41, "b ccc");     // lead word to the left
  doc.Add(0x31, 0x40, "ddd cc b");  // right to left: the lead word "b" to the right
  ASSERT_EQ(Layout(doc), 0);
  view->highlightStart = 2;
  view->highlightEnd = 3;
  ASSERT_EQ(PaintArticle(view, true), 0);
  ExpectGolden("lead_words", Picture(pf::Rect{0, 0, 100, 40}));
}

TEST_F(PaintTest, PointsSitOverTheirLetters) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 40, 16}), nullptr);
  SelectArticleFont(view, 0x11);
  struct Case {
    Bytes text;
    std::set<int> letterColumns;  // row 5
    std::set<int> pointColumns;   // row 13
  };
  // Cells from the right edge 40: the last byte in [32, 40), the one before
  // it in [24, 32).
  const Case cases[] = {
      {{'b', 'c'}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {}},
      {{'b', 22, 'c'}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {35, 36}},
      {{'b', 31, 'c'}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {32, 33}},
      // Holam and lamed: the lamed in the cell, the holam in the 3 pixels
      // around its left edge, and a point before it in the 3 at the left.
      {{'b', 89}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {30, 31}},
      {{'b', 22, 89}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {30, 31, 32, 33}},
      // Final kaf with qamats: both in one cell of the letter's width.
      {{16}, Range(32, 38), {35, 36}},
      // Two lower points on one letter (patah and hiriq): side by side, one
      // pixel apart, together centred under it, in either stored order.
      {{'b', 23, 21, 'c'}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {33, 34, 36, 37}},
      {{'b', 21, 23, 'c'}, [] { auto s = Range(24, 30); s.merge(Range(32, 38)); return s; }(), {33, 34, 36, 37}},
  };
  for (const Case& c : cases) {
    surface.Fill(0xFFFFFF);
    DrawPointedRun(view, c.text.data(), static_cast<int>(c.text.size()), pf::Rect{0, 0, 40, 16});
    EXPECT_EQ(InkColumns(5, 0, 40), c.letterColumns);
    EXPECT_EQ(InkColumns(13, 0, 40), c.pointColumns);
  }
  EXPECT_EQ(pf::GetBkMode(dc), pf::BkMode::Transparent);
}

TEST_F(PaintTest, RightToLeftLeadWordsAreDrawnWhole) {
  // One row 100 wide, indent 1, hanging area 12. Letters are 8 wide: ink of
  // 7 columns each.
  const auto letters = [](std::initializer_list<int> starts) {
    std::set<int> columns;
    for (int x : starts) columns.merge(Range(x, x + 6));
    return columns;
  };
  struct Case {
    const char* text;
    std::set<int> ink;  // row 5
  };
  const Case cases[] = {
      // One word: the lead word alone, at the right of its area.
      {"b", letters({100 - 1 - 8})},
      {"cc b", letters({100 - 13 - 16, 100 - 13 - 8, 100 - 1 - 8})},
      // Wider than its area: the whole word begins the line, first letters
      // (at the right) included.
      {"bbbb", letters({100 - 1 - 32, 100 - 1 - 24, 100 - 1 - 16, 100 - 1 - 8})},
      {"cc bbbb", letters({100 - 1 - 52, 100 - 1 - 44, 100 - 1 - 32, 100 - 1 - 24, 100 - 1 - 16, 100 - 1 - 8})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(MakeView(pf::Rect{0, 0, 100, 16}), nullptr);
    DocumentBuilder doc;
    doc.Add(0x31, 0x41, c.text);
    ASSERT_EQ(Layout(doc), 0);
    surface.Fill(0xFFFFFF);
    ASSERT_EQ(PaintArticle(view, true), 0);
    EXPECT_EQ(InkColumns(5, 0, 100), c.ink);
  }
}

TEST_F(PaintTest, HighlightMeetsARightToLeftLeadWordOnlyWhereItCoversIt) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 100, 16}), nullptr);
  DocumentBuilder doc;
  // Stored "ccc b": the text part "ccc" at 2-4 drawn at 63-86, the lead
  // word "b" at 6 drawn at 91-98.
  doc.Add(0x31, 0x41, "ccc b");
  ASSERT_EQ(Layout(doc), 0);
  struct Case {
    int start, end;
    pf::Pixel textPart, leadWord;
  };
  const Case cases[] = {
      {2, 5, 0x0000FF, 0x000000},  // a match in the text part leaves the lead word black
      {6, 7, 0x000000, 0x0000FF},  // a match on the lead word highlights it
      {3, 7, 0x0000FF, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    view->highlightStart = static_cast<std::uint16_t>(c.start);
    view->highlightEnd = static_cast<std::uint16_t>(c.end);
    ASSERT_EQ(PaintArticle(view, true), 0);
    EXPECT_EQ(surface.At(100 - 13 - 8 + 2, 5), c.textPart);
    EXPECT_EQ(surface.At(100 - 1 - 8 + 2, 5), c.leadWord);
  }
}

TEST_F(PaintTest, NothingIsDrawnOutsideTheView) {
  // A letter of 8 in a view 4 wide at column 10, in either direction and
  // every alignment: only the view's columns get ink.
  for (const int style : {0x31, 0x51, 0x11, 0x21, 0x41, 0x01}) {
    SCOPED_TRACE(style);
    ASSERT_NE(MakeView(pf::Rect{10, 0, 14, 40}), nullptr);
    DocumentBuilder doc;
    doc.Add(static_cast<std::uint8_t>(style), 0, "b");
    ASSERT_EQ(Layout(doc), 0);
    surface.Fill(0xFFFFFF);
    ASSERT_EQ(PaintArticle(view, true), 0);
    EXPECT_EQ(InkColumns(5), Range(10, 13));
  }
}

// Glyphs of a real face: ink past the advance or below the cell is drawn, as
// far as the view reaches. DejaVu Sans comes with the build's packages; when
// the installed version draws these glyphs inside their cells the case is
// skipped.
class RealFacePaintTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    App.Font = FontBlock{};
    const std::u16string_view face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), App.Font.FontName);
    App.Font.FontAsciiBase = kBase1488;
  }
  // The ink of a code point in the font of StyleByte `style`.
  pf::GlyphInk InkOf(std::uint8_t style, char16_t codePoint) {
    SelectArticleFont(view, style);
    return pf::GetCharInk(dc, codePoint);
  }
  bool RealFace() {
    SelectArticleFont(view, 0x11);
    const pf::HFont font = pf::GetCurrentObject(dc, pf::ObjectKind::Font);
    return pf::GetFontFaceName(font) == u"DejaVu Sans";
  }
  // Columns of rows `top` to `bottom` - 1 that have ink.
  std::set<int> InkColumnsOfRows(int top, int bottom) const {
    std::set<int> columns;
    for (int y = top; y < bottom; ++y) columns.merge(InkColumns(y));
    return columns;
  }
};

TEST_F(RealFacePaintTest, PointWiderThanANarrowLetterKeepsAllItsDots) {
  App.Font.FontSize = 20;
  ASSERT_NE(MakeView(pf::Rect{0, 0, 240, 40}), nullptr);
  if (!RealFace()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const pf::GlyphInk point = InkOf(0x11, 0x05B1);  // hataf segol
  pf::TextMetrics metrics;
  pf::GetTextMetrics(dc, &metrics);
  const int yod = (*view->widths)['j' - 16];
  if (point.right - point.left <= yod) GTEST_SKIP() << "the point is not wider than yod here";
  DocumentBuilder doc;
  doc.Add(0x51, 0, Bytes{30, 'j'});  // centred: the point lies inside the view
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  // Rows below the letter, where the point lies.
  const std::set<int> ink = InkColumnsOfRows(metrics.ascent + 1, 40);
  ASSERT_FALSE(ink.empty());
  EXPECT_EQ(*ink.rbegin() - *ink.begin() + 1, point.right - point.left);
}

TEST_F(RealFacePaintTest, BoldFinalLettersKeepTheirDescenders) {
  App.Font.FontSize = 32;
  ASSERT_NE(MakeView(pf::Rect{0, 0, 240, 80}), nullptr);
  if (!RealFace()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const pf::GlyphInk nun = InkOf(0x19, 0x05DF);  // final nun, bold
  pf::TextMetrics metrics;
  pf::GetTextMetrics(dc, &metrics);
  if (nun.bottom <= metrics.descent) GTEST_SKIP() << "the descender stays inside the cell here";
  DocumentBuilder doc;
  doc.Add(0x19, 0, Bytes{'p', 'p'});
  doc.Add(0x19, 0, Bytes{'b'});  // the next row, drawn after
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  // The rows below the first line's cell down to the descender's end.
  EXPECT_FALSE(InkColumnsOfRows(metrics.height, metrics.ascent + nun.bottom).empty())
      << "cell " << metrics.height << " ascent " << metrics.ascent << " ink bottom " << nun.bottom;
}

TEST_F(RealFacePaintTest, RightAlignedLineKeepsTheInkOfItsLastGlyph) {
  App.Font.FontSize = 16;
  ASSERT_NE(MakeView(pf::Rect{0, 0, 100, 40}), nullptr);
  if (!RealFace()) GTEST_SKIP() << "DejaVu Sans is not installed";
  // A Hebrew letter whose ink passes its advance in the bold face.
  char16_t letter = 0;
  pf::GlyphInk ink;
  for (char16_t cp = 0x05D0; cp <= 0x05EA && letter == 0; ++cp) {
    ink = InkOf(0x19, cp);
    if (ink.any && ink.right > pf::GetCharAdvance(dc, cp)) letter = cp;
  }
  if (letter == 0) GTEST_SKIP() << "no letter passes its advance here";
  DocumentBuilder doc;
  doc.Add(0x39, 0, Bytes{static_cast<std::uint8_t>('a' + (letter - 0x05D0))});
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  const std::set<int> columns = InkColumnsOfRows(0, 40);
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(*columns.rbegin(), 99);  // the view's last column
  EXPECT_EQ(static_cast<int>(columns.size()), ink.right - ink.left);
}

TEST_F(PaintTest, RuleLiesInTheMiddleOfItsRow) {
  App.Font = TestFontBlock(17);
  ASSERT_NE(MakeView(pf::Rect{0, 10, 240, 100}), nullptr);
  DocumentBuilder doc;
  doc.Add(0x07, 20, "");
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(view->lines[0].height, 17);
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(InkColumns(10 + 8), Range(0, 19));
  EXPECT_TRUE(RowWhite(10 + 7));
  EXPECT_TRUE(RowWhite(10 + 9));
  EXPECT_EQ(surface.At(0, 18), 0x000000u);
}

TEST_F(PaintTest, OnlyRowsThatFitAreDrawnAndCounted) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 240, 100}), nullptr);
  DocumentBuilder doc;
  for (int i = 0; i < 10; ++i) doc.Add(0x01, 0, "b");
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(view->paintedCount, 6);
  EXPECT_EQ(InkColumns(5 * 16 + 5), Range(0, 6));
  for (int y = 96; y < 100; ++y) EXPECT_TRUE(RowWhite(y)) << y;

  // A blank row after the last line drawn counts even when it does not fit.
  ASSERT_NE(MakeView(pf::Rect{0, 0, 240, 40}), nullptr);
  DocumentBuilder blank;
  blank.Add(0x01, 0, "b");
  blank.Add(0x81, 0, "c");
  blank.Add(0x01, 0, "d");
  ASSERT_EQ(Layout(blank), 0);
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(view->paintedCount, 3);
}

TEST_F(PaintTest, TopLineOnABlankRowLeavesTheTopRowEmpty) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 240, 100}), nullptr);
  DocumentBuilder doc;
  doc.Add(0x81, 0, "b");
  doc.Add(0x01, 0, "c");
  doc.Add(0x01, 0, "d");
  ASSERT_EQ(Layout(doc), 0);
  view->topLine = 1;
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(view->paintedCount, 2);
  for (int y = 0; y < 16; ++y) EXPECT_TRUE(RowWhite(y)) << y;
  EXPECT_EQ(InkColumns(16 + 5), Range(0, 6));
  EXPECT_EQ(InkColumns(32 + 5), Range(0, 6));
  EXPECT_TRUE(RowWhite(48 + 5));
}

TEST_F(PaintTest, TopLineBeyondTheDocumentIsPulledBack) {
  ASSERT_NE(MakeView(pf::Rect{0, 0, 240, 64}), nullptr);
  DocumentBuilder doc;
  for (int i = 0; i < 10; ++i) doc.Add(0x01, 0, "b");
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(view->maxTopLine, 6);
  view->topLine = 11;
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(view->topLine, 6);
  EXPECT_EQ(view->paintedCount, 4);
  view->topLine = 10;  // not beyond rowCount: stays, showing nothing
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(view->topLine, 10);
  EXPECT_EQ(view->paintedCount, 0);
}

TEST_F(PaintTest, TextColoursFollowTheKeyAndTheContextIsRestored) {
  ASSERT_NE(MakeView(), nullptr);
  DocumentBuilder doc;
  doc.Add(0x01, 0, "b");
  doc.Add(0x02, 0, "b");
  doc.Add(0x0C, 0, "b");
  doc.Add(0x06, 0, "b");
  doc.Add(0x08, 0, "b");
  ASSERT_EQ(Layout(doc), 0);
  pf::HFont before = pf::GetCurrentObject(dc, pf::ObjectKind::Font);
  pf::SetTextColor(dc, pf::Rgb(1, 2, 3));
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(pf::GetCurrentObject(dc, pf::ObjectKind::Font), before);
  EXPECT_EQ(pf::GetTextColor(dc), pf::Rgb(1, 2, 3));
  int y = 0;
  const pf::Pixel expected[] = {0x000000, 0x000080, 0x0000FF, 0x000080, 0x000000};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(surface.At(1, y + 3), expected[i]) << i;
    y += view->lines[i].height;
  }
}

TEST_F(PaintTest, LeftToRightTextIsDrawnFromItsBytes) {
  ASSERT_NE(MakeView(), nullptr);
  DocumentBuilder doc;
  doc.Add(0x81, 0, "f");  // 'f' is 8 wide; as vav it would be 4
  doc.Add(0x11, 0, "f");
  ASSERT_EQ(Layout(doc), 0);
  EXPECT_EQ(view->lines[0].width, 8);
  EXPECT_EQ(view->lines[1].width, 4);
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(InkColumns(5), Range(0, 6));
  EXPECT_EQ(InkColumns(32 + 5), Range(0, 2));
}

TEST_F(PaintTest, HighlightEndingAtALinesStartDrawsNothingOfIt) {
  ASSERT_NE(MakeView(), nullptr);
  DocumentBuilder doc;
  const std::uint16_t first = doc.Add(0x01, 0, "bb");
  const std::uint16_t second = doc.Add(0x01, 0, "cc");
  ASSERT_EQ(Layout(doc), 0);
  view->highlightStart = first;
  view->highlightEnd = second;
  ASSERT_EQ(PaintArticle(view, true), 0);
  EXPECT_EQ(surface.At(0, 0), 0xFFFF00u);  // the box of "bb", rows -1 to 16
  EXPECT_EQ(surface.At(3, 5), 0x0000FFu);
  EXPECT_EQ(surface.At(15, 16), 0xFFFF00u);
  EXPECT_EQ(surface.At(16, 5), 0xFFFFFFu);
  EXPECT_EQ(surface.At(0, 17), 0x000000u);  // "cc" as painted
  EXPECT_EQ(surface.At(9, 21), 0x000000u);
  EXPECT_EQ(surface.At(7, 21), 0xFFFFFFu);
}

TEST_F(PaintTest, NothingToPaintWithoutDocument) {
  ASSERT_NE(MakeView(), nullptr);
  EXPECT_EQ(PaintArticle(view, true), kViewMissing);
  EXPECT_EQ(PaintHighlight(view), kViewMissing);
  EXPECT_EQ(PaintArticle(nullptr, true), kViewMissing);
  EXPECT_EQ(PaintHighlight(nullptr), kViewMissing);
}

TEST_F(PaintTest, FillAreaUsesTheStockBrush) {
  FillArea(dc, 2, 3, 4, 5, pf::StockObject::BlackBrush);
  EXPECT_EQ(surface.At(2, 3), 0x000000u);
  EXPECT_EQ(surface.At(5, 7), 0x000000u);
  EXPECT_EQ(surface.At(6, 7), 0xFFFFFFu);
  EXPECT_EQ(surface.At(5, 8), 0xFFFFFFu);
}

}  // namespace
}  // namespace view_test
