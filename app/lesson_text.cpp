// Display order back to reading order, with fribidi.
#include "app/lesson_text.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

#include "content/article_document.h"
#include "content/book_code.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kDottedCircle = 0x25CC;  // carries points with no letter
constexpr FriBidiChar kHebrewStandIn = 0x05D0;

bool IsLetterCode(std::uint8_t b) {
  return (b >= kBookFinalKafQamats && b <= kBookResh) || (b >= kBookFirstForm && b <= kBookLamedHolam + 1) ||
         (b >= kBookAlef && b <= kBookTav);
}

// One shown cluster: its Unicode, and the character that stands for it in
// the bidirectional algorithm.
struct Cluster {
  std::u16string text;
  FriBidiChar bidi = 0;
};

void AppendDecomposed(std::uint8_t b, std::u16string* out) {
  const BookCodeDecomposition d = DecomposeBookCode(b);
  if (d.letter != 0) out->push_back(d.letter);
  for (int m = 0; m < d.markCount && m < 2; ++m) out->push_back(d.marks[m]);
}

// Clusters in display order: points, then the letter they sit on; or one
// other byte.
std::vector<Cluster> ShownClusters(std::span<const std::uint8_t> text) {
  std::vector<Cluster> shown;
  std::u16string points;  // lone points waiting for their letter
  const auto flushPoints = [&] {
    if (points.empty()) return;
    shown.push_back(Cluster{std::u16string(1, kDottedCircle) + points, kHebrewStandIn});
    points.clear();
  };
  for (std::uint8_t b : text) {
    if (IsBookPoint(b)) {
      // Stored before the letter, nearest first: read back, the letter's
      // own mark comes first and these after it in reading order.
      points.insert(points.begin(), DecomposeBookCode(b).marks[0]);
      continue;
    }
    if (IsLetterCode(b)) {
      Cluster c;
      AppendDecomposed(b, &c.text);
      c.text += points;
      points.clear();
      c.bidi = kHebrewStandIn;
      shown.push_back(std::move(c));
      continue;
    }
    flushPoints();
    const bool plain = b >= 0x20 && b <= 0x7E;
    shown.push_back(Cluster{std::u16string(1, plain ? static_cast<char16_t>(b) : kReplacement),
                            plain ? FriBidiChar{b} : FriBidiChar{kReplacement}});
  }
  flushPoints();
  return shown;
}

}  // namespace

std::u16string ParagraphReadingText(std::span<const std::uint8_t> text, bool rightToLeft) {
  std::u16string out;
  if (!rightToLeft) {
    for (std::uint8_t b : text) out.push_back(b >= 0x20 && b <= 0x7E ? static_cast<char16_t>(b) : kReplacement);
    return out;
  }
  std::vector<Cluster> clusters = ShownClusters(text);
  if (clusters.empty()) return out;
  // Read right to left, the display gives every right-to-left run in reading
  // order; ordering that once more as a right-to-left line puts the
  // left-to-right runs back the right way round and undoes the mirroring.
  std::reverse(clusters.begin(), clusters.end());
  const auto n = static_cast<FriBidiStrIndex>(clusters.size());
  std::vector<FriBidiChar> logical(clusters.size());
  for (std::size_t i = 0; i < clusters.size(); ++i) logical[i] = clusters[i].bidi;
  std::vector<FriBidiChar> visual(clusters.size());
  std::vector<FriBidiStrIndex> visualToLogical(clusters.size());
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  if (fribidi_log2vis(logical.data(), n, &direction, visual.data(), nullptr, visualToLogical.data(), nullptr) == 0) {
    // Only a failed allocation inside fribidi: keep the simple reversal.
    for (const Cluster& c : clusters) out += c.text;
    return out;
  }
  for (FriBidiStrIndex k = n; k-- > 0;) {
    const auto i = static_cast<std::size_t>(visualToLogical[static_cast<std::size_t>(k)]);
    if (i >= clusters.size()) continue;
    const FriBidiChar shown = visual[static_cast<std::size_t>(k)];
    if (shown != logical[i] && shown < 0x10000) {
      out.push_back(static_cast<char16_t>(shown));  // a mirrored bracket, set right
    } else {
      out += clusters[i].text;
    }
  }
  return out;
}

std::u16string DocumentReadingText(std::span<const std::uint8_t> document) {
  std::u16string text;
  bool first = true;
  ForEachParagraph(document, [&](const ParagraphRecord& p) {
    if (IsSeparatorStyle(p.style) || p.textLength == 0) return true;
    if (!first) text += u'\n';
    first = false;
    text += ParagraphReadingText(document.subspan(p.textOffset, p.textLength),
                                 (p.style & kStyleRightToLeft) != 0);
    return true;
  });
  return text;
}
