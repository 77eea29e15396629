/*
 * Reads a course folder, checks that it holds the expected lesson files and the index, then
 * compiles, compresses and wraps each document into a resource. BuildCourse first judges the
 * folder listing as a whole and stops if anything is wrong; only then does it run one shared build
 * step per file, lessons in ascending number and the index last, so resources and stats come out
 * in that order. Each step parses the source, compiles it with the course_documents functions, and
 * hands the bytes to PackDocument, which decodes the compressed stream again before wrapping it.
 * Faults from every file are collected rather than stopping at the first.
 */
#include "tools/course_build.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "content/article_document.h"
#include "content/lesson_container.h"
#include "content/palmdoc.h"
#include "tools/course_documents.h"
#include "tools/course_source.h"

namespace course {
namespace {

// "lesson-NNN.txt" -> NNN, or 0 when the name is not of that form.
int LessonNumberOf(const std::string& name) {
  // The name must be exactly 14 characters: "lesson-" (7), three digits, ".txt" (4). For
  // "lesson-007.txt" the loop below gives 0, then 0, then 7.
  if (name.size() != 14 || name.compare(0, 7, "lesson-") != 0 || name.compare(10, 4, ".txt") != 0) {
    return 0;
  }
  int number = 0;
  for (std::size_t i = 7; i < 10; ++i) {
    // A non-digit in any of the three places gives 0, which callers treat as "not a lesson"
    // because lesson numbers start at 1.
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

}  // namespace

std::string LessonFileName(int lesson) {
  char name[32];
  // %03d pads to at least three digits, so 7 becomes "lesson-007.txt".
  std::snprintf(name, sizeof name, "lesson-%03d.txt", lesson);
  return name;
}

bool PackDocument(std::span<const std::uint8_t> document, int lesson,
                  std::vector<std::uint8_t>* resource, std::size_t* packedLength,
                  std::string* error) {
  if (document.empty() || document.size() > kMaxDocumentSize) {
    *error = "a document must be 1 to " + std::to_string(kMaxDocumentSize) + " bytes long";
    return false;
  }
  const std::vector<std::uint8_t> packed = PalmDocCompress(document);
  // The compressor is ours, but what ships must decode: check it here.
  std::vector<std::uint8_t> check(document.size());
  // The check buffer is exactly the document's size; the stream passes only if decoding completes,
  // uses every packed byte and reproduces the document byte for byte.
  const PalmDocDecodeResult decoded = PalmDocDecode(packed, check);
  if (!decoded.complete || decoded.consumed != packed.size() ||
      !std::equal(check.begin(), check.end(), document.begin())) {
    *error = "internal error: the compressed stream does not decode to the document";
    return false;
  }
  // The index uses its own fixed pair of reserved words, while a lesson passes the same
  // LessonReserved value for both.
  const bool isIndex = lesson == kIndexLesson;
  *resource = BuildLessonResource(packed, static_cast<std::uint16_t>(document.size()),
                                  isIndex ? kIndexReserved1 : LessonReserved(lesson),
                                  isIndex ? kIndexReserved2 : LessonReserved(lesson));
  // BuildLessonResource signals a stream too large for a container by returning no bytes.
  if (resource->empty()) {
    *error = "the compressed stream (" + std::to_string(packed.size()) +
             " bytes) does not fit a container";
    return false;
  }
  *packedLength = packed.size();
  return true;
}

bool BuildCourse(const std::filesystem::path& folder, int lessonCount, BuiltCourse* out,
                 std::vector<std::string>* errors, LeadWordMeter* meter) {
  *out = BuiltCourse{};
  errors->clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    errors->push_back(folder.string() + ": not a folder");
    return false;
  }
  std::map<int, std::filesystem::path> lessons;
  bool haveIndex = false;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = item.path().filename().string();
    // Only names ending in .txt are judged; any other file is skipped without a message.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
    if (name == kIndexFileName) {
      haveIndex = true;
      continue;
    }
    const int number = LessonNumberOf(name);
    // A rejected name (number 0, or above the count) is reported, but the listing goes on so every
    // stray file is named in one run.
    if (number < 1 || number > lessonCount) {
      errors->push_back(item.path().string() + ": not a lesson of this course (lessons are " +
                        LessonFileName(1) + " to " + LessonFileName(lessonCount) +
                        ", the index is " + kIndexFileName + ")");
      continue;
    }
    // Keyed by number, so the later build loop runs in ascending lesson order whatever order the
    // directory lists files in.
    lessons[number] = item.path();
  }
  if (ec) errors->push_back(folder.string() + ": cannot list: " + ec.message());
  // Only numbers 1 to lessonCount enter the map, so a smaller size can only mean gaps.
  if (static_cast<int>(lessons.size()) != lessonCount) {
    std::string missing;
    int shown = 0;
    for (int n = 1; n <= lessonCount; ++n) {
      if (lessons.count(n) != 0) continue;
      // shown counts every missing number but only the first five are named; with 8 missing the
      // message lists five names and "and 3 more".
      if (shown++ < 5) missing += (missing.empty() ? "" : ", ") + LessonFileName(n);
    }
    if (shown > 5) missing += " and " + std::to_string(shown - 5) + " more";
    errors->push_back(folder.string() + ": the course has " + std::to_string(lessons.size()) +
                      " lessons, it must have exactly " + std::to_string(lessonCount) +
                      "; missing: " + missing);
  }
  if (!haveIndex) errors->push_back(folder.string() + ": no " + kIndexFileName);
  // Problems with the listing end the build before any source is read.
  if (!errors->empty()) return false;

