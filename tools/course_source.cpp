/*
 * Reads lesson and index source text into LessonSource and IndexSource records, and writes those
 * records back in the same form. ForEachLine drops a byte-order mark, splits the bytes into lines,
 * decodes UTF-8 and skips blank and comment lines. Split cuts each remaining line at its first ':'
 * into space-separated head tokens and the text, and the two parsers read those tokens into a
 * paragraph or an entry. Parsing carries on after a bad line, so every fault is collected with its
 * file, line and column. The writers emit only what differs from the defaults the parsers assume,
 * so parsing their output gives the same records.
 */
#include "tools/course_source.h"

#include <array>
#include <cstdio>

#include "content/article_document.h"
#include "tools/course_text.h"

namespace course {
namespace {

// StyleName and ParseStyle both search this table, so a value listed here dumps by its name and
// any other value dumps as hex.
constexpr std::array<NamedStyle, 9> kStyleTable = {{
    {"heading", 0xDC},       // large, bold, centred, right-to-left, blank row
    {"heading-ltr", 0xCC},   // the same, left-to-right
    {"centre", 0xD1},        // plain, centred, right-to-left, blank row
    {"centre-ltr", 0xC1},    // the same, left-to-right
    {"small-centre", 0xD2},  // small, centred, right-to-left, blank row
    {"small-right", 0xB2},   // small, right-aligned, right-to-left, blank row
    {"rule", 0xC7},          // centred separator with a blank row
    {"text", 0xB1},          // plain, right-aligned, right-to-left, blank row
    {"text-ltr", 0x81},      // plain, left-aligned, left-to-right, blank row
}};

std::string Hex2(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%02X", value);
  return buffer;
}

// A number 0..max in decimal or 0x hex.
bool ParseNumber(std::string_view token, unsigned max, unsigned* out) {
  if (token.empty()) return false;
  unsigned base = 10;
  // A 0x prefix needs at least one digit after it: "0x" alone stays decimal and then fails on 'x',
  // while "0x1F" gives 31.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    base = 16;
    token.remove_prefix(2);
  }
  unsigned long value = 0;
  for (char c : token) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    value = value * base + digit;
    // Checking against max after every digit keeps the value at most max * base + 15, so it cannot
    // overflow; "300" with max 255 fails at its third digit.
    if (value > max) return false;
  }
  *out = static_cast<unsigned>(value);
  return true;
}

// One content line cut into its head tokens and its text.
struct SplitLine {
  std::vector<std::pair<std::string, int>> tokens;  // token, column
  std::u32string text;
  int textColumn = 0;
};

// A source file's lines, decoded. Calls `visit(lineNumber, line)` for every
// line that is not blank or a comment; stops at the first false.
template <typename Visit>
bool ForEachLine(std::string_view fileName, std::string_view bytes,
                 std::vector<SourceError>* errors, Visit visit) {
  SourceError lineError;
  SourceError* error = &lineError;
  bool ok = true;
  // A UTF-8 byte-order mark at the start of the file is dropped.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  int lineNumber = 0;
  std::size_t start = 0;
  // Line numbers count every line, blank and comment lines included, so errors point into the file
  // as written; a final newline does not add an empty line.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::u32string line;
    std::size_t bad = 0;
    // The error column counts characters, not bytes: the valid prefix before the bad byte is
    // decoded again, so two good characters and then a bad byte give column 3.
    if (!DecodeUtf8(raw, &line, &bad)) {
      std::u32string before;
      std::size_t ignored = 0;
      DecodeUtf8(raw.substr(0, bad), &before, &ignored);
      errors->push_back(SourceError{std::string(fileName), lineNumber,
                                    static_cast<int>(before.size()) + 1, "not valid UTF-8"});
      ok = false;
      continue;
    }
    std::size_t first = line.find_first_not_of(U' ');
    // Only spaces count as blank, and a line whose first non-space character is '#' is a comment.
    if (first == std::u32string::npos || line[first] == U'#') continue;
    // A failing visitor fills the shared error, which is recorded, and the next line is still
    // read.
    if (!visit(lineNumber, line, error)) {
      errors->push_back(*error);
      ok = false;
    }
  }
  return ok;
}

