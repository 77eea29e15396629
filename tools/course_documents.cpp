#include "tools/course_documents.h"

#include <algorithm>

#include "content/article_document.h"
#include "tools/course_bidi.h"

namespace course {
namespace {

// The stored bytes of one paragraph's text.
bool StoreText(std::string_view fileName, int line, int column, const std::u32string& text,
               bool rightToLeft, std::string* stored, DropCounts* drops, SourceError* error) {
  // Text becomes clusters first; a right-to-left paragraph is then stored by StoreRightToLeft, and
  // a left-to-right one is the plain concatenation of its clusters' bytes.
  std::vector<BookCluster> clusters;
  auto fail = [&](const TextError& textError) {
    *error = SourceError{std::string(fileName), line, textError.column, textError.message};
    return false;
  };
  if (auto textError = TextToClusters(text, rightToLeft, column, &clusters, drops)) {
    return fail(*textError);
  }
  if (rightToLeft) {
    if (auto textError = StoreRightToLeft(clusters, stored)) return fail(*textError);
  } else {
    stored->clear();
    for (const BookCluster& cluster : clusters) *stored += cluster.bytes;
  }
  return true;
}

std::u32string TextOf(std::span<const std::uint8_t> bytes, bool rightToLeft, bool* faithful) {
  std::string stored(bytes.begin(), bytes.end());
  if (rightToLeft) return StoredRightToLeftToText(stored, faithful);
  std::u32string text;
  // Left-to-right bytes 0x20 to 0x7E map to the same code point; any other byte becomes U+FFFD and
  // clears *faithful, which this function never sets back to true, so callers start it at true.
  for (std::uint8_t b : bytes) {
    if (b < 0x20 || b > 0x7E) {
      *faithful = false;
      text.push_back(0xFFFD);
    } else {
      text.push_back(b);
    }
  }
  return text;
}

void Warn(std::string* problem, const std::string& what) {
  // Problems are joined one per line.
  if (!problem->empty()) *problem += '\n';
  *problem += what;
}

}  // namespace

bool CompileLesson(std::string_view fileName, const LessonSource& lesson,
                   std::vector<std::uint8_t>* document, DropCounts* drops, SourceError* error) {
  std::vector<SourceError> errors;
  if (CompileLesson(fileName, lesson, document, drops, &errors, nullptr, nullptr)) return true;
  *error = errors.front();
  return false;
}

bool CompileLesson(std::string_view fileName, const LessonSource& lesson,
                   std::vector<std::uint8_t>* document, DropCounts* drops,
                   std::vector<SourceError>* errors, std::vector<SourceError>* warnings,
                   LeadWordMeter* meter) {
  document->clear();
  // errors may already hold faults from the parser, so only faults added by this call decide the
  // result.
  const std::size_t errorsBefore = errors->size();
  auto fault = [&](int line, int column, std::string message) {
    errors->push_back(SourceError{std::string(fileName), line, column, std::move(message)});
  };
  auto warn = [&](int line, int column, std::string message) {
    if (warnings != nullptr) {
      warnings->push_back(
          SourceError{std::string(fileName), line, column, "warning: " + std::move(message)});
    }
  };
  if (lesson.paragraphs.empty()) {
    fault(0, 0, "the lesson has no paragraph");
    return false;
  }
  bool first = true;
  bool lineMade = false;  // a record before this one made a line
  bool tooLong = false;
  for (const SourceParagraph& paragraph : lesson.paragraphs) {
    std::string stored;
    SourceError textError;
    const bool rightToLeft = (paragraph.style & kStyleRightToLeft) != 0;
    const bool separator = IsSeparatorStyle(paragraph.style);
    if (!StoreText(fileName, paragraph.line, paragraph.textColumn, paragraph.text, rightToLeft,
                   &stored, drops, &textError)) {
      errors->push_back(textError);
      // A paragraph whose text failed still counts as the first, so the empty-first-paragraph rule
      // is not applied to the one after it.
      first = false;
      continue;
    }
    const int level = separator ? 0 : LeadLevel(paragraph.param);
    // A separator has no lead level; text on it is a fault when param is 0 and only a warning
    // otherwise.
    if (separator && !stored.empty()) {
      if (paragraph.param == 0) {
        fault(paragraph.line, paragraph.textColumn,
              "a rule with param 0 takes no text (and a rule's text is never shown)");
      } else {
        warn(paragraph.line, paragraph.textColumn, "a rule's text is never shown");
      }
    }
    if (first && !separator && stored.empty()) {
      fault(paragraph.line, 0,
            "the first paragraph must have a text (or be a separator): the reader refuses a "
            "lesson that starts with an empty paragraph");
    }
    if (paragraph.continues) {
      if (level == 0) {
        fault(paragraph.line, 0,
              "'continues' needs a lead level ('lead 1' to 'lead 3'): only such a paragraph can "
              "continue the one before it");
      } else if (!lineMade) {
        fault(paragraph.line, 0,
              "'continues' on a paragraph with nothing laid out before it: there is nothing to "
              "continue");
      }
      stored.insert(stored.begin(), ' ');
    } else if (level != 0 && lineMade && !stored.empty() && stored.front() == ' ') {
      fault(paragraph.line, paragraph.textColumn,
            std::string("the text ") + (rightToLeft ? "ends" : "begins") +
                " with a space, which would make this paragraph a continuation of the one before "
                "it: remove the space, or write 'continues' after the style if that is meant");
    }
    if (level != 0 && !paragraph.continues && meter != nullptr) {
      // The lead word: the first word in reading order.
      std::string reading = stored;
      if (rightToLeft) std::reverse(reading.begin(), reading.end());
      const std::size_t start = reading.find_first_not_of(' ');
      if (start != std::string::npos) {
        std::string word = reading.substr(start, reading.find(' ', start) - start);
        if (rightToLeft) std::reverse(word.begin(), word.end());
        const int width = meter->Width(paragraph.style, word);
        const int area = meter->HangingWidth(paragraph.style, level);
        if (width > area) {
          warn(paragraph.line, paragraph.textColumn,
               "the lead word is " + std::to_string(width) + " pixels wide, wider than its " +
                   "hanging area of " + std::to_string(area) + " pixels (lead " +
                   std::to_string(level) + ") at the default font (" + meter->Describe() +
                   "); a higher lead level gives it more room");
        }
      }
    }
    first = false;
    // A line is made by a separator with a nonzero param, or by a paragraph with any non-space
    // character; this state decides whether later continuations are allowed.
    if (separator ? paragraph.param != 0 : stored.find_first_not_of(' ') != std::string::npos) {
      lineMade = true;
    }
    document->push_back(paragraph.style);
    document->push_back(paragraph.param);
    document->insert(document->end(), stored.begin(), stored.end());
    document->push_back(0);
    // The 3 reserves room for the terminator added at the end; tooLong keeps this fault to a
    // single report per lesson.
    if (!tooLong && document->size() + 3 > kMaxDocumentSize) {
      fault(paragraph.line, 0,
            "the lesson grows past " + std::to_string(kMaxDocumentSize) +
                " bytes here; a document must stay below 64 KB");
      tooLong = true;
    }
  }
  // No partial document is left behind when this call raised any fault.
  if (errors->size() != errorsBefore) {
    document->clear();
    return false;
  }
  document->insert(document->end(), {0, 0, 0});
  return true;
}

bool CompileIndex(std::string_view fileName, const IndexSource& index, int lessonCount,
                  std::vector<std::uint8_t>* document, DropCounts* drops, SourceError* error) {
  std::vector<SourceError> errors;
  if (CompileIndex(fileName, index, lessonCount, document, drops, &errors)) return true;
  *error = errors.front();
  return false;
}

bool CompileIndex(std::string_view fileName, const IndexSource& index, int lessonCount,
                  std::vector<std::uint8_t>* document, DropCounts* drops,
                  std::vector<SourceError>* errors) {
  document->clear();
  const std::size_t errorsBefore = errors->size();
  auto fault = [&](int line, int column, std::string message) {
    errors->push_back(SourceError{std::string(fileName), line, column, std::move(message)});
  };
  if (index.entries.empty()) {
    fault(0, 0, "the index has no entry");
    return false;
  }
  // 0x3FFE is 16382 entries, so the largest accepted index has 16381.
  if (index.entries.size() >= 0x3FFE) {
    fault(0, 0, "the index has " + std::to_string(index.entries.size()) +
                    " entries; headings are numbered by position, so at most 16381");
    return false;
  }
  bool tooLong = false;
  for (std::size_t position = 0; position < index.entries.size(); ++position) {
    const SourceIndexEntry& entry = index.entries[position];
    std::string stored;
    SourceError textError;
    // Index text is always stored in right-to-left form.
    if (!StoreText(fileName, entry.line, entry.textColumn, entry.text, true, &stored, drops,
                   &textError)) {
      errors->push_back(textError);
      continue;
    }
    if (stored.empty()) fault(entry.line, 0, "an index entry needs a text");
    std::uint16_t id = entry.number;
    switch (entry.kind) {
      case IndexEntryKind::kHeading: {
        // A heading's id comes from its position, not from the source; the next entry must have a
        // strictly greater level, so a heading that comes last always fails this check.
        id = HeadingId(position);
        const bool deeper = position + 1 < index.entries.size() &&
                            index.entries[position + 1].level > entry.level;
        if (!deeper) {
          fault(entry.line, 0,
                "a heading must be followed by an entry of a deeper level (its section)");
        }
        break;
      }
      case IndexEntryKind::kLesson:
        if (entry.number < 1 || entry.number > lessonCount) {
          fault(entry.line, 0, "lesson " + std::to_string(entry.number) +
                                   " is not in the course (1 to " + std::to_string(lessonCount) +
                                   ")");
        }
        // A lesson link keeps its number in the id with kIndexIdLink set; a plain entry keeps its
        // number unchanged.
        id = static_cast<std::uint16_t>(kIndexIdLink | entry.number);
        break;
      case IndexEntryKind::kEntry:
        break;
    }
    // The id is written low byte first.
    document->push_back(static_cast<std::uint8_t>(id & 0xFF));
    document->push_back(static_cast<std::uint8_t>(id >> 8));
    document->push_back(entry.style);
    document->push_back(entry.level);
    document->insert(document->end(), stored.begin(), stored.end());
    document->push_back(0);
    // The 5 reserves room for the index terminator; the fault is raised once.
    if (!tooLong && document->size() + 5 > kMaxDocumentSize) {
      fault(entry.line, 0, "the index grows past " + std::to_string(kMaxDocumentSize) +
                               " bytes here; a document must stay below 64 KB");
      tooLong = true;
    }
  }
  if (errors->size() != errorsBefore) {
    document->clear();
    return false;
  }
  document->insert(document->end(), {0, 0, 0, 0, 0});
  return true;
}

bool DecompileLesson(std::span<const std::uint8_t> document, LessonSource* out,
                     std::string* problem) {
  out->paragraphs.clear();
  problem->clear();
  int number = 0;
  bool lineMade = false;
  const std::size_t end = ForEachParagraph(document, [&](const ParagraphRecord& record) {
    ++number;
    SourceParagraph paragraph;
    paragraph.style = record.style;
    paragraph.param = record.param;
    bool faithful = true;
    std::span<const std::uint8_t> text = document.subspan(record.textOffset, record.textLength);
    const bool separator = IsSeparatorStyle(record.style);
    // The same rule CompileLesson uses to add a continuation's space: a lead paragraph after a
    // line has been made whose text starts with a space becomes 'continues', and that space is
    // dropped.
    if (!separator && LeadLevel(record.param) != 0 && lineMade && !text.empty() &&
        text.front() == ' ') {
      paragraph.continues = true;
      text = text.subspan(1);
    }
    // lineMade is updated by the same test as in CompileLesson, so later records are judged as
    // they were when compiled.
    if (separator ? record.param != 0
                  : std::find_if(text.begin(), text.end(), [](std::uint8_t b) { return b != ' '; }) !=
                        text.end()) {
      lineMade = true;
    }
    paragraph.text = TextOf(text, (record.style & kStyleRightToLeft) != 0, &faithful);
    if (!faithful) {
      Warn(problem, "paragraph " + std::to_string(number) +
                        ": its text cannot be written back exactly as a source");
    }
    out->paragraphs.push_back(std::move(paragraph));
    return true;
  });
  // The record walk must stop on a zero byte that lies inside the document.
  if (end >= document.size() || document[end] != 0) {
    Warn(problem, "the document has no terminator inside its bytes");
    return false;
  }
  return true;
}

bool DecompileIndex(std::span<const std::uint8_t> document, IndexSource* out,
                    std::string* problem) {
  out->entries.clear();
  problem->clear();
  std::size_t position = 0;
  const std::size_t end = ForEachIndexRecord(document, [&](const IndexRecord& record) {
    SourceIndexEntry entry;
    entry.style = record.style;
    entry.level = record.level;
    // The heading test comes first: an id equal to this position's HeadingId is a heading whatever
    // its bits would mean otherwise.
    if (record.id == HeadingId(position)) {
      entry.kind = IndexEntryKind::kHeading;
    } else if ((record.id & 0xC000) == kIndexIdLink && (record.id & kIndexIdNumberMask) != 0) {
      entry.kind = IndexEntryKind::kLesson;
      entry.number = static_cast<std::uint16_t>(record.id & kIndexIdNumberMask);
    } else {
      entry.kind = IndexEntryKind::kEntry;
      entry.number = record.id;
    }
    bool faithful = true;
    entry.text = TextOf(document.subspan(record.textOffset, record.textLength), true, &faithful);
    if (!faithful) {
      Warn(problem, "entry " + std::to_string(position + 1) +
                        ": its text cannot be written back exactly as a source");
    }
    out->entries.push_back(std::move(entry));
    ++position;
    return true;
  });
  // The third byte after the offset where the record walk stops must exist and be zero.
  if (end + 2 >= document.size() || document[end + 2] != 0) {
    Warn(problem, "the index has no terminator inside its bytes");
    return false;
  }
  return true;
}

}  // namespace course
