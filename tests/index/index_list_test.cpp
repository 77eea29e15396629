// The index list: layout geometry, wrapping, progress, damaged documents,
// growth, the highest top line and the font cache.
#include <gtest/gtest.h>

#include "tests/index/index_test_support.h"

namespace index_test {
namespace {

using IndexListTest = IndexTest;

TEST_F(IndexListTest, OneLineEntriesEndTheirIndentLeftOfTheRightEdge) {
  struct Case {
    const char* what;
    pf::Rect rect;
    std::uint8_t style;
    std::uint8_t level;
    const char* text;
    int x, width, height;
  };
  const Case cases[] = {
      {"plain, level 2", {0, 0, 240, 320}, 0x81, 2, "one", 240 - 26 - 24, 24, 16},
      {"large bold heading, level 1", {0, 0, 240, 320}, 0x8C, 1, "Tishri", 240 - 13 - 50, 50, 20},
      {"small font", {0, 0, 240, 320}, 0x82, 0, "one", 240 - 18, 18, 12},
      {"indent not smaller than the width: none", {0, 0, 240, 320}, 0x81, 30, "one", 240 - 24, 24, 16},
      {"list not at the left edge", {10, 5, 110, 300}, 0x81, 1, "one", 10 + 100 - 13 - 24, 24, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeList(c.rect);
    IndexBuilder doc;
    doc.Add(0x4001, c.style, c.level, c.text);
    ASSERT_EQ(Layout(doc), 0);
    ASSERT_EQ(list->lineCount, 1);
    const IndexLine line = list->lines[0];
    EXPECT_EQ(line.x, c.x);
    EXPECT_EQ(line.width, c.width);
    EXPECT_EQ(line.height, c.height);
    EXPECT_EQ(line.textOffset, 4);
    EXPECT_EQ(line.textLength, std::strlen(c.text));
    EXPECT_EQ(line.id, 0x4001);
    EXPECT_EQ(line.flags, c.style);
    EXPECT_EQ(list->lines[1].flags, 0) << "terminator line";
    EXPECT_EQ(list->visibleCount, 1);
  }
}

TEST_F(IndexListTest, WideEntriesBreakAtSpacesFromTheEndOfTheirText) {
  struct Case {
    int width;
    const char* text;
    std::vector<std::string> lines;  // in table order
  };
  const Case cases[] = {
      // 108 pixels in 100: the first line shows the last words.
      {100, "aaa bbb ccc ddd", {"bbb ccc ddd", "aaa"}},
      // No space to break at: the word is cut.
      {20, "abcdef", {"ef", "cd", "ab"}},
      // A line ends before the last space that lets it fit; the spaces
      // before that one stay on it, those after it are skipped.
      {40, "ab   cd", {"  cd", "ab"}},
      // Not one byte fits: a byte a line all the same.
      {5, "abc", {"c", "b", "a"}},
      {0, "ab", {"b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MakeList(pf::Rect{0, 0, c.width, 320});
    IndexBuilder doc;
    doc.Add(0x4007, 0x81, 0, c.text);
    ASSERT_EQ(Layout(doc), 0);
    std::vector<std::string> texts;
    for (const IndexLine& line : Lines()) {
      texts.push_back(Text(line));
      EXPECT_EQ(line.id, 0x4007);
      EXPECT_EQ(line.x, std::max(0, c.width - line.width)) << "ends at the right edge";
    }
    EXPECT_EQ(texts, c.lines);
    EXPECT_EQ(list->visibleCount, c.lines.size());
  }
}

TEST_F(IndexListTest, EntriesWithoutTextMakeNoLines) {
  IndexBuilder doc;
  doc.Lesson(1, "one", 0x81).Lesson(2, "   ", 0x81).Lesson(3, "", 0x81).Lesson(4, "four", 0x81);
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(list->lineCount, 2);
  EXPECT_EQ(list->lines[0].id, 0x4001);
  EXPECT_EQ(list->lines[1].id, 0x4004);
  EXPECT_EQ(Text(list->lines[1]), "four");
}

TEST_F(IndexListTest, AnEntryWithoutAFontKeyGetsNoLine) {
  // Hidden or closed, its line would have flags 0 and end the table there.
  IndexBuilder doc;
  doc.Lesson(1, "one", 0x81);
  doc.Add(0x8005, 0xC0, 1, "bare");
  doc.Lesson(2, "two", 0x80).Lesson(3, "three", 0x81);
  ASSERT_EQ(Layout(doc), 0);
  ASSERT_EQ(list->lineCount, 2);
  EXPECT_EQ(list->lines[0].id, 0x4001);
  EXPECT_EQ(list->lines[1].id, 0x4003);
  EXPECT_EQ(list->visibleCount, 2);
}

TEST_F(IndexListTest, ADocumentWithoutAFirstEntryIsRefusedAndTheListKeepsItsOwn) {
  ASSERT_EQ(Layout(SmallIndex()), 0);
  const std::uint8_t* kept = list->document;
  const std::uint16_t lines = list->lineCount;
  const Bytes refused[] = {
      {0, 0, 0, 0, 0},                   // the terminator first
      {1, 0x40, 0x81, 2, 0, 0, 0, 0, 0, 0},  // an empty first text
      {1, 0x40, 0x81, 2, 'a', 'b'},      // a first record without its end
      {1, 0x40},                         // not even a record head
  };
  for (const Bytes& bytes : refused) {
    auto* block = static_cast<std::uint8_t*>(CheckedAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    EXPECT_EQ(LayoutIndexList(list, block, bytes.size(), true), kIndexRefused);
    ReleaseBlock(block);
    EXPECT_EQ(list->document, kept);
    EXPECT_EQ(list->lineCount, lines);
  }
  EXPECT_EQ(LayoutIndexList(nullptr, nullptr, 0, true), kIndexNoList);
  EXPECT_EQ(LayoutIndexList(list, nullptr, 0, false), kIndexNoDocument);
  EXPECT_EQ(list->document, kept);
  EXPECT_EQ(LayoutIndexList(list, nullptr, 0, true), kIndexNoDocument);
  EXPECT_EQ(list->document, nullptr);
  EXPECT_EQ(list->lineCount, 0);
  EXPECT_EQ(list->visibleCount, 0);
}

TEST_F(IndexListTest, ADamagedDocumentIsLaidOutAsFarAsItIsSound) {
  // The third record's text runs to the end of the block without its 0: the
  // block is exactly that long, so a read past it is caught by the sanitizer.
  IndexBuilder doc;
  doc.Lesson(1, "one", 0x81).Lesson(2, "two", 0x81);
  Bytes bytes = doc.bytes();
  bytes.insert(bytes.end(), {3, 0x40, 0x81, 2, 'x', 'y', 'z'});
  MakeList();
  auto* block = static_cast<std::uint8_t*>(CheckedAlloc(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_EQ(LayoutIndexList(list, block, bytes.size(), true), 0);
  ASSERT_EQ(list->lineCount, 2);
  EXPECT_EQ(list->documentSize, bytes.size());
  // Laid out again at another width, from the same bounded document.
  EXPECT_EQ(SetIndexListSize(list, 30, 320), 0);
  for (const IndexLine& line : Lines()) EXPECT_LE(line.textOffset + line.textLength, bytes.size());
}

TEST_F(IndexListTest, TheTableGrowsBy128Lines) {
  IndexBuilder doc;
  for (int i = 1; i <= 300; ++i) doc.Lesson(static_cast<std::uint16_t>(i), "ab", 0x81);
  MakeList(pf::Rect{0, 0, 240, 320}, 100);
  ASSERT_EQ(Layout(doc), 0);
  EXPECT_EQ(list->capacity, 100 + 128 + 128);
  EXPECT_EQ(list->lineCount, 300);
  EXPECT_EQ(list->visibleCount, 300);
  EXPECT_EQ(list->lines[299].id, 0x4000 + 300);
  EXPECT_EQ(list->lines[300].flags, 0);
  // A list made without a table gets 128 lines at its first layout.
  MakeList(pf::Rect{0, 0, 240, 320}, 0);
  IndexBuilder small;
  small.Lesson(1, "a", 0x81);
  ASSERT_EQ(Layout(small), 0);
  EXPECT_EQ(list->capacity, 128);
}

TEST_F(IndexListTest, HighestTopLineCountsOnlyVisibleLines) {
  struct Case {
    const char* what;
    int height;
    IndexBuilder doc;
    int maxTopLine;
  };
  IndexBuilder ten;
  for (int i = 1; i <= 10; ++i) ten.Lesson(static_cast<std::uint16_t>(i), "ab", 0x81);
  IndexBuilder mixed;  // ten visible lines with hidden ones between them
  for (int i = 1; i <= 10; ++i) {
    mixed.Lesson(static_cast<std::uint16_t>(i), "ab", 0x81);
    mixed.Lesson(static_cast<std::uint16_t>(100 + i), "hidden", 0x01);
  }
  IndexBuilder tallHidden;  // a short visible line over a taller hidden one
  tallHidden.Lesson(1, "ab", 0x81).Heading(0x3FFE, "Tall", 0x0C);
  const Case cases[] = {
      {"six of ten fit", 100, ten, 4},
      {"all fit", 160, ten, 0},
      {"hidden lines take no room", 100, mixed, 4},
      {"a taller hidden line stops nothing", 18, tallHidden, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeList(pf::Rect{0, 0, 240, c.height});
    ASSERT_EQ(Layout(c.doc), 0);
    EXPECT_EQ(list->maxTopLine, c.maxTopLine);
  }
  // Nothing visible: -1, the value stays.
  IndexBuilder hidden;
  hidden.Lesson(1, "ab", 0x01);
  ASSERT_EQ(Layout(hidden), 0);
  EXPECT_EQ(ComputeMaxTopLine(list), -1);
  EXPECT_EQ(list->maxTopLine, 0);
}

TEST_F(IndexListTest, OneFontPerKeyAndBlueOnlyForLargeBold) {
  IndexBuilder doc;
  doc.Heading(0x3FFE, "a").Lesson(1, "b", 0x81).Heading(0x3FFD, "c").Lesson(2, "d", 0x81).Lesson(3, "e", 0x90);
  ASSERT_EQ(Layout(doc), 0);
  int records = 0;
  for (FontVariant* r = list->fonts; r != nullptr; r = r->next) ++records;
  EXPECT_EQ(records, 3) << "keys 0x01, 0x0C and 0x10";
  struct Case {
    std::uint8_t style;
    pf::ColorRef colour;
  };
  for (const Case& c : {Case{0x8C, kIndexBlue}, Case{0x88, kIndexBlack}, Case{0x84, kIndexBlack},
                        Case{0x0E, kIndexBlue}, Case{0x81, kIndexBlack}}) {
    pf::SetTextColor(dc, pf::Rgb(1, 2, 3));
    const pf::HFont before = SelectIndexFont(list, c.style, true);
    EXPECT_EQ(pf::GetTextColor(dc), c.colour) << int{c.style};
    pf::SelectObject(dc, before);
    SelectIndexFont(list, c.style, false);
    EXPECT_EQ(pf::GetTextColor(dc), c.colour) << "without the flag the colour stays";
  }
  records = 0;
  for (FontVariant* r = list->fonts; r != nullptr; r = r->next) ++records;
  EXPECT_EQ(records, 6) << "and 0x08, 0x04, 0x0E";
  ReleaseIndexFonts(list);
  for (FontVariant* r = list->fonts; r != nullptr; r = r->next) EXPECT_EQ(r->font, nullptr);
  // A record without its font gets a new one.
  pf::SelectObject(dc, SelectIndexFont(list, 0x81, false));
  records = 0;
  for (FontVariant* r = list->fonts; r != nullptr; r = r->next) ++records;
  EXPECT_EQ(records, 7);
}

TEST_F(IndexListTest, OutOfMemoryAtAnyAllocationLeavesASoundList) {
  IndexBuilder doc;
  for (int i = 1; i <= 150; ++i) doc.Lesson(static_cast<std::uint16_t>(i), "aaa bbb ccc", i % 3 == 0 ? 0x81 : 0x01);
  std::size_t size = 0;
  const Bytes bytes = doc.Terminated();
  bool succeeded = false;
  for (unsigned long n = 1; n < 400 && !succeeded; ++n) {
    SCOPED_TRACE(n);
    SetAllocFailureAt(0);
    std::uint8_t* block = doc.Block(&size);
    SetAllocFailureAt(n);
    IndexList* l = CreateIndexList(dc, nullptr, &App.Font, 100);
    if (l == nullptr) {
      ReleaseBlock(block);
      continue;
    }
    l->width = 60;
    l->height = 200;
    const int result = LayoutIndexList(l, block, size, true);
    if (result == kIndexRefused) ReleaseBlock(block);
    if (result == 0) succeeded = true;
    // Whatever happened, the table ends, and visibleCount says what it holds.
    int visible = 0;
    std::size_t i = 0;
    for (; i < l->lineCount; ++i) {
      ASSERT_NE(l->lines, nullptr);
      visible += (l->lines[i].flags & kIndexVisible) != 0 ? 1 : 0;
      ASSERT_LE(l->lines[i].textOffset + l->lines[i].textLength, size);
    }
    if (l->lines != nullptr) {
      EXPECT_EQ(l->lines[i].flags, 0);
    }
    EXPECT_EQ(visible, l->visibleCount);
    if (result == 0) {
      EXPECT_EQ(l->lineCount, 450) << "three lines an entry in 60 - 26 pixels";
    } else {
      EXPECT_EQ(result, kIndexOutOfMemory);
      EXPECT_FALSE(boxes.empty()) << "the user was told";
    }
    DestroyIndexList(l, true);
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace index_test
