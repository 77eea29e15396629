#include "index/bookmarks.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "content/article_document.h"
#include "platform/constants.h"
#include "platform/msgbox.h"

namespace {

constexpr char16_t kBookmarksValue[] = u"Bookmarks";
constexpr std::uint16_t kPromptOff = 0x0001;

std::uint16_t ReadLittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Index documents keep 16-bit offsets: a document, its terminator included,
// has at most 65535 bytes, and no walk reads beyond 65536.
constexpr std::size_t kMaxIndexDocument = 0xFFFF;
constexpr std::size_t kTerminatorSize = 5;
constexpr std::uint16_t kBookmarksHeadingId = 0x8877;
constexpr std::uint8_t kBookmarksHeadingStyle = 0xC1;  // visible, open, plain
constexpr std::uint8_t kBookmarkStyle = 0x81;          // visible, plain
constexpr std::uint8_t kBookmarksHeadingLevel = 1;
constexpr std::uint8_t kBookmarkLevel = 2;

std::span<const std::uint8_t> IndexSpan(const std::uint8_t* document, std::size_t size) {
  if (document == nullptr) return {};
  return {document, std::min<std::size_t>(size, kMaxIndexDocument + 1)};
}

// The link id of a bookmark: 0x4000 + lesson exactly; a number that does not
// fit 16 bits then names no record (kNoLink).
constexpr std::uint32_t kNoLink = 0x10000;
std::uint32_t LinkId(std::uint16_t lesson) {
  const std::uint32_t id = std::uint32_t{kIndexIdLink} + lesson;
  return id > 0xFFFF ? kNoLink : id;
}

// Bytes of the records before the terminator (or before the first record
// that does not fit).
std::size_t RecordsSize(std::span<const std::uint8_t> document) { return ForEachIndexRecord(document, [](const IndexRecord&) { return true; }); }

std::uint8_t* PutRecord(std::uint8_t* out, std::uint16_t id, std::uint8_t style, std::uint8_t level,
                        const std::uint8_t* text, std::size_t length) {
  *out++ = static_cast<std::uint8_t>(id & 0xFF);
  *out++ = static_cast<std::uint8_t>(id >> 8);
  *out++ = style;
  *out++ = level;
  if (length != 0) std::memcpy(out, text, length);
  out += length;
  *out++ = 0;
  return out;
}

}  // namespace

void LoadBookmarks() {
  std::uint32_t size = 0;
  auto* stored = static_cast<std::uint8_t*>(ReadSettingBlob(kBookmarksValue, nullptr, &size));
  if (stored == nullptr) return;
  // Entries up to the first 0 entry or the end of the value, whichever comes
  // first; a trailing odd byte is no entry.
  std::size_t count = 0;
  while (count < size / 2 && count < 0xFFFE && ReadLittleEndian16(stored + 2 * count) != 0) ++count;
  auto* list = static_cast<std::uint16_t*>(CheckedAlloc((count + 1) * sizeof(std::uint16_t)));
  if (list == nullptr) {
    ReleaseBlock(stored);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) list[i] = ReadLittleEndian16(stored + 2 * i);
  list[count] = 0;
  ReleaseBlock(stored);
  FreeBookmarks();
  App.Bookmarks = list;
  App.BookmarkCount = static_cast<std::uint16_t>(count);
}

void SaveBookmarks() {
  // The list in memory is already the stored form: little-endian entries and
  // the 0 entry after them.
  static_assert(std::endian::native == std::endian::little, "bookmarks are stored little-endian");
  static const std::uint16_t kNone[1] = {0};
  const std::uint16_t* list = App.Bookmarks != nullptr ? App.Bookmarks : kNone;
  const std::size_t count = App.Bookmarks != nullptr ? App.BookmarkCount : 0;
  WriteSettingBlob(kBookmarksValue, list, static_cast<std::uint32_t>(2 * (count + 1)));
}

void FreeBookmarks() {
  ReleaseBlock(App.Bookmarks);
  App.Bookmarks = nullptr;
  App.BookmarkCount = 0;
}

int IsBookmarked() {
  if (App.Bookmarks == nullptr) return 0;
  for (std::size_t i = 0; i < App.BookmarkCount; ++i) {
    if (App.Bookmarks[i] == App.Lesson) return 1;
  }
  return 0;
}

void AddBookmark() {
  // After ShutDown the list is gone for good; a new one would never be freed.
  if (HasShutDown() || IsBookmarked() != 0 || App.BookmarkCount >= 0xFFFE) return;
  const std::size_t count = App.Bookmarks != nullptr ? App.BookmarkCount : 0;
  // The plain allocation: running out here only means the bookmark is not added.
  auto* list = static_cast<std::uint16_t*>(std::malloc((count + 2) * sizeof(std::uint16_t)));
  if (list == nullptr) return;
  if (count != 0) std::memcpy(list, App.Bookmarks, count * sizeof(std::uint16_t));
  list[count] = App.Lesson;
  list[count + 1] = 0;
  FreeBookmarks();
  App.Bookmarks = list;
  App.BookmarkCount = static_cast<std::uint16_t>(count + 1);
}

void RemoveBookmark() {
  if (App.Bookmarks == nullptr) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < App.BookmarkCount; ++i) {
    if (App.Bookmarks[i] != App.Lesson) App.Bookmarks[kept++] = App.Bookmarks[i];
  }
  App.Bookmarks[kept] = 0;
  App.BookmarkCount = static_cast<std::uint16_t>(kept);
}

