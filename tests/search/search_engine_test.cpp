// The matcher, the search of one document and the resume offset: wildcards,
// marks and letter forms, the order of paragraphs, and where Search Again goes
// on from the highlight and the first visible row.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/constants.h"
#include "platform/msgbox.h"
#include "search/search_engine.h"
#include "view/article_view.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct MatchCase {
  const char* what;
  std::string_view text;
  std::string_view pattern;
  std::size_t from;         // npos: the text's last byte
  std::ptrdiff_t at;        // kNoMatch: none
  std::size_t length;
};

constexpr std::size_t kTop = std::string_view::npos;

// Book code used below: a..{ the letters; \x16, \x1B points; | (0x7C) a mark of
// the 124..127 group; K (0x4B) kaf with dagesh, whose plain letter is 'l'
// (0x6C), though its fold (0xE8) is that of 'i' (0x69), tet; A (0x41) shin
// with a dot, whose plain letter is 'z' (0x7A).
const MatchCase kMatchCases[] = {
    {"plain word", "xxabcxx", "abc", kTop, 4, 3},
    {"highest match at or below the start", "abab", "ab", kTop, 3, 2},
    {"start inside the higher match", "abab", "ab", 2, 1, 2},
    {"start beyond the text", "ab", "ab", 500, 1, 2},
    {"no match", "abcabc", "abd", kTop, kNoMatch, 0},
    {"pattern longer than the text", "ab", "abc", kTop, kNoMatch, 0},
    {"points between letters lie inside", "a\x16" "b\x1B" "c", "abc", kTop, 4, 5},
    {"marks 124..127 are passed over too", "a|b", "ab", kTop, 2, 3},
    {"marks just below the match are added", "x\x16\x1B" "ab", "ab", kTop, 4, 4},
    {"marks above the match are not", "ab\x16\x1B", "ab", kTop, 1, 2},
    {"variant form in the text", "xAy", "xzy", kTop, 2, 3},
    {"variant form in the pattern", "xzy", "xAy", kTop, 2, 3},
    {"forms of one fold match", "\x4B", "i", kTop, 0, 1},
    {"plain letter in the pattern, form in the text", "i", "\x4B", kTop, 0, 1},
    {"space matches a space", "ab cd", "b c", kTop, 3, 3},
    {"space matches nothing else", "abxcd", "b c", kTop, kNoMatch, 0},
    {"space is not passed over", "ab cd", "bc", kTop, kNoMatch, 0},
    {"? matches one byte", "axb", "a?b", kTop, 2, 3},
    {"? matches a space", "a b", "a?b", kTop, 2, 3},
    {"? passes a point over", "a\x16xb", "a?b", kTop, 3, 4},
    {"? never matches a point alone", "a\x16" "b", "a?b", kTop, kNoMatch, 0},
    {"? needs a byte", "ab", "a?b", kTop, kNoMatch, 0},
    {"* across words", "abc d", "a*d", kTop, 4, 5},
    {"* may be empty", "ad", "a*d", kTop, 1, 2},
    {"* is lazy: nearest part before it", "aaxd", "a*d", kTop, 3, 3},
    {"* part after it is the highest", "adxd", "a*d", kTop, 3, 4},
    {"* with nothing before it fails", "xxd", "a*d", kTop, kNoMatch, 0},
    {"* at the end matches only a literal *", "ab", "a*", kTop, kNoMatch, 0},
    {"literal * at the end", "xa*", "a*", kTop, 2, 2},
    {"? at the end matches only a literal ?", "ab", "a?", kTop, kNoMatch, 0},
    {"literal ? at the end", "a?", "a?", kTop, 1, 2},
    {"* before a * is literal", "axb", "a**b", kTop, kNoMatch, 0},
    {"* before a * with a literal star", "a*xb", "a**b", kTop, 3, 4},
    {"? before a * is literal", "axyb", "a?*b", kTop, kNoMatch, 0},
    {"? before a * with a literal ?", "a?yb", "a?*b", kTop, 3, 4},
    {"several stars", "a1b2c3d", "a*b*c*d", kTop, 6, 7},
    {"several stars, one part missing", "a1b2x3d", "a*b*c*d", kTop, kNoMatch, 0},
    {"star with points below the first part", "\x16" "ab\x16xd", "a*d", kTop, 5, 6},
    {"leading star: the rest", "xab", "*ab", kTop, 2, 2},
    {"leading star at the text's start", "ab", "*ab", kTop, 1, 2},
    {"leading star then a star", "a*b", "**b", kTop, 2, 2},
    {"star alone is literal", "a*b", "*", kTop, 1, 1},
    {"star alone, no star in the text", "ab", "*", kTop, kNoMatch, 0},
    {"a star needs a byte below the part after it", "a1b", "x*a?b", kTop, kNoMatch, 0},
    {"leading star before a part with ?", "axb", "*a?b", kTop, 2, 3},
    {"? part below a star", "a\x16zxb", "a?*b", kTop, kNoMatch, 0},
    {"pattern of a point finds a point", "ab\x16" "c", "\x16", kTop, 2, 1},
};

class MatchPatternTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchPatternTest, Finds) {
  const MatchCase& c = GetParam();
  const Bytes text = B(c.text);
  const Bytes pattern = B(c.pattern);
  const std::size_t from = c.from == kTop ? text.size() - 1 : c.from;
  std::size_t length = 12345;
  const std::ptrdiff_t at = MatchPattern(text, pattern, from, &length);
  EXPECT_EQ(at, c.at) << c.what;
  if (c.at != kNoMatch) {
    EXPECT_EQ(length, c.length) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MatchPatternTest, testing::ValuesIn(kMatchCases));

TEST(MatchPatternEdges, EmptyTextOrPatternMatchNothing) {
  const Bytes text = B("abc");
  EXPECT_EQ(MatchPattern({}, text, 0, nullptr), kNoMatch);
  EXPECT_EQ(MatchPattern(text, {}, 2, nullptr), kNoMatch);
}

TEST(MatchPatternEdges, LongPatternsAndChainsOfQuestionMarks) {
  // Longer than the program's 33 bytes and than the 64 a one-pass table
  // holds: matched all the same.
  const Bytes text(80, 'a');
  Bytes pattern(70, '?');
  pattern.front() = 'a';
  pattern.back() = 'a';
  std::size_t length = 0;
  EXPECT_EQ(MatchPattern(text, pattern, 79, &length), 79);
  EXPECT_EQ(length, 70u);
  EXPECT_EQ(MatchPattern(text, pattern, 68, &length), kNoMatch);
  EXPECT_EQ(MatchPattern(text, Bytes(257, 'a'), 79, &length), kNoMatch);
}

TEST(MatchPatternEdges, ReadsOnlyTheTextGiven) {
  // The text is a window of a larger buffer whose neighbours would match:
  // nothing outside the window is read or matched.
  const Bytes buffer = B("abXcd");
  const std::span<const std::uint8_t> window(buffer.data() + 2, 1);
  EXPECT_EQ(MatchPattern(window, B("bX"), 0, nullptr), kNoMatch);
  EXPECT_EQ(MatchPattern(window, B("Xc"), 0, nullptr), kNoMatch);
  EXPECT_EQ(MatchPattern(window, B("*X"), 0, nullptr), 0);
}

TEST(SearchFold, TableOfTheSearch) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // The fold is the 224 conversion's byte in the table's range (0 where it
    // drops the byte), else the byte itself.
    std::uint8_t expected = byte;
    if (b >= 0x10 && b <= 0x7F) expected = ByteTable[static_cast<std::size_t>(b - 16)];
    EXPECT_EQ(SearchFold(byte), expected) << "byte " << b;
  }
  EXPECT_EQ(SearchFold(0x2A), 0x2A);
  EXPECT_EQ(SearchFold(0x3F), 0x3F);
  EXPECT_EQ(SearchFold(0x61), 0xE0);
  EXPECT_EQ(SearchFold(0x7B), 0xFA);
  EXPECT_EQ(SearchFold(0x15), 0);
  EXPECT_EQ(SearchFold(0x7F), 0);
}

// A document built record by record, as the loader hands it over.
class Document {
 public:
  std::uint16_t Add(std::uint8_t style, std::string_view text) {
    const auto offset = static_cast<std::uint16_t>(bytes_.size() + 2);
    bytes_.push_back(style);
    bytes_.push_back(0);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return offset;
  }
  Bytes Loaded() const {
    Bytes all = bytes_;
    all.insert(all.end(), {0, 0, 0});
    return all;
  }

 private:
  Bytes bytes_;
};

class SearchTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string registry = testing::TempDir() + "search_test_registry.reg";
    setenv("CORVELLA_REGISTRY", registry.c_str(), 1);
    pf::SetMessageBoxAnswerer([this](const pf::MessageBoxCall& call) {
      boxes.push_back(call.text);
      return pf::kIdOk;
    });
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    App.View = nullptr;
  }
  void TearDown() override {
    SetAllocFailureAt(0);
    pf::SetMessageBoxAnswerer({});
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    App.View = nullptr;
  }
  static void SetPattern(std::string_view pattern) {
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    std::memcpy(App.SearchString, pattern.data(), std::min(pattern.size(), kSearchStringSize - 1));
  }
  static std::uint16_t Search(const Bytes& document, std::uint16_t start, std::uint16_t* length = nullptr) {
    std::uint16_t ignored = 0;
    return SearchDocument(document.data(), document.size(), start, length != nullptr ? length : &ignored);
  }

  std::vector<std::u16string> boxes;
};

TEST_F(SearchTest, ParagraphsInDocumentOrderFromTheStart) {
  Document doc;
  const std::uint16_t first = doc.Add(0xB1, "xxab");
  const std::uint16_t second = doc.Add(0xB1, "abyy");
  const std::uint16_t third = doc.Add(0xB1, "ab");
  const Bytes bytes = doc.Loaded();
  SetPattern("ab");
  std::uint16_t length = 0;
  // From 0: the first paragraph, whole.
  EXPECT_EQ(Search(bytes, 0, &length), first + 3);
  EXPECT_EQ(length, 2);
  // From inside the second paragraph: that one from there down, then on.
  EXPECT_EQ(Search(bytes, static_cast<std::uint16_t>(second + 3)), second + 1);
  EXPECT_EQ(Search(bytes, static_cast<std::uint16_t>(second)), third + 1);
  // From the second paragraph's head (its StyleByte or param): none of its
  // text lies at or below the start, so the next paragraph comes. This is
  // where Search Again resumes below a match at the start of a text.
  EXPECT_EQ(Search(bytes, static_cast<std::uint16_t>(second - 1)), third + 1);
  EXPECT_EQ(Search(bytes, static_cast<std::uint16_t>(second - 2)), third + 1);
  // From the 0 byte ending the first paragraph: that one from its last byte.
  EXPECT_EQ(Search(bytes, static_cast<std::uint16_t>(second - 3)), first + 3);
  EXPECT_EQ(Search(bytes, 0xFFFF), 0);
}

TEST_F(SearchTest, StarStaysInItsParagraph) {
  Document doc;
  doc.Add(0xB1, "ab");
  doc.Add(0xB1, "cd");
  const Bytes bytes = doc.Loaded();
  SetPattern("a*d");
  EXPECT_EQ(Search(bytes, 0), 0);
  SetPattern("c*d");
  EXPECT_NE(Search(bytes, 0), 0);
}

TEST_F(SearchTest, StartAtTheEndingZeroNeverMatchesIt) {
  Document doc;
  const std::uint16_t text = doc.Add(0xB1, "a\x16");
  const Bytes bytes = doc.Loaded();
  // A pattern of one point: its fold is 0, as is the fold of the 0 byte
  // ending the text; the search starts at the text's last byte.
  SetPattern("\x16");
  std::uint16_t length = 0;
  EXPECT_EQ(Search(bytes, static_cast<std::uint16_t>(text + 2), &length), text + 1);
  EXPECT_EQ(length, 1);
}

TEST_F(SearchTest, EmptyPatternAndEmptyTexts) {
  Document doc;
  doc.Add(0xB1, "");
  doc.Add(0xC7, "");
  const std::uint16_t text = doc.Add(0xB1, "ab");
  const Bytes bytes = doc.Loaded();
  SetPattern("");
  EXPECT_EQ(Search(bytes, 0), 0);
  SetPattern("b");
  EXPECT_EQ(Search(bytes, 0), text + 1);
}

TEST_F(SearchTest, DamagedDocumentsAreReadInsideTheirBytes) {
  // A text with no 0 byte inside the buffer ends the list: nothing beyond the
  // bytes given is read (the sanitizer build checks the reads).
  const Bytes unterminated = {0xB1, 0, 'a', 'b', 'a', 'b'};
  SetPattern("ab");
  EXPECT_EQ(SearchDocument(unterminated.data(), unterminated.size(), 0, nullptr), 0);
  const Bytes cut = {0xB1, 0, 'a', 'b', 0, 0xB1};
  EXPECT_EQ(SearchDocument(cut.data(), cut.size(), 0, nullptr), 3);
  EXPECT_EQ(SearchDocument(nullptr, 10, 0, nullptr), 0);
}

