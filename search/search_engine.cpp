#include "search/search_engine.h"

#include <algorithm>
#include <cstring>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "calendar/schedule.h"
#include "calendar/show_lesson.h"
#include "content/article_document.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "platform/constants.h"
#include "platform/msgbox.h"
#include "view/article_view.h"
#include "view/title_box.h"

namespace {

// Offsets in a document are 16 bits wide; 65535 lies beyond every paragraph.
constexpr std::size_t kOffsetLimit = 0xFFFF;
constexpr std::uint16_t kBeyondEverything = 0xFFFF;

}  // namespace

namespace {

// Where one part of a pattern matched: at t (its last byte), down to s (the
// byte below its lowest matched byte, or the byte a star was met at).
struct PartMatch {
  std::ptrdiff_t t = kNoMatch;
  std::ptrdiff_t s = 0;
  std::size_t starAt = 0;  // the star's place in the part, when one was met
  bool star = false;
};

// The highest t at or below `top` at which the part folded[0 .. n - 1] (n >= 1,
// already folded) matches, up to the first star met going down; false when
// there is none.
bool MatchPart(const std::uint8_t* text, const std::uint8_t* folded, std::size_t n, std::ptrdiff_t top,
               PartMatch* out) {
  const std::uint8_t key = folded[n - 1];  // the last byte, compared as a plain byte
  for (std::ptrdiff_t t = top;; --t) {
    while (t >= 0 && SearchFoldTable[text[t]] != key) --t;
    if (t < 0) return false;
    std::ptrdiff_t j = static_cast<std::ptrdiff_t>(n) - 2;
    std::ptrdiff_t s = t - 1;
    for (;;) {
      if (j < 0 || (j == 0 && folded[0] == kSearchAnyRun)) {  // all matched; a leading star is the empty run
        *out = PartMatch{t, s, 0, false};
        return true;
      }
      if (s < 0) break;
      const std::uint8_t c = SearchFoldTable[text[s]];
      if (c == 0) {
        --s;  // a mark: passed over
        continue;
      }
      const std::uint8_t q = folded[j];
      if (q == kSearchAnyRun) {
        *out = PartMatch{t, s, static_cast<std::size_t>(j), true};
        return true;
      }
      if (q != kSearchAnyByte && q != c) break;
      --j;
      --s;
    }
  }
}

// Patterns of the program have at most 33 bytes; longer ones match nothing.
constexpr std::size_t kFoldedPatternMax = 256;
// Parts (a part ends at each star) that may get a bit-parallel table; those
// after them are matched by MatchPart alone. A pattern of 33 bytes has at
// most 17.
constexpr std::size_t kTabledParts = 17;
constexpr std::size_t kTabledSegmentMax = 64;

// One part of a pattern, ready for the bit-parallel pass: its segment is the
// bytes from its last one down to the first star met going down (all of them
// when it has none), seg[i] = folded[n - 1 - i]. masks[b] has bit i set when a
// text byte b (not a mark) matches seg[i]: the same fold, or seg[i] a '?'
// that is not the part's last byte.
struct PartTable {
  std::size_t n = 0;         // the part: folded[0 .. n - 1]
  std::size_t star = 0;      // where the first star met going down is
  bool hasStar = false;
  std::size_t m = 0;         // the segment's length
  bool tabled = false;       // masks hold the segment (else MatchPart alone)
  std::uint64_t masks[256];
};

// The pattern folded, and its parts in the order a match meets them.
struct CompiledPattern {
  std::size_t size = 0;
  std::uint8_t folded[kFoldedPatternMax];
  std::size_t partCount = 0;
  PartTable parts[kTabledParts];
};

void CompilePart(const std::uint8_t* folded, std::size_t n, PartTable* part) {
  part->n = n;
  part->hasStar = false;
  for (std::size_t j = n - 1; j-- > 0;) {
    if (folded[j] == kSearchAnyRun) {
      part->hasStar = true;
      part->star = j;
      break;
    }
  }
  part->m = part->hasStar ? n - 1 - part->star : n;
  // The scan for the last byte (MatchPart) is quicker for a segment of plain
  // bytes, whose tries mostly fail at once; a '?' makes every try go on, and
  // there the one pass wins. A key that folds to 0 matches the text's marks,
  // which the pass skips.
  bool anyByte = false;
  for (std::size_t i = 1; i < part->m; ++i) anyByte = anyByte || folded[n - 1 - i] == kSearchAnyByte;
  part->tabled = anyByte && folded[n - 1] != 0 && part->m <= kTabledSegmentMax;
  if (!part->tabled) return;
  std::uint64_t byFold[256] = {};
  for (std::size_t i = 0; i < part->m; ++i) {
    const std::uint8_t q = folded[n - 1 - i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (q == kSearchAnyByte && i != 0) {
      for (std::size_t f = 1; f < 256; ++f) byFold[f] |= bit;
    } else {
      byFold[q] |= bit;
    }
  }
  for (std::size_t b = 0; b < 256; ++b) part->masks[b] = byFold[SearchFoldTable[b]];
}

// False for an empty pattern or one longer than kFoldedPatternMax.
bool CompilePattern(std::span<const std::uint8_t> pattern, CompiledPattern* out) {
  if (pattern.empty() || pattern.size() > kFoldedPatternMax) return false;
  out->size = pattern.size();
  for (std::size_t i = 0; i < pattern.size(); ++i) out->folded[i] = SearchFold(pattern[i]);
  out->partCount = 0;
  std::size_t n = pattern.size();
  while (out->partCount < kTabledParts) {
    PartTable& part = out->parts[out->partCount++];
    CompilePart(out->folded, n, &part);
    if (!part.hasStar || part.star == 0) break;
    n = part.star;
  }
  return true;
}

// MatchPart through the part's table: one pass down the text keeps, for each
// byte that is not a mark, which of the segment's leading bytes match ending
// there; when the whole segment does, its lowest byte is reached. Matches are
// met in the order of their last bytes, highest first, as MatchPart meets them.
bool MatchTabledPart(const std::uint8_t* text, const std::uint8_t* folded, const PartTable& part,
                     std::ptrdiff_t top, PartMatch* out) {
  const std::uint64_t whole = std::uint64_t{1} << (part.m - 1);
  std::uint64_t state = 0;
  for (std::ptrdiff_t low = top; low >= 0; --low) {
    const std::uint8_t b = text[low];
    const std::uint64_t next = ((state << 1) | 1) & part.masks[b];
    state = SearchFoldTable[b] != 0 ? next : state;  // a mark is passed over
    if ((state & whole) == 0) continue;
    state &= ~whole;
    // The segment's last byte: m - 1 bytes that are not marks above `low`.
    std::ptrdiff_t t = low;
    for (std::size_t counted = 1; counted < part.m;) {
      ++t;
      if (SearchFoldTable[text[t]] != 0) ++counted;
    }
    std::ptrdiff_t s = low - 1;
    if (!part.hasStar || (part.star == 0 && folded[0] == kSearchAnyRun)) {
      *out = PartMatch{t, s, 0, false};
      return true;
    }
    while (s >= 0 && SearchFoldTable[text[s]] == 0) --s;
    if (s < 0) return false;  // nothing left for the star here, nor lower down
    *out = PartMatch{t, s, part.star, true};
    return true;
  }
  return false;
}

std::ptrdiff_t MatchCompiled(std::span<const std::uint8_t> text, const CompiledPattern& pattern, std::size_t from,
                             std::size_t* length) {
  if (text.empty()) return kNoMatch;
  // Each round matches one part of the pattern: the whole pattern first, then,
  // when a star was met, the part before it, from the byte where the star was
  // met down. A part that finds nothing ends the whole match: a lower place
  // for the part after the star would only give the part before it less room.
  // So every round starts below the last, and the text is passed once per star.
  std::size_t partLength = pattern.size;
  std::size_t round = 0;
  std::ptrdiff_t top = std::min(static_cast<std::ptrdiff_t>(from), static_cast<std::ptrdiff_t>(text.size()) - 1);
  std::ptrdiff_t result = kNoMatch;  // the last byte of the whole match
  PartMatch part;
  for (;; ++round) {
    const bool tabled = round < pattern.partCount && pattern.parts[round].tabled;
    const bool matched = tabled ? MatchTabledPart(text.data(), pattern.folded, pattern.parts[round], top, &part)
                                : MatchPart(text.data(), pattern.folded, partLength, top, &part);
    if (!matched) return kNoMatch;
    if (result == kNoMatch) result = part.t;
    if (!part.star) break;
    partLength = part.starAt;  // the part before the star, from the byte it was met at
    top = part.s;
  }
  // Marks just below the lowest matched byte belong to the match.
  std::ptrdiff_t s = part.s;
  while (s >= 0 && SearchFold(text[static_cast<std::size_t>(s)]) == 0) --s;
  if (length != nullptr) *length = static_cast<std::size_t>(result - s);
  return result;
}

}  // namespace

std::ptrdiff_t MatchPattern(std::span<const std::uint8_t> text, std::span<const std::uint8_t> pattern,
                            std::size_t from, std::size_t* length) {
  CompiledPattern compiled;
  if (!CompilePattern(pattern, &compiled)) return kNoMatch;
  return MatchCompiled(text, compiled, from, length);
}

namespace {

// ParagraphList: one node per paragraph, in document order, built for one
// search of one document and freed before it returns. Offsets, not
// addresses: of the paragraph's StyleByte and of the 0 byte ending its text.
struct ParagraphNode {
  ParagraphNode* next;
  std::uint16_t first;
  std::uint16_t end;
};

void FreeParagraphList(ParagraphNode* head) {
  while (head != nullptr) {
    ParagraphNode* next = head->next;
    ReleaseBlock(head);
    head = next;
  }
}

// Builds the list of `document`; false when memory ran out (what was built is
// freed; ShutDown has run).
bool BuildParagraphList(std::span<const std::uint8_t> document, ParagraphNode** head) {
  *head = nullptr;
  ParagraphNode** tail = head;
  ParagraphRecord record;
  std::size_t offset = 0;
  while (ReadParagraph(document, offset, &record)) {
    auto* node = static_cast<ParagraphNode*>(CheckedAlloc(sizeof(ParagraphNode)));
    if (node == nullptr) {
      FreeParagraphList(*head);
      *head = nullptr;
      return false;
    }
    node->next = nullptr;
    node->first = static_cast<std::uint16_t>(record.offset);
    node->end = static_cast<std::uint16_t>(record.textOffset + record.textLength);
    *tail = node;
    tail = &node->next;
    offset = record.next;
  }
  return true;
}

}  // namespace

std::uint16_t SearchDocumentFor(const std::uint8_t* document, std::size_t documentSize,
                                std::span<const std::uint8_t> pattern, std::uint16_t start,
                                std::uint16_t* length) {
  if (length != nullptr) *length = 0;
  if (document == nullptr || pattern.empty()) return 0;
  // Every offset of a byte searched fits 16 bits, below 65535.
  const std::span<const std::uint8_t> bytes(document, std::min(documentSize, kOffsetLimit));
  // The pattern's tables are made once for all paragraphs (on the stack: the
  // search allocates nothing but its list).
  CompiledPattern compiled;
  if (!CompilePattern(pattern, &compiled)) return 0;
  ParagraphNode* list = nullptr;
  if (!BuildParagraphList(bytes, &list)) return 0;
  std::uint16_t found = 0;
  for (const ParagraphNode* node = list; node != nullptr && found == 0; node = node->next) {
    if (start > node->end) continue;  // the paragraph lies before the start
    const std::size_t begin = static_cast<std::size_t>(node->first) + 2;
    // A start in the paragraph's head (its StyleByte or param) has none of
    // its text at or below it: the paragraph holds the start, so nothing of it
    // is searched. (Resuming below a match at the very start of a text lands
    // there; searching the text whole would find that match again and again.)
    if (start != 0 && start >= node->first && start < begin) continue;
    if (node->end <= begin) continue;  // no text
    const std::size_t last = node->end - 1u - begin;  // the text's last byte; its 0 is never read
    const std::size_t from = start >= begin ? std::min<std::size_t>(start - begin, last) : last;
    std::size_t matchLength = 0;
    const std::ptrdiff_t at = MatchCompiled(bytes.subspan(begin, node->end - begin), compiled, from, &matchLength);
    if (at == kNoMatch) continue;
    found = static_cast<std::uint16_t>(begin + static_cast<std::size_t>(at));
    if (length != nullptr) *length = static_cast<std::uint16_t>(matchLength);
  }
  FreeParagraphList(list);
  return found;
}

std::uint16_t SearchDocument(const std::uint8_t* document, std::size_t documentSize, std::uint16_t start,
                             std::uint16_t* length) {
  const std::size_t n = strnlen(reinterpret_cast<const char*>(App.SearchString), kSearchPatternMax);
  return SearchDocumentFor(document, documentSize, std::span<const std::uint8_t>(App.SearchString, n), start,
                           length);
}

namespace {

// Line `i` of the view's table; the terminator (all 0) at and beyond its end.
ArticleLine LineAt(const ArticleView* view, std::size_t i) {
  if (view->lines == nullptr || i >= std::min(view->lineCount, view->capacity)) return ArticleLine{};
  return view->lines[i];
}

}  // namespace

std::uint16_t ResumeOffset() {
  const ArticleView* view = App.View;
  if (view == nullptr) return kBeyondEverything;
  // The top line: the first line whose row is at or after topLine.
  std::size_t i = 0;
  int counter = view->topLine;
  for (ArticleLine line = LineAt(view, i); counter > 0 && line.flags != 0; line = LineAt(view, ++i)) {
    counter -= (line.flags & kStyleBlankRow) != 0 ? 2 : 1;
  }
  const ArticleLine top = LineAt(view, i);
  const int s = top.textOffset;
  const int n = top.textLength;
  const int highlightEnd = view->highlightEnd;
  if ((highlightEnd < s || highlightEnd > s + n) && view->topLine < view->maxTopLine) {
    return static_cast<std::uint16_t>(s + n - 1);
  }
  if (view->highlightStart == s) {
    const ArticleLine next = top.flags != 0 ? LineAt(view, i + 1) : ArticleLine{};
    return static_cast<std::uint16_t>(next.textOffset + next.textLength);
  }
  return static_cast<std::uint16_t>(view->highlightStart - 1);
}

namespace {

// A match ending at offset `end`, `length` bytes long, in the view's
// document: brought to the top, painted highlighted, the bookmark mark set
// for the lesson and the title box drawn over the view. False when memory
// ran out on the way (stop).
bool ShowMatch(pf::HWin owner, ArticleView* view, std::uint16_t end, std::uint16_t length) {
  ScrollToOffset(view, end);
  RefreshView(nullptr, kPaintAll);
  if (HasShutDown()) return false;
  view->highlightStart = static_cast<std::uint16_t>(end - length + 1);
  view->highlightEnd = static_cast<std::uint16_t>(end + 1);
  PaintArticle(view, true);
  if (HasShutDown()) return false;
  SetBookmarkCheck(owner, 1);
  DrawTitleBox(view);
  return !HasShutDown();
}

}  // namespace

int SearchAgain(pf::HWin owner) {
  if (App.SearchString[0] == 0) return 0;
  if (HasShutDown() || App.View == nullptr) return 0;
  ArticleView* view = App.View;
  std::uint16_t length = 0;

  if (view->document != nullptr) {
    const std::uint16_t end = SearchDocument(view->document, view->documentSize, ResumeOffset(), &length);
    if (HasShutDown()) return 0;
    if (end != 0) return ShowMatch(owner, view, end, length) ? 1 : 0;
  }

  // The other lessons, from the one after the current lesson on, wrapping.
  const bool current = App.Lesson >= 1 && App.Lesson <= kLessonCount;
  const int first = current ? App.Lesson : 0;
  const int others = current ? kLessonCount - 1 : kLessonCount;
  for (int k = 1; k <= others; ++k) {
    const auto lesson = static_cast<std::uint16_t>((first + k - 1) % kLessonCount + 1);
    std::uint16_t plainLength = 0;
    std::uint8_t* document = LoadLessonDocument(lesson, nullptr, &plainLength);
    if (HasShutDown()) return 0;
    if (document == nullptr) continue;  // passed over
    const std::size_t size = static_cast<std::size_t>(plainLength) + 2;
    const std::uint16_t end = SearchDocument(document, size, 0, &length);
    if (HasShutDown()) {
      ReleaseBlock(document);
      return 0;
    }
    if (end == 0) {
      ReleaseBlock(document);
      continue;
    }
    if (!PutLessonInView(view, PlanLessonChoice(lesson), document, size)) {
      if (HasShutDown()) return 0;
      continue;  // a lesson the view cannot show is passed over too
    }
    return ShowMatch(owner, view, end, length) ? 1 : 0;
  }

  // Back at the current lesson, from its start.
  if (view->document != nullptr) {
    const std::uint16_t end = SearchDocument(view->document, view->documentSize, 0, &length);
    if (HasShutDown()) return 0;
    if (end != 0) return ShowMatch(owner, view, end, length) ? 1 : 0;
  }
  pf::MessageBox(owner, u"Not Found!", u"Corvella", pf::kBoxOk);
  return 0;
}