bool Split(std::string_view fileName, int lineNumber, const std::u32string& line, SplitLine* out,
           SourceError* error) {
  auto fail = [&](int column, std::string message) {
    *error = SourceError{std::string(fileName), lineNumber, column, std::move(message)};
    return false;
  };
  // The first ':' ends the head, so the text itself may contain colons.
  const std::size_t colon = line.find(U':');
  if (colon == std::u32string::npos) {
    return fail(0, "no ':' after the head of the line (write \"STYLE: TEXT\")");
  }
  std::vector<std::pair<std::string, int>> tokens;
  std::size_t i = 0;
  while (i < colon) {
    if (line[i] == U' ') {
      ++i;
      continue;
    }
    std::size_t end = i;
    std::string token;
    while (end < colon && line[end] != U' ') {
      // Head tokens must be printable ASCII without spaces; anything else is refused at its
      // 1-based column.
      if (line[end] > 0x7E || line[end] < 0x21) {
        return fail(static_cast<int>(end) + 1,
                    DescribeChar(line[end]) + " in the head of the line, before ':'");
      }
      token.push_back(static_cast<char>(line[end]));
      ++end;
    }
    tokens.emplace_back(std::move(token), static_cast<int>(i) + 1);
    i = end;
  }
  if (tokens.empty()) return fail(static_cast<int>(colon) + 1, "nothing before ':'");
  out->tokens = std::move(tokens);
  // A colon at the very end of the line gives an empty text, which is the form AppendText writes
  // for one.
  if (colon + 1 == line.size()) {
    out->text.clear();
    out->textColumn = static_cast<int>(colon) + 2;
    return true;
  }
  // Exactly one space is taken after ':'; any further spaces belong to the text.
  if (line[colon + 1] != U' ') {
    return fail(static_cast<int>(colon) + 2, "':' must be followed by one space and the text");
  }
  out->text = line.substr(colon + 2);
  // In "text: hi" the colon is at index 4, so the text starts at column 7.
  out->textColumn = static_cast<int>(colon) + 3;
  return true;
}

bool ParseStyle(const std::string& token, std::uint8_t* out) {
  for (const NamedStyle& named : kStyleTable) {
    if (token == named.name) {
      *out = named.value;
      return true;
    }
  }
  unsigned value = 0;
  // Names are tried before numbers; a number from 1 to 255, in decimal or hex, is accepted and 0
  // is refused.
  if (!ParseNumber(token, 255, &value) || value == 0) return false;
  *out = static_cast<std::uint8_t>(value);
  return true;
}

std::string KnownStyles() {
  std::string names;
  for (const NamedStyle& named : kStyleTable) {
    if (!names.empty()) names += ", ";
    names += named.name;
  }
  return names;
}

void AppendText(std::string* out, const std::u32string& text) {
  if (text.empty()) {
    *out += ":\n";
  } else {
    *out += ": ";
    *out += EncodeUtf8(text);
    *out += '\n';
  }
}

}  // namespace

const std::span<const NamedStyle> kStyleNames{kStyleTable};

// The result reads file:line:column: message; a line of 0 leaves out both numbers, and a column of
// 0 leaves out the column.
std::string SourceError::Format() const {
  std::string text = file;
  if (line > 0) {
    text += ':' + std::to_string(line);
    if (column > 0) text += ':' + std::to_string(column);
  }
  text += ": " + message;
  return text;
}

std::string StyleName(std::uint8_t style) {
  for (const NamedStyle& named : kStyleTable) {
    if (named.value == style) return named.name;
  }
  // Hex output such as 0x9F reads back through ParseStyle, so unnamed styles survive a round trip.
  return Hex2(style);
}

