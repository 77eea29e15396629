#pragma once
// Compiling parsed sources into the documents the program reads (an
// ArticleDocument per lesson, the IndexDocument), and turning documents back
// into sources for a dump.
//
// A compiled lesson is its Paragraph records followed by three 0 bytes; the
// index is its IndexEntry records followed by the five-byte terminator. Every
// rule the program relies on is checked here, with the source line it comes
// from:
//   - a document is at most 65535 bytes (its length is held in 16 bits);
//   - a lesson has a first record that layout accepts: a text that is not
//     empty once converted, or a separator; a separator with param 0 has no
//     text (layout takes such a record to be 3 bytes long);
//   - a continuation paragraph (`continues`) has a lead level and follows a
//     record that made a line; it is stored with a space first, and no other
//     paragraph with a lead level starts with one there;
//   - every index entry has a text that is not empty once converted; a lesson
//     link names a lesson of the course; a heading is followed by an entry of
//     a deeper level (opening and closing sections rely on it); headings get
//     the id 0x8000 + (0x3FFE - position), so the index holds fewer than 0x3FFE
//     entries.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/course_source.h"
#include "tools/course_text.h"

namespace course {

constexpr std::size_t kMaxDocumentSize = 65535;

bool CompileLesson(std::string_view fileName, const LessonSource& lesson,
                   std::vector<std::uint8_t>* document, DropCounts* drops, SourceError* error);

// Widths at the reader's default font, for the lead-word warning.
class LeadWordMeter {
 public:
  virtual ~LeadWordMeter() = default;
  // The hanging area of level `level` (1-3) in a paragraph of `style`.
  virtual int HangingWidth(std::uint8_t style, int level) = 0;
  // The width of stored bytes of a paragraph of `style`, as layout measures
  // them.
  virtual int Width(std::uint8_t style, std::string_view stored) = 0;
  // "DejaVu Sans, 16 pixels": the font measured, for messages.
  virtual std::string Describe() = 0;
};

// Compiles every paragraph, going on after a bad one: each fault is added to
// *errors, and things that compile but are likely not what the author meant
// to *warnings (a rule's text, which is never shown; with a `meter`, a lead
// word wider than its hanging area). A stray space never changes what kind a
// paragraph is: a paragraph with a lead level whose stored text would begin
// with a space (a leading space of a left-to-right text, a trailing one of a
// right-to-left text) after a line has been laid out is refused unless it is
// written `continues`. *document is complete only when the result is true.
bool CompileLesson(std::string_view fileName, const LessonSource& lesson,
                   std::vector<std::uint8_t>* document, DropCounts* drops,
                   std::vector<SourceError>* errors, std::vector<SourceError>* warnings,
                   LeadWordMeter* meter);

bool CompileIndex(std::string_view fileName, const IndexSource& index, int lessonCount,
                  std::vector<std::uint8_t>* document, DropCounts* drops, SourceError* error);
// The same, going on after a bad entry: every fault is added to *errors.
bool CompileIndex(std::string_view fileName, const IndexSource& index, int lessonCount,
                  std::vector<std::uint8_t>* document, DropCounts* drops,
                  std::vector<SourceError>* errors);

// The paragraphs of a document, for a dump. Returns false when the document is
// not well formed (no terminator inside it), with *problem describing it;
// paragraphs whose text a source could not give back are listed in *problem
// as warnings ("paragraph 3: ...") while the result is still true.
bool DecompileLesson(std::span<const std::uint8_t> document, LessonSource* out,
                     std::string* problem);
bool DecompileIndex(std::span<const std::uint8_t> document, IndexSource* out,
                    std::string* problem);

// The heading id of the index record at `position` (counted from 0).
constexpr std::uint16_t HeadingId(std::size_t position) {
  return static_cast<std::uint16_t>(0x8000u | (0x3FFEu - position));
}

}  // namespace course
