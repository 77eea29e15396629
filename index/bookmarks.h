#pragma once
// Bookmarks: the list of bookmarked lessons in AppState (Bookmarks,
// BookmarkCount, BookmarkPromptBits) and its stored form, the binary setting
// "Bookmarks": the lesson numbers as 16-bit little-endian values in the order
// added, then a 16-bit 0.
//
// In memory the list is an array of BookmarkCount entries followed by a 0
// entry, owned by App (null when nothing is stored). It never holds a lesson
// twice and holds no 0 before its end.

#include <cstddef>
#include <cstdint>

// Reads "Bookmarks" into the list, once at start-up. A stored value that lacks
// its terminating 0 entry, has an odd size or holds a 0 early is taken up to
// its first 0 entry (or its end), and the list in memory always gets its 0
// entry, so nothing ever reads past the storage.
void LoadBookmarks();
// Writes the list as "Bookmarks" (two 0 bytes when there is none). A failed
// write is ignored.
void SaveBookmarks();
// Releases the list.
void FreeBookmarks();

// 1 when the current lesson is in the list, else 0.
int IsBookmarked();
// Adds the current lesson at the end unless it is there already. Out of memory:
// nothing is added and nothing is said.
void AddBookmark();
// Drops every entry of the current lesson; the others keep their order.
void RemoveBookmark();
// Adds the current lesson when `bookmarked` is 0; otherwise removes it, after
// asking "Remove Bookmark?" unless the user asked not to be asked again.
void ToggleBookmark(int bookmarked);

// ---------------------------------------------------------------------------
// The bookmarks section in front of the index. Documents here are
// IndexDocuments with the number of bytes that may be read of them; every walk
// stays inside that size (and inside 65536 bytes).

// The heading of the section, in BookCode as stored (display order): "סימן".
inline constexpr std::uint8_t kBookmarksHeading[4] = {112, 111, 106, 114};

// `document` (may be null) with the bookmarks section in front of it, or
// `document` itself when there are no bookmarks or the section cannot be
// made. `size` (in and out) is the number of bytes of the document that may be
// read. The document handed in is released when a joined one is returned.
std::uint8_t* PrependBookmarks(std::uint8_t* document, std::size_t* size);

// A new section (heading, one line per bookmark found as a link of
// `document`, in list order, then a terminator), or null when memory ran out
// or it would not stay below 64 KB. `sectionSize` gets its size.
std::uint8_t* BuildBookmarksSection(const std::uint8_t* document, std::size_t documentSize,
                                    std::size_t* sectionSize);

// The records of `first` and then those of `second` in one new document,
// ended by a terminator; both inputs are released. Without one of them the
// other is returned as it is. When memory runs out, or the joined document
// would reach 64 KB (its offsets are 16-bit), `first` is released and
// `second` returned. `joinedSize` gets the size of what is returned.
std::uint8_t* JoinIndexDocuments(std::uint8_t* first, std::size_t firstSize, std::uint8_t* second,
                                 std::size_t secondSize, std::size_t* joinedSize);
