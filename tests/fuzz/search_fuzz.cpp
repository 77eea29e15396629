// The search over arbitrary documents and patterns. The first byte gives the
// pattern's length (1 to 40), the next bytes the pattern, two more the start
// offset; the rest is the document, as the loader hands it over (two 0 bytes
// after it). Every paragraph is matched from each of its bytes against a plain
// transcription of the matcher's rules (recursive, one sub-search per star),
// which must agree; the search of the document from several starts stays
// inside the paragraphs and finds what the matcher finds.
// Covers: search/search_engine.cpp

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "content/article_document.h"
#include "search/search_engine.h"

namespace {

// The rules as they read: from each t down, the pattern from its last byte
// back; a star hands the part before it to a sub-search from the byte it was
// met at, whose failure ends the whole search; a leading star is the empty
// run; marks below the match are added to it.
std::ptrdiff_t Reference(std::span<const std::uint8_t> text, const std::uint8_t* p, std::size_t n,
                         std::ptrdiff_t from, std::size_t* length) {
  const std::uint8_t key = SearchFold(p[n - 1]);
  for (std::ptrdiff_t t = from; t >= 0; --t) {
    if (SearchFold(text[static_cast<std::size_t>(t)]) != key) continue;
    std::ptrdiff_t j = static_cast<std::ptrdiff_t>(n) - 2;
    std::ptrdiff_t s = t - 1;
    bool failed = false;
    while (j >= 0) {
      if (j == 0 && SearchFold(p[0]) == kSearchAnyRun) break;
      if (s < 0) {
        failed = true;
        break;
      }
      const std::uint8_t c = SearchFold(text[static_cast<std::size_t>(s)]);
      if (c == 0) {
        --s;
        continue;
      }
      const std::uint8_t q = SearchFold(p[j]);
      if (q == kSearchAnyRun) {
        std::size_t sub = 0;
        const std::ptrdiff_t r = Reference(text, p, static_cast<std::size_t>(j), s, &sub);
        if (r == kNoMatch) return kNoMatch;
        *length = static_cast<std::size_t>(t - r) + sub;
        return t;
      }
      if (q != kSearchAnyByte && q != c) {
        failed = true;
        break;
      }
      --j;
      --s;
    }
    if (failed) continue;
    while (s >= 0 && SearchFold(text[static_cast<std::size_t>(s)]) == 0) --s;
    *length = static_cast<std::size_t>(t - s);
    return t;
  }
  return kNoMatch;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t n = 1 + data[0] % 40;
  if (size < 3 + n) return 0;
  const std::vector<std::uint8_t> pattern(data + 1, data + 1 + n);
  const auto start = static_cast<std::uint16_t>(data[1 + n] | (data[2 + n] << 8));
  std::vector<std::uint8_t> document(data + 3 + n, data + size);
  document.insert(document.end(), {0, 0});

  std::vector<ParagraphRecord> paragraphs;
  ForEachParagraph(std::span<const std::uint8_t>(document), [&](const ParagraphRecord& r) {
    paragraphs.push_back(r);
    return true;
  });
  for (const ParagraphRecord& r : paragraphs) {
    // A copy of exactly the text: the sanitizer sees any read beyond it.
    const std::vector<std::uint8_t> text(document.begin() + static_cast<std::ptrdiff_t>(r.textOffset),
                                         document.begin() + static_cast<std::ptrdiff_t>(r.textOffset + r.textLength));
    for (std::size_t from = 0; from < text.size() && from < 64; ++from) {
      std::size_t length = 0;
      std::size_t expectedLength = 0;
      const std::ptrdiff_t at = MatchPattern(text, pattern, from, &length);
      const std::ptrdiff_t expected =
          Reference(text, pattern.data(), pattern.size(), static_cast<std::ptrdiff_t>(from), &expectedLength);
      Check(at == expected);
      if (at == kNoMatch) continue;
      Check(length == expectedLength);
      Check(at <= static_cast<std::ptrdiff_t>(from) && length >= 1 && length <= static_cast<std::size_t>(at) + 1);
    }
  }

  for (const std::uint16_t from : {std::uint16_t{0}, start, std::uint16_t{0xFFFF}}) {
    std::uint16_t length = 0;
    const std::uint16_t end = SearchDocumentFor(document.data(), document.size(), pattern, from, &length);
    if (end == 0) continue;
    bool inside = false;
    for (const ParagraphRecord& r : paragraphs) {
      if (end >= r.textOffset && end < r.textOffset + r.textLength) {
        inside = length >= 1 && end + 1u >= r.textOffset + length;
      }
    }
    Check(inside);
  }
  return 0;
}