bool ParseLessonSource(std::string_view fileName, std::string_view bytes, LessonSource* out,
                       std::vector<SourceError>* errors) {
  out->paragraphs.clear();
  return ForEachLine(fileName, bytes, errors, [&](int lineNumber, const std::u32string& line,
                                                 SourceError* error) {
    SplitLine split;
    if (!Split(fileName, lineNumber, line, &split, error)) return false;
    auto fail = [&](int column, std::string message) {
      *error = SourceError{std::string(fileName), lineNumber, column, std::move(message)};
      return false;
    };
    SourceParagraph paragraph;
    paragraph.line = lineNumber;
    paragraph.textColumn = split.textColumn;
    paragraph.text = split.text;
    const auto& [styleToken, styleColumn] = split.tokens[0];
    if (!ParseStyle(styleToken, &paragraph.style)) {
      return fail(styleColumn, "unknown style '" + styleToken + "': a name (" + KnownStyles() +
                                   ") or a number from 1 to 255");
    }
    const auto& tokens = split.tokens;
    std::size_t next = 1;
    bool haveParam = false;
    bool haveIndent = false;
    bool haveLead = false;
    unsigned value = 0;
    // A bare number right after the style is the whole param, and indent or lead cannot be added
    // to it.
    if (next < tokens.size() && ParseNumber(tokens[next].first, 255, &value)) {
      paragraph.param = static_cast<std::uint8_t>(value);
      haveParam = true;
      ++next;
    }
    while (next < tokens.size()) {
      const auto& [word, column] = tokens[next];
      if (word == "continues") {
        if (paragraph.continues) return fail(column, "'continues' given twice");
        paragraph.continues = true;
        ++next;
        continue;
      }
      // A second token that starts with a digit but did not parse, such as 300 or 12a, is reported
      // as a bad param rather than as an unexpected word.
      if (next == 1 && !word.empty() && word[0] >= '0' && word[0] <= '9') {
        return fail(column, "param '" + word + "' is not a number from 0 to 255");
      }
      if (word != "indent" && word != "lead") {
        return fail(column, "unexpected '" + word +
                                "': after the style come a param (0 to 255), or 'indent N', "
                                "'lead L' and 'continues'");
      }
      if (haveParam) {
        return fail(column, "'" + word + "' with a param: give the param as a number or by its "
                                         "parts, not both");
      }
      const bool indent = word == "indent";
      if ((indent && haveIndent) || (!indent && haveLead)) {
        return fail(column, "'" + word + "' given twice");
      }
      // indent fills the low six bits (0-63) and lead the top two (1-3), each keeping the other's
      // bits: indent 5 with lead 2 gives 2 << 6 | 5 = 0x85.
      const unsigned max = indent ? 63 : 3;
      if (next + 1 >= tokens.size() || !ParseNumber(tokens[next + 1].first, max, &value) ||
          (!indent && value == 0)) {
        return fail(next + 1 < tokens.size() ? tokens[next + 1].second : column,
                    indent ? "'indent' needs a number of pixels from 0 to 63"
                           : "'lead' needs the hanging level, 1 to 3");
      }
      if (indent) {
        paragraph.param = static_cast<std::uint8_t>((paragraph.param & 0xC0u) | value);
        haveIndent = true;
      } else {
        paragraph.param = static_cast<std::uint8_t>((paragraph.param & 0x3Fu) | value << 6);
        haveLead = true;
      }
      next += 2;
    }
    // Any of these flags means a second token exists, so tokens[1] is in range.
    if ((haveIndent || haveLead || paragraph.continues) && IsSeparatorStyle(paragraph.style)) {
      return fail(tokens[1].second, "a rule has no indent, lead word or continuation: its param "
                                    "is the rule's length");
    }
    out->paragraphs.push_back(std::move(paragraph));
    return true;
  });
}

bool ParseIndexSource(std::string_view fileName, std::string_view bytes, IndexSource* out,
                      std::vector<SourceError>* errors) {
  out->entries.clear();
  return ForEachLine(fileName, bytes, errors, [&](int lineNumber, const std::u32string& line,
                                                 SourceError* error) {
    SplitLine split;
    if (!Split(fileName, lineNumber, line, &split, error)) return false;
    auto fail = [&](int column, std::string message) {
      *error = SourceError{std::string(fileName), lineNumber, column, std::move(message)};
      return false;
    };
    SourceIndexEntry entry;
    entry.line = lineNumber;
    entry.textColumn = split.textColumn;
    entry.text = split.text;
    const auto& tokens = split.tokens;
    std::size_t next = 1;
    // Each kind sets its default style and level; a later 'level' or 'style' pair overrides them,
    // each at most once.
    if (tokens[0].first == "heading") {
      entry.kind = IndexEntryKind::kHeading;
      entry.style = kHeadingStyle;
      entry.level = kHeadingLevel;
    } else if (tokens[0].first == "lesson" || tokens[0].first == "entry") {
      const bool lesson = tokens[0].first == "lesson";
      entry.kind = lesson ? IndexEntryKind::kLesson : IndexEntryKind::kEntry;
      entry.style = lesson ? kLessonEntryStyle : kOtherEntryStyle;
      entry.level = lesson ? kLessonEntryLevel : kOtherEntryLevel;
      unsigned number = 0;
      // Lesson numbers run from 1 to 0x3FFF and entry ids from 0 to 0xFFFF; whether the lesson
      // exists in the course is left to the compiler.
      const unsigned max = lesson ? 0x3FFF : 0xFFFF;
      if (tokens.size() < 2 || !ParseNumber(tokens[1].first, max, &number) ||
          (lesson && number == 0)) {
        return fail(tokens.size() < 2 ? tokens[0].second : tokens[1].second,
                    lesson ? "'lesson' needs the lesson's number (1 and up)"
                           : "'entry' needs its id, a number from 0 to 0xFFFF");
      }
      entry.number = static_cast<std::uint16_t>(number);
      next = 2;
    } else {
      return fail(tokens[0].second, "unknown entry '" + tokens[0].first +
                                        "': write heading, lesson N or entry ID");
    }
    bool haveLevel = false;
    bool haveStyle = false;
    while (next < tokens.size()) {
      const auto& [word, column] = tokens[next];
      // Pairs must be complete, so a trailing 'level' or 'style' with no value is reported at the
      // word itself.
      if ((word != "level" && word != "style") || next + 1 >= tokens.size()) {
        return fail(column, "expected 'level N' or 'style S', found '" + word + "'");
      }
      const auto& [value, valueColumn] = tokens[next + 1];
      if (word == "level") {
        unsigned level = 0;
        if (haveLevel || !ParseNumber(value, 255, &level)) {
          return fail(valueColumn, haveLevel ? "level given twice"
                                             : "level '" + value + "' is not a number from 0 to 255");
        }
        entry.level = static_cast<std::uint8_t>(level);
        haveLevel = true;
      } else {
        if (haveStyle || !ParseStyle(value, &entry.style)) {
          return fail(valueColumn, haveStyle ? "style given twice"
                                             : "unknown style '" + value +
                                                   "': a name or a number from 1 to 255");
        }
        haveStyle = true;
      }
      next += 2;
    }
    out->entries.push_back(std::move(entry));
    return true;
  });
}

