// The bookmarks section put in front of the index: its records, lessons the
// index does not link, damaged and missing documents, and sizes that would
// not stay below 64 KB.
#include <gtest/gtest.h>

#include <vector>

#include "tests/index/index_test_support.h"

namespace index_test {
namespace {

class BookmarksSectionTest : public IndexTest {
 protected:
  void SetBookmarks(const std::vector<std::uint16_t>& lessons) {
    FreeBookmarks();
    App.Bookmarks = static_cast<std::uint16_t*>(CheckedAlloc((lessons.size() + 1) * sizeof(std::uint16_t)));
    std::copy(lessons.begin(), lessons.end(), App.Bookmarks);
    App.Bookmarks[lessons.size()] = 0;
    App.BookmarkCount = static_cast<std::uint16_t>(lessons.size());
  }

  static Bytes Copy(const std::uint8_t* document, std::size_t size) { return Bytes(document, document + size); }

  static Bytes Heading() { return {0x77, 0x88, 0xC1, 1, 112, 111, 106, 114, 0}; }
  static Bytes Entry(std::uint16_t lesson, std::string_view text) {
    Bytes b = {static_cast<std::uint8_t>(lesson & 0xFF), static_cast<std::uint8_t>(0x40 | (lesson >> 8)), 0x81, 2};
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
  }
  static Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

TEST_F(BookmarksSectionTest, TheSectionHoldsTheBookmarksInTheOrderAddedWithTheirIndexTexts) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> bookmarks;
    Bytes section;  // without the index after it
  };
  const Bytes terminator(5, 0);
  const Case cases[] = {
      {"in the order added", {6, 2}, Concat({Heading(), Entry(6, "six"), Entry(2, "two")})},
      {"a lesson the index does not link gets no line", {9, 3}, Concat({Heading(), Entry(3, "three")})},
      {"no line at all: the heading alone", {200}, Heading()},
      {"a repeated lesson: a line each time", {5, 5}, Concat({Heading(), Entry(5, "five"), Entry(5, "five")})},
      {"numbers beyond 14 bits name no link", {0xFFFF, 0xC001, 0x4001}, Heading()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetBookmarks(c.bookmarks);
    std::size_t size = 0;
    std::uint8_t* document = PrependBookmarks(SmallIndex().Block(&size), &size);
    const Bytes want = Concat({c.section, SmallIndex().Terminated()});
    EXPECT_EQ(Copy(document, size), want);
    // And it lays out: the section open on top.
    MakeList();
    ASSERT_EQ(LayoutIndexList(list, document, size, false), 0);
    EXPECT_EQ(list->lines[0].id, 0x8877);
    EXPECT_EQ(list->lines[0].flags & (kIndexVisible | kIndexOpen), kIndexVisible | kIndexOpen);
  }
}

TEST_F(BookmarksSectionTest, NoBookmarksNoIndexOrADamagedIndex) {
  // No bookmarks: the very same document.
  SetBookmarks({});
  std::size_t size = 0;
  std::uint8_t* index = SmallIndex().Block(&size);
  const std::size_t indexSize = size;
  EXPECT_EQ(PrependBookmarks(index, &size), index);
  EXPECT_EQ(size, indexSize);
  ReleaseBlock(index);
  // No index: the heading alone.
  SetBookmarks({3});
  size = 0;
  std::uint8_t* alone = PrependBookmarks(nullptr, &size);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(Copy(alone, size), Concat({Heading(), Bytes(5, 0)}));
  ReleaseBlock(alone);
  // A damaged index (its last record runs off the end): searched and copied
  // only as far as it is sound.
  IndexBuilder doc;
  doc.Lesson(1, "one").Lesson(3, "three");
  Bytes bytes = doc.bytes();
  bytes.insert(bytes.end(), {4, 0x40, 0x01, 2, 'x'});
  auto* damaged = static_cast<std::uint8_t*>(CheckedAlloc(bytes.size()));
  std::memcpy(damaged, bytes.data(), bytes.size());
  SetBookmarks({4, 3});
  size = bytes.size();
  std::uint8_t* joined = PrependBookmarks(damaged, &size);
  EXPECT_EQ(Copy(joined, size), Concat({Heading(), Entry(3, "three"), doc.bytes(), Bytes(5, 0)}));
  ReleaseBlock(joined);
}

TEST_F(BookmarksSectionTest, SizesThatWouldReach64KBAreRefused) {
  // A section of 4000 lines of 20 bytes would wrap a 16-bit size: none is
  // made and the index goes on alone.
  IndexBuilder doc;
  doc.Lesson(1, "fifteen letters");
  SetBookmarks(std::vector<std::uint16_t>(4000, 1));
  std::size_t size = 0;
  std::uint8_t* index = doc.Block(&size);
  std::size_t sectionSize = 1;
  EXPECT_EQ(BuildBookmarksSection(index, size, &sectionSize), nullptr);
  EXPECT_EQ(sectionSize, 0u);
  const std::size_t indexSize = size;
  EXPECT_EQ(PrependBookmarks(index, &size), index);
  EXPECT_EQ(size, indexSize);
  ReleaseBlock(index);
  // Two documents that together would pass 65535 bytes: the first is released
  // (the leak check sees it) and the second comes back as it was.
  struct Case {
    std::size_t first, second;
    bool joined;
  };
  // In records of 10 bytes: 4000 + 2553 records and the terminator are
  // exactly 65535 bytes.
  for (const Case& c : {Case{4000, 2500, true}, Case{4000, 2553, true}, Case{4000, 2554, false},
                        Case{6553, 6553, false}}) {
    SCOPED_TRACE(c.second);
    auto make = [](std::size_t records) {  // records of 10 bytes each ("abcde")
      IndexBuilder b;
      for (std::size_t i = 0; i < records; ++i) b.Lesson(1, "abcde");
      return b;
    };
    const IndexBuilder a = make(c.first), b = make(c.second);
    std::size_t aSize = 0, bSize = 0, joinedSize = 0;
    std::uint8_t* first = a.Block(&aSize);
    std::uint8_t* second = b.Block(&bSize);
    std::uint8_t* joined = JoinIndexDocuments(first, aSize, second, bSize, &joinedSize);
    if (c.joined) {
      EXPECT_EQ(joinedSize, a.bytes().size() + b.bytes().size() + 5);
      EXPECT_LE(joinedSize, 0xFFFFu);
    } else {
      EXPECT_EQ(joined, second);
      EXPECT_EQ(joinedSize, bSize);
    }
    ReleaseBlock(joined);
  }
  // One of the two missing: the other as it is.
  std::size_t s = 0, out = 0;
  std::uint8_t* only = SmallIndex().Block(&s);
  EXPECT_EQ(JoinIndexDocuments(nullptr, 0, only, s, &out), only);
  EXPECT_EQ(out, s);
  EXPECT_EQ(JoinIndexDocuments(only, s, nullptr, 0, &out), only);
  EXPECT_EQ(out, s);
  ReleaseBlock(only);
}

}  // namespace
}  // namespace index_test
