/*
 * Draws the title box over the bottom of an article view. FindTitles reads the heading and
 * subheading records from the document's first paragraphs. DrawTitleBox measures each text in the
 * small coloured font, shrinks a centred rectangle through three DrawFrame calls, fills what
 * remains yellow and draws each text centred in it. SharedConverter.base is set from the title's
 * style around each measure and draw, then set back to kBase97.
 */
#include "view/title_box.h"

#include <algorithm>
#include <span>

#include "app/app_state.h"
#include "content/article_document.h"
#include "content/book_code.h"
#include "platform/font.h"
#include "view/article_view.h"
#include "view/view_internal.h"

namespace {

constexpr unsigned kSmallFontWithColour = 0x302;

void Fill(TitleText* out, const std::uint8_t* document, const ParagraphRecord& record) {
  if (out == nullptr) return;
  out->style = record.style;
  // The record points into the document rather than copying it, so it is only usable while the
  // document lives.
  out->text = document + record.textOffset;
  out->length = static_cast<std::int32_t>(record.textLength);
}

// The base a title text converts with: the font's for a right-to-left text.
int TitleBase(const TitleText& title) {
  return (title.style & kStyleRightToLeft) != 0 ? App.Font.FontAsciiBase : kBase97;
}

}  // namespace

void FindTitles(const std::uint8_t* document, std::size_t documentSize, TitleText* heading,
                TitleText* subheading) {
  if (heading != nullptr) *heading = TitleText{};
  if (subheading != nullptr) *subheading = TitleText{};
  if (document == nullptr) return;
  const std::span<const std::uint8_t> bytes(document, documentSize);
  ParagraphRecord record;
  // If the first paragraph cannot be read, both records stay zeroed.
  if (!ReadParagraph(bytes, 0, &record)) return;
  if (record.style == kTitleHeadingStyle || record.style == kTitleHeadingStyleRtl) {
    Fill(heading, document, record);
    // After a heading, the next paragraph is the subheading candidate; without a heading the first
    // paragraph is.
    if (!ReadParagraph(bytes, record.next, &record)) return;
  }
  if (record.style == kTitleSubheadingStyle || record.style == kTitleSubheadingStyleRtl) {
    Fill(subheading, document, record);
  }
}

void DrawFrame(pf::HDc dc, pf::Rect* rect, pf::ColorRef colour, int count) {
  pf::HPen pen = pf::CreatePen(pf::PenStyle::Solid, 1, colour);
  pf::HObj previous = pen != nullptr ? pf::SelectObject(dc, pen) : nullptr;
  for (int i = 0; i < count; ++i) {
    // The rectangle shrinks one pixel per pass even without a pen, so later frames and the fill
    // keep their place.
    if (pen != nullptr) pf::DrawRectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    ++rect->left;
    ++rect->top;
    --rect->right;
    --rect->bottom;
  }
  if (pen != nullptr) {
    if (previous != nullptr) pf::SelectObject(dc, previous);
    pf::DeleteObject(pen);
  }
}

void DrawTitleBox(ArticleView* view) {
  if (view == nullptr || view->document == nullptr) return;
  TitleText texts[2];
  FindTitles(view->document, view->documentSize, &texts[0], &texts[1]);
  if (texts[0].length == 0 && texts[1].length == 0) return;
  pf::HDc dc = view->dc;
  const pf::ColorRef oldText = pf::GetTextColor(dc);
  pf::HFont previous = nullptr;
  if (!view_detail::SelectVariant(view, kSmallFontWithColour, &previous)) return;  // out of memory
  // Two rows only when both texts exist; one missing text takes no row.
  const int rows = (texts[0].length != 0 && texts[1].length != 0) ? 2 : 1;
  pf::TextMetrics metrics{};
  pf::GetTextMetrics(dc, &metrics);
  const int th = metrics.height;

  bool memory = true;
  for (TitleText& title : texts) {
    if (title.text == nullptr) continue;
    if (!view_detail::ReserveSharedUnits(title.text, title.length)) {
      memory = false;
      break;
    }
    int width = view->width;
    int count = title.length;
    SharedConverter.base = TitleBase(title);
    // MeasureRun cuts width and count to what fits in the view's width; storing count back makes
    // drawing use the cut length.
    MeasureRun(dc, title.text, &width, &count);
    SharedConverter.base = kBase97;
    title.width = width;
    title.length = count;
  }
  if (!memory) return;  // ShutDown has run: the view may be gone

  // Example: widest text 300, th 16 gives 300 + 32 + 8 = 340, then clamped to the view's width.
  int boxWidth = std::max(texts[0].width, texts[1].width) + 2 * th + 8;
  if (boxWidth >= view->width) boxWidth = view->width;
  pf::Rect box;
  box.left = view->left + (view->width - boxWidth) / 2;
  box.right = box.left + boxWidth;
  box.bottom = view->top + view->height - 2;
  // The box is rows * th + 10 tall; the three frames take 5 pixels per side, leaving exactly rows
  // * th inside (th 16, two rows: 42 outer, 32 inner).
  box.top = view->top + view->height - rows * th - 12;
  DrawFrame(dc, &box, kTitleRed, 2);
  DrawFrame(dc, &box, kTitleWhite, 1);
  DrawFrame(dc, &box, kTitleBlue, 2);
  pf::HBrush yellow = pf::CreateSolidBrush(kTitleYellow);
  if (yellow != nullptr) {
    // By now the rectangle is the inside, so the fill leaves the frames untouched.
    pf::FillRect(dc, box, yellow);
    pf::DeleteObject(yellow);
  }

  // Example: a 340-pixel box leaves 330 inside after the frames.
  const int innerWidth = box.right - box.left;
  int y = box.top;
  for (const TitleText& title : texts) {
    if (title.length == 0) continue;
    const int x = box.left + (innerWidth - title.width) / 2;
    SharedConverter.base = TitleBase(title);
    const bool drawn = DrawColouredRun(dc, title.text, title.length, x, y, title.width, th, kTitleRed, kTitleYellow);
    SharedConverter.base = kBase97;
    if (!drawn) return;  // out of memory
    y += th;
  }
  SharedConverter.base = kBase97;
  pf::SelectObject(dc, previous);
  pf::SetTextColor(dc, oldText);
}