std::string WriteLessonSource(const LessonSource& lesson) {
  std::string out;
  for (const SourceParagraph& paragraph : lesson.paragraphs) {
    out += StyleName(paragraph.style);
    // A separator's param is written as a bare number, and any other paragraph's param as its
    // indent and lead parts, so "text 133" dumps as "text indent 5 lead 2", which parses to the
    // same param.
    if (IsSeparatorStyle(paragraph.style)) {
      if (paragraph.param != 0) out += ' ' + std::to_string(paragraph.param);
    } else {
      if ((paragraph.param & 0x3F) != 0) out += " indent " + std::to_string(paragraph.param & 0x3F);
      if (LeadLevel(paragraph.param) != 0) out += " lead " + std::to_string(LeadLevel(paragraph.param));
    }
    if (paragraph.continues) out += " continues";
    AppendText(&out, paragraph.text);
  }
  return out;
}

bool ParseLessonSource(std::string_view fileName, std::string_view bytes, LessonSource* out,
                       SourceError* error) {
  std::vector<SourceError> errors;
  if (ParseLessonSource(fileName, bytes, out, &errors)) return true;
  *error = errors.front();
  return false;
}

bool ParseIndexSource(std::string_view fileName, std::string_view bytes, IndexSource* out,
                      SourceError* error) {
  std::vector<SourceError> errors;
  if (ParseIndexSource(fileName, bytes, out, &errors)) return true;
  *error = errors.front();
  return false;
}

std::string WriteIndexSource(const IndexSource& index) {
  std::string out;
  for (const SourceIndexEntry& entry : index.entries) {
    // These are the defaults the parser gives an entry of kind kEntry; the other kinds replace
    // them below.
    std::uint8_t style = kOtherEntryStyle;
    std::uint8_t level = kOtherEntryLevel;
    switch (entry.kind) {
      case IndexEntryKind::kHeading:
        out += "heading";
        style = kHeadingStyle;
        level = kHeadingLevel;
        break;
      case IndexEntryKind::kLesson:
        out += "lesson " + std::to_string(entry.number);
        style = kLessonEntryStyle;
        level = kLessonEntryLevel;
        break;
      case IndexEntryKind::kEntry: {
        char id[16];
        // Entry ids are written as four hex digits, such as entry 0x002A, which ParseNumber reads
        // back.
        std::snprintf(id, sizeof id, "entry 0x%04X", static_cast<unsigned>(entry.number));
        out += id;
        break;
      }
    }
    // Level and style appear only when they differ from the kind's default, so parsing the output
    // restores them.
    if (entry.level != level) out += " level " + std::to_string(entry.level);
    if (entry.style != style) out += " style " + StyleName(entry.style);
    AppendText(&out, entry.text);
  }
  return out;
}

}  // namespace course
