#pragma once
// The search over all lessons: the current pattern (App.SearchString) is
// looked for from just past the highlighted match (or from the top of the
// screen) through the rest of the current lesson, then every other lesson in
// turn, wrapping from 245 to 1, and last the whole current lesson once more.
//
// Patterns are BookCode bytes with two wildcards: '*' any run of bytes (also an
// empty one) within one paragraph, '?' any one byte. Bytes are compared after
// SearchFold, so that pointed and variant letter forms match their plain
// letter; text bytes that fold to 0 (points and marks) are passed over.
//
// The search runs from high offsets to low ones: within a paragraph it looks
// for the match whose last byte lies highest at or below the starting byte,
// matching the pattern from its last byte back to its first. Right-to-left
// paragraphs are stored in display order, so there a lower offset comes later
// in reading order, and the search moves forward in reading order.
//
// Matching reads only the bytes of the paragraph's text (never its 0 byte or
// anything outside it) and does at most one pass over the text per '*' of the
// pattern: a star is lazy and is never tried again with another length, so a
// pattern of many stars costs no more than a few plain passes.
//
// GUI thread only; nothing is kept between calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/handles.h"

constexpr std::uint8_t kSearchAnyRun = 0x2A;   // '*'
constexpr std::uint8_t kSearchAnyByte = 0x3F;  // '?'
constexpr std::size_t kSearchPatternMax = 33;  // bytes of a pattern, without its 0

namespace search_detail {
constexpr std::array<std::uint8_t, 256> MakeFoldTable() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  auto set = [&t](int from, int to, int value) {
    for (int b = from; b <= to; ++b) t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value);
  };
  set(0x10, 0x13, 0xEA);
  set(0x14, 0x14, 0xF8);
  set(0x15, 0x1F, 0);
  set(0x41, 0x44, 0xF9);
  for (int b = 0x45; b <= 0x4A; ++b) set(b, b, 0xE1 + (b - 0x45));
  for (int b = 0x4B; b <= 0x4F; ++b) set(b, b, 0xE8 + (b - 0x4B));
  constexpr int forms[] = {0xEE, 0xF0, 0xF1, 0xF4, 0xF6, 0xF7, 0xF9, 0xFA, 0xE5, 0xEC, 0xEC};  // 0x50-0x5A
  for (int i = 0; i < 11; ++i) set(0x50 + i, 0x50 + i, forms[i]);
  for (int b = 0x61; b <= 0x7B; ++b) set(b, b, 0xE0 + (b - 0x61));
  set(0x7C, 0x7F, 0);
  return t;
}
}  // namespace search_detail

// SearchFold: the byte-to-byte folding the search compares through. For 0x10
// to 0x7F the ByteTable entry of the 224 conversion (0 where that conversion
// drops the byte); every other byte folds to itself.
inline constexpr std::array<std::uint8_t, 256> SearchFoldTable = search_detail::MakeFoldTable();
constexpr std::uint8_t SearchFold(std::uint8_t b) { return SearchFoldTable[b]; }

// No match (MatchPattern).
constexpr std::ptrdiff_t kNoMatch = -1;

// Looks in `text` (the bytes of one paragraph's text, its 0 byte not
// included) for the match of `pattern` whose last byte lies
// highest at or below index `from` (taken as the text's last byte when it lies
// beyond). Returns the index of the match's last byte and stores the match's
// length in bytes in `length` (may be null); kNoMatch when there is none.
//
// The pattern is matched from its last byte back to its first. Its last byte,
// and the byte just before a '*', are compared as plain bytes: a '*' or '?' in
// such a place matches only the same character. '?' matches one byte that
// does not fold to 0. A '*' matches the shortest run at that place: the part
// of the pattern after it is matched first, the part before it is the nearest
// match at or below the byte where the star was met. Marks between matched
// bytes are passed over and lie inside the match; marks just below its lowest
// matched byte are added to it. A '*' at the very start of a pattern stands
// for the empty run, so "*abc" finds what "abc" finds, also at the start of a
// paragraph. An empty pattern matches nothing, and so does one longer than
// 256 bytes (the program's have at most 33).
std::ptrdiff_t MatchPattern(std::span<const std::uint8_t> text, std::span<const std::uint8_t> pattern,
                            std::size_t from, std::size_t* length);

// Searches `document` (documentSize readable bytes) for `pattern` from offset
// `start` down: the paragraph holding `start` from there, the paragraphs after
// it whole, in document order, the paragraphs before it not at all; a start
// in a paragraph's head (its StyleByte or param) lies below all of its text,
// so nothing of that paragraph is searched. Returns
// the offset of the first match's last byte (never 0: a text starts at offset
// 2 or later) with its length in `length`, or 0 when nothing matches or memory
// ran out for the paragraph list (then ShutDown has run: stop). A start beyond
// the last paragraph (65535 in particular) searches nothing; 0 searches all.
std::uint16_t SearchDocumentFor(const std::uint8_t* document, std::size_t documentSize,
                                std::span<const std::uint8_t> pattern, std::uint16_t start,
                                std::uint16_t* length);

// SearchDocumentFor with the current pattern, App.SearchString.
std::uint16_t SearchDocument(const std::uint8_t* document, std::size_t documentSize, std::uint16_t start,
                             std::uint16_t* length);

// The offset in the view's document from which the current lesson is searched
// first: just below the highlighted match when it is on the screen's first
// line, else the top line's highest byte, or 65535 (beyond every paragraph)
// when nothing is highlighted and the view shows its last page. 65535 without
// a view.
std::uint16_t ResumeOffset();

// Search Again: looks for App.SearchString as described at the top. On a
// match the view shows it (another lesson becomes current, chosen by hand, at
// its first row), scrolled to the top, highlighted, with the lesson's title
// box drawn over the bottom of the view; returns 1. Otherwise "Not Found!" is
// shown, owned by `owner`, nothing changes, and the result is 0. Also 0, with
// nothing shown, for an empty pattern, without a view (the program is then
// closing: its creation ran out of memory), and when memory runs out on the
// way (the user has been told; ShutDown has run).
int SearchAgain(pf::HWin owner);
