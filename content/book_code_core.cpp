/*
 * Converts between a one-byte book code and UTF-16 text, and measures runs of those bytes.
 * DecomposeBookCode splits a code into a base letter and up to two marks. ConvertBookCodeRun turns
 * a byte run into UTF-16 in one of three bases, using PairTable or ByteTable, and can reverse the
 * result while mirroring brackets. TypedTextToBookCode goes the other way for typed text.
 * FillWidthTable caches per-code advances, and MeasureByWidths then spends those advances against
 * a width budget.
 */
#include <cstdint>

#include "content/book_code.h"

BookCodeDecomposition DecomposeBookCode(std::uint8_t c) {
  constexpr char16_t kDagesh = 0x05BC, kShinDot = 0x05C1, kSinDot = 0x05C2;
  constexpr char16_t kQamats = 0x05B8, kSheva = 0x05B0, kHolam = 0x05B9;
  constexpr char16_t kFinalKaf = 0x05DA, kLamed = 0x05DC, kShin = 0x05E9;
  // markCount counts only the non-zero marks, so make(kFinalKaf, kQamats, kDagesh) gives markCount
  // 2 and make(kShin, kDagesh) gives 1.
  auto make = [](char16_t letter, char16_t m1 = 0, char16_t m2 = 0) {
    BookCodeDecomposition d;
    d.letter = letter;
    d.marks[0] = m1;
    d.marks[1] = m2;
    d.markCount = static_cast<std::uint8_t>((m1 != 0) + (m2 != 0));
    return d;
  };
  // These codes come before the range test below because several fall inside 69-87. Code 86 is
  // caught here, so the 0 in its slot of the table below is never returned.
  switch (c) {
    case 16: return make(kFinalKaf, kQamats);
    case 17: return make(kFinalKaf, kQamats, kDagesh);
    case 18: return make(kFinalKaf, kSheva);
    case 19: return make(kFinalKaf, kSheva, kDagesh);
    case 20: return make(0x05E8, kDagesh);
    case 65: return make(kShin, kShinDot);
    case 66: return make(kShin, kSinDot);
    case 67: return make(kShin, kDagesh, kShinDot);
    case 68: return make(kShin, kDagesh, kSinDot);
    case 86: return make(kShin, kDagesh);
    case 88: return make(0x05D5, kHolam);
    case 89: return make(kLamed, kHolam, kDagesh);
    case 90: return make(kLamed, kHolam);
    default: break;
  }
  if (c >= 69 && c <= 87) {
    // Letters with dagesh (or mapiq): the presentation form's base letter.
    constexpr char16_t letters[19] = {0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6,  // 69-74
                                      0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC,          // 75-79
                                      0x05DE, 0x05E0, 0x05E1,                          // 80-82
                                      0x05E4, 0x05E6, 0x05E7,                          // 83-85
                                      0,      0x05EA};                                 // 86-87
    return make(letters[c - 69], kDagesh);
  }
  // A code IsBookPoint accepts decomposes to no letter and a single mark, taken from its PairTable
  // row.
  if (IsBookPoint(c)) return make(0, PairTable[c - 16].first);
  // Letters map in order from U+05D0, so kBookAlef + 3 gives U+05D3.
  if (c >= kBookAlef && c <= kBookTav) return make(static_cast<char16_t>(0x05D0 + (c - kBookAlef)));
  // Any other code is its own letter, with no marks.
  return make(c);
}

void FillWidthTable(WidthTable& table, int base,
                    const std::function<std::uint16_t(char16_t)>& advance) {
  // Entry k holds the advance of code k + 16. Codes IsBookPoint accepts get width 0 and are never
  // measured.
  for (std::size_t k = 0; k < kWidthTableSize; ++k) {
    const auto c = static_cast<std::uint8_t>(k + 16);
    table[k] = IsBookPoint(c) ? std::uint16_t{0} : advance(MeasureGlyph(c, base));
  }
}