  auto build = [&](const std::filesystem::path& path, int lesson) {
    std::string text;
    std::string error;
    if (!ReadFile(path, &text, &error)) {
      errors->push_back(error);
      return;
    }
    std::vector<std::uint8_t> document;
    std::vector<SourceError> faults;
    std::vector<SourceError> warnings;
    int records = 0;
    const std::string name = path.string();
    bool compiled = false;
    if (lesson == kIndexLesson) {
      IndexSource index;
      const bool parsed = ParseIndexSource(name, text, &index, &faults);
      // The rules of the whole index (sections, headings) are checked once
      // every line has parsed.
      compiled = parsed && CompileIndex(name, index, lessonCount, &document, &out->drops, &faults);
      records = static_cast<int>(index.entries.size());
    } else {
      LessonSource source;
      const bool parsed = ParseLessonSource(name, text, &source, &faults);
      // Paragraphs that parsed are compiled too, so that their faults are
      // reported with the parser's.
      const bool built = (parsed || !source.paragraphs.empty()) &&
                         CompileLesson(name, source, &document, &out->drops, &faults, &warnings,
                                       meter);
      // A lesson counts as compiled only when parsing and compiling both succeeded, even when
      // compilation ran over a partial parse.
      compiled = parsed && built;
      records = static_cast<int>(source.paragraphs.size());
    }
    for (const SourceError& warning : warnings) out->warnings.push_back(warning.Format());
    // Parser and compiler faults arrive in two batches; sorting by line, then column, puts them in
    // file order, and the stable sort keeps faults at the same position in the order they were
    // raised.
    std::stable_sort(faults.begin(), faults.end(), [](const SourceError& a, const SourceError& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const SourceError& fault : faults) errors->push_back(fault.Format());
    // Warnings and faults are already reported at this point; a file that did not compile adds no
    // resource and no stats.
    if (!compiled) return;
    PackedResource resource;
    resource.number = static_cast<std::uint16_t>(LessonResourceNumber(lesson));
    std::size_t packedLength = 0;
    if (!PackDocument(document, lesson, &resource.bytes, &packedLength, &error)) {
      errors->push_back(name + ": " + error);
      return;
    }
    out->stats.push_back(DocumentStats{lesson, document.size(), packedLength, records});
    out->resources.push_back(std::move(resource));
  };
  // Lessons first in ascending order, then the index, giving the order documented for resources
  // and stats.
  for (const auto& [number, path] : lessons) build(path, number);
  build(folder / kIndexFileName, kIndexLesson);
  return errors->empty();
}

}  // namespace course
