// The title box: which paragraphs it names, its geometry and colours, and its
// pictures with the test font (golden pictures in tests/search/golden/, one
// character per pixel: '.' white, 'R' red, 'B' blue, 'Y' yellow, '#' black,
// 'N' navy, '?' anything else). To write them again after a deliberate
// change, run with CORVELLA_UPDATE_GOLDEN=1 and review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/view/view_test_support.h"
#include "view/title_box.h"

#ifndef CORVELLA_SEARCH_GOLDEN_DIR
#error "CORVELLA_SEARCH_GOLDEN_DIR must name tests/search/golden"
#endif

namespace view_test {
namespace {

// Each row is followed by a newline, the last one too, so a golden file ends with a newline and an
// empty picture joins to an empty string.
std::string Join(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

// With CORVELLA_UPDATE_GOLDEN exactly "1" the drawn picture overwrites the golden file and nothing
// is checked; unset or any other value compares the whole text, read in binary mode so line
// endings count, against the file. A missing file fails through ASSERT, which ends only this
// helper, not the calling test.
void ExpectGolden(const std::string& name, const std::vector<std::string>& picture) {
  const std::string path = std::string(CORVELLA_SEARCH_GOLDEN_DIR) + "/" + name + ".txt";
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

constexpr std::uint8_t kHeading = 204;
constexpr std::uint8_t kSubheading = 193;
constexpr std::uint8_t kSubheadingRtl = 209;
constexpr std::uint8_t kBody = 177;

class TitleBoxTest : public ViewTest {
 protected:
  // With 100 rows the box in GeometryOfOneRow ends at row 98, and Bottom() covers rows 60 to 99.
  static constexpr int kViewHeight = 100;

  // The view spans the full surface width and kViewHeight rows; Layout must return 0, or the test
  // stops here.
  void LayOut(const DocumentBuilder& doc) {
    MakeView(pf::Rect{0, 0, kWidth, kViewHeight});
    ASSERT_EQ(Layout(doc), 0);
  }

  // Pixels are matched exactly against the legend, so any shade not listed (for example
  // anti-aliased edges) shows as '?'. Rows run top to bottom, and the right and bottom edges of
  // the area are excluded.
  std::vector<std::string> Colours(pf::Rect area) const {
    static const std::map<pf::Pixel, char> legend = {{0xFFFFFF, '.'}, {0xFF0000, 'R'}, {0x0000FF, 'B'},
                                                     {0xFFFF00, 'Y'}, {0x000000, '#'}, {0x000080, 'N'}};
    std::vector<std::string> rows;
    for (int y = area.top; y < area.bottom; ++y) {
      std::string row;
      for (int x = area.left; x < area.right; ++x) {
        const auto it = legend.find(surface.At(x, y));
        row += it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The bottom of the view, where the box goes.
  std::vector<std::string> Bottom() const { return Colours(pf::Rect{0, kViewHeight - 40, kWidth, kViewHeight}); }

  // Checks the whole surface, not only the view, so a stray draw anywhere counts as not blank.
  bool Blank() const {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (surface.At(x, y) != 0xFFFFFF) return false;
      }
    }
    return true;
  }
};

// Style 0 with empty text stands for "not found" in the expected values.
struct TitlesCase {
  const char* what;
  std::vector<std::pair<std::uint8_t, std::string>> records;
  std::uint8_t headingStyle;  // 0: none
  std::string heading;
  std::uint8_t subheadingStyle;
  std::string subheading;
};

// As the rows show, a heading is named only when it is the first record (204, or 220 right to
// left). The subheading is the record just after that heading, or the first record when that one
// is a subheading. A body first names nothing.
const TitlesCase kTitlesCases[] = {
    {"a shipped lesson: the subheading alone", {{209, "abc"}, {177, "x"}}, 0, "", 209, "abc"},
    {"heading and subheading", {{204, "head"}, {193, "sub"}}, 204, "head", 193, "sub"},
    {"right-to-left heading and subheading", {{220, "head"}, {209, "sub"}}, 220, "head", 209, "sub"},
    {"heading followed by body", {{204, "head"}, {177, "body"}}, 204, "head", 0, "", },
    {"subheading first: the next is not looked at", {{193, "one"}, {209, "two"}}, 0, "", 193, "one"},
    {"body first: nothing", {{177, "body"}, {209, "sub"}}, 0, "", 0, ""},
    {"heading alone", {{204, "head"}}, 204, "head", 0, ""},
};

class FindTitlesTest : public testing::TestWithParam<TitlesCase> {};

TEST_P(FindTitlesTest, Names) {
  const TitlesCase& c = GetParam();
  DocumentBuilder doc;
  for (const auto& [style, text] : c.records) doc.Add(style, 0, text);
  Bytes bytes = doc.bytes();
  bytes.insert(bytes.end(), {0, 0, 0});
  // Every field starts at a nonzero value or 1 so the checks prove FindTitles overwrites each one,
  // width included, which it sets to 0.
  TitleText heading{1, 1, 1, nullptr};
  TitleText subheading{1, 1, 1, nullptr};
  FindTitles(bytes.data(), bytes.size(), &heading, &subheading);
  EXPECT_EQ(heading.style, c.headingStyle) << c.what;
  EXPECT_EQ(heading.length, static_cast<int>(c.heading.size())) << c.what;
  EXPECT_EQ(heading.width, 0) << c.what;
  // An absent heading leaves a null text pointer; a found one points into `bytes` and is compared
  // over the expected length only, since the text is not read up to a terminator here.
  if (c.heading.empty()) {
    EXPECT_EQ(heading.text, nullptr) << c.what;
  } else {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(heading.text), c.heading.size()), c.heading) << c.what;
  }
  EXPECT_EQ(subheading.style, c.subheadingStyle) << c.what;
  EXPECT_EQ(subheading.length, static_cast<int>(c.subheading.size())) << c.what;
  if (!c.subheading.empty()) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(subheading.text), c.subheading.size()), c.subheading)
        << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FindTitlesTest, testing::ValuesIn(kTitlesCases));

TEST(FindTitlesEdges, DamagedDocumentsAndNullPlaces) {
  // A heading whose text has no 0 byte inside the bytes given: nothing.
  const Bytes cut = {kHeading, 0, 'a', 'b'};
  TitleText heading{};
  TitleText subheading{};
  FindTitles(cut.data(), cut.size(), &heading, &subheading);
  EXPECT_EQ(heading.length, 0);
  EXPECT_EQ(subheading.length, 0);
  // A null heading place is accepted and the subheading is still found: "b" gives length 1.
  const Bytes whole = {kHeading, 0, 'a', 0, kSubheading, 0, 'b', 0, 0};
  FindTitles(whole.data(), whole.size(), nullptr, &subheading);
  EXPECT_EQ(subheading.length, 1);
  // A null document of size 0 resets the found lengths, so the 1 from the previous call becomes 0.
  FindTitles(nullptr, 0, &heading, &subheading);
  EXPECT_EQ(subheading.length, 0);
}

TEST_F(TitleBoxTest, GeometryOfOneRow) {
  // A view 240 pixels wide, th 14 (size 19: 19 * 6 / 8), one text 100 pixels
  // wide (13 bets of 7 and 3 yods of 3): the box is 136 wide, from 52 to 188,
  // 24 high, ending 2 pixels above the view's bottom.
  App.Font = TestFontBlock(19);
  DocumentBuilder doc;
  doc.Add(kSubheadingRtl, 0, std::string(13, 'b') + "jjj");
  doc.Add(kBody, 0, "abc");
  LayOut(doc);
  DrawTitleBox(view);
  // The frame layers are checked below at column 60 and at row top + 12, mid-height of the 24 rows
  // from 74 to 97. On the right, 187 is the last pixel of the box, since 188 must stay white.
  const int bottom = kViewHeight - 2;
  const int top = bottom - 24;
  auto at = [this](int x, int y) { return surface.At(x, y); };
  // Outside the box: untouched.
  EXPECT_EQ(at(51, top), 0xFFFFFFu);
  EXPECT_EQ(at(188, top), 0xFFFFFFu);
  EXPECT_EQ(at(52, top - 1), 0xFFFFFFu);
  EXPECT_EQ(at(52, bottom), 0xFFFFFFu);
  // From the outside in: red 2, white 1, blue 2, then yellow.
  const std::pair<int, pf::Pixel> layers[] = {{0, 0xFF0000}, {1, 0xFF0000}, {2, 0xFFFFFF},
                                              {3, 0x0000FF}, {4, 0x0000FF}, {5, 0xFFFF00}};
  for (const auto& [depth, colour] : layers) {
    EXPECT_EQ(at(52 + depth, top + 12), colour) << "left, depth " << depth;
    EXPECT_EQ(at(187 - depth, top + 12), colour) << "right, depth " << depth;
    EXPECT_EQ(at(60, top + depth), colour) << "top, depth " << depth;
    EXPECT_EQ(at(60, bottom - 1 - depth), colour) << "bottom, depth " << depth;
  }
  // The text, red, centred on the 126 pixels inside: it starts at 57 + 13.
  EXPECT_EQ(at(70, top + 5 + 2), 0xFF0000u);
  // The pixel just left of column 70 is still yellow fill, which pins the text's first column at
  // exactly 57 + (126 - 100) / 2.
  EXPECT_EQ(at(69, top + 5 + 2), 0xFFFF00u);
}

// DrawTitleBox must give back the font and pen it found selected and the text colour it found;
// 0x123456 is a colour the box never uses, so any reset would show.
TEST_F(TitleBoxTest, LeavesTheContextAsItFoundIt) {
  DocumentBuilder doc;
  doc.Add(kSubheadingRtl, 0, "abc");
  LayOut(doc);
  const pf::HObj font = pf::GetCurrentObject(dc, pf::ObjectKind::Font);
  const pf::HObj pen = pf::GetCurrentObject(dc, pf::ObjectKind::Pen);
  pf::SetTextColor(dc, 0x123456);
  DrawTitleBox(view);
  EXPECT_EQ(pf::GetCurrentObject(dc, pf::ObjectKind::Font), font);
  EXPECT_EQ(pf::GetCurrentObject(dc, pf::ObjectKind::Pen), pen);
  EXPECT_EQ(pf::GetTextColor(dc), 0x123456u);
}

// A body record first means no titles, even with a subheading after it. The null view and a view
// without a document must both leave the whole surface white.
TEST_F(TitleBoxTest, NothingWithoutTitles) {
  DocumentBuilder doc;
  doc.Add(kBody, 0, "abc");
  doc.Add(kSubheadingRtl, 0, "def");
  LayOut(doc);
  DrawTitleBox(view);
  EXPECT_TRUE(Blank());
  DrawTitleBox(nullptr);
  DestroyArticleView(view);
  view = nullptr;
  MakeView();
  DrawTitleBox(view);  // a view without a document
  EXPECT_TRUE(Blank());
}

// `name` is both the test's name suffix and the golden file's base name.
struct GoldenCase {
  const char* name;
  std::vector<std::pair<std::uint8_t, std::string>> records;
};

// The cases cover one subheading row, two rows, a heading alone, a second subheading ignored, and
// a text of 50 letters wider than the view.
const GoldenCase kGoldenCases[] = {
    {"title_subheading", {{kSubheadingRtl, "abcdef"}, {kBody, "xyz"}}},
    {"title_two_rows", {{kHeading, "Heading"}, {kSubheading, "sub"}}},
    {"title_heading_only", {{kHeading, "Heading"}, {kBody, "abc"}}},
    {"title_first_only", {{kSubheading, "First"}, {kSubheadingRtl, "second"}}},
    {"title_wider_than_view", {{kSubheadingRtl, std::string(50, 'b')}}},
};

class TitleBoxGoldenTest : public TitleBoxTest, public testing::WithParamInterface<GoldenCase> {};

TEST_P(TitleBoxGoldenTest, Picture) {
  const GoldenCase& c = GetParam();
  DocumentBuilder doc;
  for (const auto& [style, text] : c.records) doc.Add(style, 0, text);
  LayOut(doc);
  DrawTitleBox(view);
  // Only the bottom 40 rows are compared, so changes to the laid-out text above the box do not
  // touch the golden pictures.
  ExpectGolden(c.name, Bottom());
}

// Test names come from the case names, so a failing test names the golden file to inspect.
INSTANTIATE_TEST_SUITE_P(Cases, TitleBoxGoldenTest, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace view_test