// Returns the number of units written minus the number of bytes read. Each byte gives one unit,
// plus one when its PairTable row has a second unit, minus one when ByteTable drops it. For
// example, a one-unit byte, a pair byte and a dropped byte give count 3 and extra 0. `out` needs
// room for count + 1 units, which can be 2n + 1 in kBase1488.
int ConvertBookCodeRun(const std::uint8_t* text, int n, int base, bool reverse, char16_t* out,
                       int* written) {
  int extra = 0;
  char16_t* o = out;
  // The run ends at n bytes or at the first 0 byte, whichever comes first.
  for (int i = 0; i < n && text[i] != 0; ++i) {
    const std::uint8_t c = text[i];
    // kBase97, and codes outside the table, copy the byte unchanged as one unit.
    if (base == kBase97 || c < kBookTableFirst || c > kBookTableLast) {
      *o++ = c;
    } else if (base == kBase1488) {
      const PairRow row = PairTable[c - kBookTableFirst];
      *o++ = row.first;
      if (row.second != 0) {
        *o++ = row.second;
        ++extra;
      }
    } else {
      const std::uint8_t b = ByteTable[c - kBookTableFirst];
      if (b != 0) {
        *o++ = b;
      } else {
        --extra;
      }
    }
  }
  *o = 0;
  const int count = static_cast<int>(o - out);
  // Reversal runs after the terminator is written and covers only the count units before it.
  if (n > 0 && base != kBase97 && reverse) ReverseMirrored(out, count);
  if (written) *written = count;
  return extra;
}

char16_t MirroredBracket(char16_t unit) {
  switch (unit) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return unit;
  }
}

// Reverses in place and mirrors every bracket it moves. For example, "(ab" becomes "ba)".
void ReverseMirrored(char16_t* units, int count) {
  if (units == nullptr || count <= 0) return;
  int i = 0;
  int j = count - 1;
  for (; i < j; ++i, --j) {
    const char16_t a = units[i];
    units[i] = MirroredBracket(units[j]);
    units[j] = MirroredBracket(a);
  }
  // An odd count leaves a middle unit that is mirrored but not moved.
  if (i == j) units[i] = MirroredBracket(units[i]);
}

// At most out.size() - 1 bytes are stored, and a 0 always follows them. Units in [base, base +
// kHebrewLetterCount) become book letters starting at kBookAlef, and any other unit keeps only its
// low byte.
std::size_t TypedTextToBookCode(const char16_t* typed, int base, std::span<std::uint8_t> out) {
  std::size_t stored = 0;
  if (out.empty()) return 0;
  if (typed != nullptr) {
    for (std::size_t i = 0; typed[i] != 0 && stored + 1 < out.size(); ++i) {
      const int u = typed[i];
      if (u >= base && u < base + kHebrewLetterCount) {
        out[stored++] = static_cast<std::uint8_t>(u - base + kBookAlef);
      } else if (u == u' ' && typed[i + 1] == u' ') {
        continue;
      } else {
        out[stored++] = static_cast<std::uint8_t>(u & 0xFF);
      }
    }
  }
  out[stored] = 0;
  return stored;
}

// `width` and `count` are in-out. On entry they hold the width budget and the byte limit, and on
// return the width used and the bytes consumed. A null table sets only width, to 0.
void MeasureByWidths(const WidthTable* table, const std::uint8_t* text, int* width, int* count) {
  if (table == nullptr) {
    *width = 0;
    return;
  }
  const long long maxWidth = *width;
  const int maxCount = *count;
  long long used = 0;
  int counted = 0;
  while (counted < maxCount && text[counted] != 0) {
    const std::uint8_t c = text[counted];
    // Codes outside 16-127, and those IsBookPoint accepts, cost nothing but are still counted.
    if (c >= 16 && c < 128 && !IsBookPoint(c)) {
      const std::uint16_t w = (*table)[c - 16];
      // Stops before the first glyph that would exceed the budget. With widths 5, 5, 5 and a
      // budget of 12, it returns width 10 and count 2.
      if (used + w > maxWidth) break;
      used += w;
    }
    ++counted;
  }
  *width = static_cast<int>(used);
  *count = counted;
}
