#pragma once
// The text of a lesson as a reader would copy it: Unicode in reading order,
// points included. Right-to-left paragraphs are stored in display order (left
// to right, points before the letter they sit on, digits and other
// left-to-right runs in their own order, brackets mirrored); this turns them
// back into the order they are read in.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// One paragraph's text (`text`, its BookCode bytes without the 0).
// Right-to-left paragraphs are read back through the bidirectional algorithm;
// left-to-right ones hold plain ASCII. A byte no text gives comes out as
// U+FFFD.
std::u16string ParagraphReadingText(std::span<const std::uint8_t> text, bool rightToLeft);

// Every paragraph of an ArticleDocument (`document`, bytes that may be read),
// one line each joined by '\n'; separators are left out.
std::u16string DocumentReadingText(std::span<const std::uint8_t> document);
