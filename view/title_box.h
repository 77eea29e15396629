#pragma once
// The title box: after a successful search, a framed yellow box over the
// bottom of the article view, centred, naming the lesson the match was found
// in by its heading and subheading. It lives only on the screen: the next
// paint of the view clears it.
//
// Geometry, with th the cell height of the small font (key 2): the box is as
// wide as the wider text plus 2 * th + 8 (at most the view's width), centred
// on the view, its bottom 2 pixels above the view's bottom and its height
// rows * th + 10 (rows: 1 or 2). Frames from the outside in: red 2 pixels,
// white 1, blue 2; inside yellow, the texts red on yellow, each centred on
// the inside, the heading above the subheading.

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"
#include "platform/handles.h"

struct ArticleView;

// What the box shows of one paragraph.
struct TitleText {
  std::int32_t length;        // text bytes; 0 when the paragraph is absent
  std::int32_t width;         // pixels, once measured
  std::uint8_t style;         // the paragraph's StyleByte
  const std::uint8_t* text;   // into the document, not owned
};

constexpr std::uint8_t kTitleHeadingStyle = 204;
constexpr std::uint8_t kTitleHeadingStyleRtl = 220;
constexpr std::uint8_t kTitleSubheadingStyle = 193;
constexpr std::uint8_t kTitleSubheadingStyleRtl = 209;

constexpr pf::ColorRef kTitleRed = pf::Rgb(255, 0, 0);
constexpr pf::ColorRef kTitleWhite = pf::Rgb(255, 255, 255);
constexpr pf::ColorRef kTitleBlue = pf::Rgb(0, 0, 255);
constexpr pf::ColorRef kTitleYellow = pf::Rgb(255, 255, 0);

// Fills the records given (either may be null) from the first paragraphs of
// `document` (`documentSize` readable bytes): a first paragraph of StyleByte
// 204 or 220 is the heading, and the paragraph after it the candidate for the
// subheading (else the first paragraph is); a candidate of StyleByte 193 or
// 209 is the subheading. Records not found stay all 0.
void FindTitles(const std::uint8_t* document, std::size_t documentSize, TitleText* heading,
                TitleText* subheading);

// Draws the title box of the view's document over the bottom of the view.
// Nothing without a view, a document, or a heading or subheading. Puts back
// the font and text colour it found in the view's context.
void DrawTitleBox(ArticleView* view);

// Draws `count` one-pixel frames of `colour` from `rect` inwards (the inside
// filled with the context's current brush) and shrinks `rect` by `count`
// pixels on every side, also when the pen cannot be made (nothing is drawn
// then).
void DrawFrame(pf::HDc dc, pf::Rect* rect, pf::ColorRef colour, int count);