TEST_F(SearchTest, AnyStoredPatternEndsInsideTheParagraph) {
  // 33 bytes of every kind: wildcards only, points only, bytes beyond the
  // letters, a pattern with no 0 byte in all 34.
  Document doc;
  doc.Add(0xB1, "ab*?c\x16\x7F\xFF d");
  const Bytes bytes = doc.Loaded();
  const std::string patterns[] = {std::string(33, '*'), std::string(33, '?'), std::string(33, '\x16'),
                                  std::string(33, '\xFF'), "*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*"};
  for (const std::string& pattern : patterns) {
    SetPattern(pattern);
    const std::uint16_t end = Search(bytes, 0);
    EXPECT_TRUE(end == 0 || (end >= 2 && end < bytes.size() - 4)) << pattern;
  }
  std::memset(App.SearchString, '?', sizeof App.SearchString);  // no terminator at all
  EXPECT_EQ(Search(bytes, 0), 0);
  SetPattern("*?");  // a star, then a literal ?
  EXPECT_EQ(Search(bytes, 0), 5);
}

TEST_F(SearchTest, OutOfMemoryInTheParagraphListStops) {
  Document doc;
  doc.Add(0xB1, "xx");
  doc.Add(0xB1, "ab");
  const Bytes bytes = doc.Loaded();
  SetPattern("ab");
  SetAllocFailureAt(2);  // the second node
  EXPECT_EQ(Search(bytes, 0), 0);
  EXPECT_TRUE(HasShutDown());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"There is not enough memory, aborting");
  // Nothing more is allocated, nothing more is said.
  EXPECT_EQ(Search(bytes, 0), 0);
  EXPECT_EQ(boxes.size(), 1u);
}

// ResumeOffset over a line table made by hand: each line {textOffset,
// textLength, flags}.
struct ResumeCase {
  const char* what;
  std::vector<ArticleLine> lines;  // without the terminator
  std::uint16_t topLine;
  std::uint16_t maxTopLine;
  std::uint16_t highlightStart;
  std::uint16_t highlightEnd;
  std::uint16_t expected;
};

ArticleLine L(std::uint16_t offset, std::uint16_t length, std::uint8_t flags = 0xB1) {
  ArticleLine line{};
  line.textOffset = offset;
  line.textLength = length;
  line.flags = flags;
  line.height = 16;
  return line;
}

const ResumeCase kResumeCases[] = {
    {"nothing highlighted: the top line's highest byte", {L(40, 10), L(30, 10), L(20, 10)}, 0, 2, 0, 0, 49},
    {"nothing highlighted at the last scroll position", {L(40, 10), L(30, 10)}, 0, 0, 0, 0, 0xFFFF},
    {"highlight on the top line: below it", {L(40, 10), L(30, 10), L(20, 10)}, 0, 2, 44, 47, 43},
    {"highlight at the top line's start: the next line's end", {L(40, 10), L(30, 10), L(20, 10)}, 0, 2, 40, 43, 40},
    {"highlight at the start of the last line: from the start", {L(40, 10), L(30, 10)}, 1, 1, 30, 33, 0},
    {"highlight elsewhere at the last scroll position", {L(40, 10), L(30, 10)}, 0, 0, 31, 33, 30},
    {"top row on a blank row: the line below", {L(40, 10, 0xB1 | 0x80), L(30, 10), L(20, 10)}, 1, 2, 0, 0, 39},
    {"rows counted with blank rows", {L(40, 10, 0xB1 | 0x80), L(30, 10), L(20, 10)}, 2, 3, 0, 0, 39},
    {"top line past the table: from the start", {L(40, 10)}, 5, 9, 0, 0, 0},
};

class ResumeOffsetTest : public testing::TestWithParam<ResumeCase> {
 protected:
  void TearDown() override { App.View = nullptr; }
};

TEST_P(ResumeOffsetTest, GoesOnFrom) {
  const ResumeCase& c = GetParam();
  std::vector<ArticleLine> lines = c.lines;
  lines.push_back(ArticleLine{});
  ArticleView view{};
  view.lines = lines.data();
  view.lineCount = static_cast<std::uint16_t>(c.lines.size());
  view.capacity = view.lineCount;
  view.topLine = c.topLine;
  view.maxTopLine = c.maxTopLine;
  view.highlightStart = c.highlightStart;
  view.highlightEnd = c.highlightEnd;
  App.View = &view;
  EXPECT_EQ(ResumeOffset(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ResumeOffsetTest, testing::ValuesIn(kResumeCases));

TEST(ResumeOffsetEdges, WithoutViewOrTable) {
  App.View = nullptr;
  EXPECT_EQ(ResumeOffset(), 0xFFFF);
  ArticleView view{};
  App.View = &view;
  EXPECT_EQ(ResumeOffset(), 0);  // an empty table: searched from the start
  App.View = nullptr;
}

}  // namespace