void ToggleBookmark(int bookmarked) {
  if (bookmarked == 0) {
    AddBookmark();
    return;
  }
  if ((App.BookmarkPromptBits & kPromptOff) == 0) {
    const int answer = pf::MessageBox(App.MainWindow, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark",
                                      pf::kBoxYesNoCancel);
    if (answer == pf::kIdNo) return;
    if (answer == pf::kIdCancel) App.BookmarkPromptBits |= kPromptOff;
  }
  RemoveBookmark();
}

std::uint8_t* PrependBookmarks(std::uint8_t* document, std::size_t* size) {
  if (App.Bookmarks == nullptr || App.BookmarkCount == 0) return document;
  std::size_t sectionSize = 0;
  std::uint8_t* section = BuildBookmarksSection(document, *size, &sectionSize);
  if (section == nullptr) return document;
  return JoinIndexDocuments(section, sectionSize, document, *size, size);
}

std::uint8_t* BuildBookmarksSection(const std::uint8_t* document, std::size_t documentSize,
                                    std::size_t* sectionSize) {
  *sectionSize = 0;
  const std::span<const std::uint8_t> index = IndexSpan(document, documentSize);
  const std::size_t count = App.Bookmarks != nullptr ? App.BookmarkCount : 0;
  // For each bookmark the offset + 1 of the first record with its link id (0:
  // none), found in one walk over the index with the bookmarks sorted by id.
  std::uint32_t* found = nullptr;
  if (count != 0) {
    found = static_cast<std::uint32_t*>(CheckedAlloc(2 * count * sizeof(std::uint32_t)));
    if (found == nullptr) return nullptr;
    std::uint32_t* order = found + count;
    for (std::size_t i = 0; i < count; ++i) {
      found[i] = 0;
      order[i] = static_cast<std::uint32_t>(i);
    }
    const auto id = [](std::uint32_t i) { return LinkId(App.Bookmarks[i]); };
    std::sort(order, order + count, [&](std::uint32_t a, std::uint32_t b) { return id(a) < id(b); });
    ForEachIndexRecord(index, [&](const IndexRecord& record) {
      const auto* first = std::lower_bound(order, order + count, std::uint32_t{record.id},
                                           [&](std::uint32_t i, std::uint32_t value) { return id(i) < value; });
      for (const auto* i = first; i != order + count && id(*i) == record.id; ++i) {
        if (found[*i] == 0) found[*i] = static_cast<std::uint32_t>(record.offset + 1);
      }
      return true;
    });
  }
  const auto link = [&](std::size_t i, IndexRecord* record) {
    return found[i] != 0 && ReadIndexRecord(index, found[i] - 1, record);
  };
  // First pass: the size.
  std::size_t size = 4 + sizeof kBookmarksHeading + 1;
  for (std::size_t i = 0; i < count; ++i) {
    IndexRecord record;
    if (link(i, &record)) size += record.textLength + 5;
    if (size + kTerminatorSize > kMaxIndexDocument) {  // would not stay below 64 KB
      ReleaseBlock(found);
      return nullptr;
    }
  }
  size += kTerminatorSize;
  auto* section = static_cast<std::uint8_t*>(CheckedAlloc(size));
  if (section == nullptr) {
    ReleaseBlock(found);
    return nullptr;
  }
  // Second pass: the records.
  std::uint8_t* out = PutRecord(section, kBookmarksHeadingId, kBookmarksHeadingStyle, kBookmarksHeadingLevel,
                                kBookmarksHeading, sizeof kBookmarksHeading);
  for (std::size_t i = 0; i < count; ++i) {
    IndexRecord record;
    if (!link(i, &record)) continue;
    out = PutRecord(out, record.id, kBookmarkStyle, kBookmarkLevel, index.data() + record.textOffset,
                    record.textLength);
  }
  std::memset(out, 0, kTerminatorSize);
  ReleaseBlock(found);
  *sectionSize = size;
  return section;
}

std::uint8_t* JoinIndexDocuments(std::uint8_t* first, std::size_t firstSize, std::uint8_t* second,
                                 std::size_t secondSize, std::size_t* joinedSize) {
  if (second == nullptr) {
    *joinedSize = first != nullptr ? firstSize : 0;
    return first;
  }
  *joinedSize = secondSize;
  if (first == nullptr) return second;
  const std::size_t a = RecordsSize(IndexSpan(first, firstSize));
  const std::size_t b = RecordsSize(IndexSpan(second, secondSize));
  // Above 64 KB the joined offsets would wrap: the index goes without the
  // section then.
  if (a + b + kTerminatorSize > kMaxIndexDocument) {
    ReleaseBlock(first);
    return second;
  }
  auto* joined = static_cast<std::uint8_t*>(CheckedAlloc(a + b + kTerminatorSize));
  if (joined == nullptr) {
    ReleaseBlock(first);
    return second;
  }
  if (a != 0) std::memcpy(joined, first, a);
  if (b != 0) std::memcpy(joined + a, second, b);
  std::memset(joined + a + b, 0, kTerminatorSize);
  ReleaseBlock(first);
  ReleaseBlock(second);
  *joinedSize = a + b + kTerminatorSize;
  return joined;
}
