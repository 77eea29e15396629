// Course sources through the compiler: any bytes, read as a lesson file and as
// an index file, are parsed (lines, heads, UTF-8), cut into letter and point
// clusters, ordered by the bidirectional algorithm and compiled, or refused
// with the line of the fault. A compiled document is well formed and within
// 64 KB, and dumping it and compiling the dump gives the same bytes again.
// Covers: tools/course_source.cpp tools/course_text.cpp tools/course_bidi.cpp tools/course_documents.cpp

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/course_documents.h"
#include "tools/course_source.h"

namespace {

void CheckError(const course::SourceError& error, std::size_t lines) {
  if (error.message.empty() || error.line < 0 || static_cast<std::size_t>(error.line) > lines) {
    __builtin_trap();
  }
}

void Lesson(std::string_view text, std::size_t lines) {
  course::LessonSource source;
  course::SourceError error;
  std::vector<std::uint8_t> document;
  course::DropCounts drops;
  if (!course::ParseLessonSource("f.txt", text, &source, &error) ||
      !course::CompileLesson("f.txt", source, &document, &drops, &error)) {
    CheckError(error, lines);
    return;
  }
  if (document.size() > course::kMaxDocumentSize || document.size() < 6) __builtin_trap();
  if (document[document.size() - 1] != 0 || document[document.size() - 2] != 0 ||
      document[document.size() - 3] != 0) {
    __builtin_trap();
  }
  course::LessonSource back;
  std::string problem;
  if (!course::DecompileLesson(document, &back, &problem)) __builtin_trap();
  if (!problem.empty()) __builtin_trap();  // what the compiler made, a dump gives back
  const std::string dumped = course::WriteLessonSource(back);
  course::LessonSource again;
  std::vector<std::uint8_t> second;
  if (!course::ParseLessonSource("d.txt", dumped, &again, &error) ||
      !course::CompileLesson("d.txt", again, &second, nullptr, &error) || second != document) {
    __builtin_trap();
  }
}

void Index(std::string_view text, std::size_t lines) {
  course::IndexSource source;
  course::SourceError error;
  std::vector<std::uint8_t> document;
  if (!course::ParseIndexSource("f.txt", text, &source, &error) ||
      !course::CompileIndex("f.txt", source, 245, &document, nullptr, &error)) {
    CheckError(error, lines);
    return;
  }
  if (document.size() > course::kMaxDocumentSize) __builtin_trap();
  course::IndexSource back;
  std::string problem;
  if (!course::DecompileIndex(document, &back, &problem) || !problem.empty()) __builtin_trap();
  const std::string dumped = course::WriteIndexSource(back);
  course::IndexSource again;
  std::vector<std::uint8_t> second;
  if (!course::ParseIndexSource("d.txt", dumped, &again, &error) ||
      !course::CompileIndex("d.txt", again, 245, &second, nullptr, &error) || second != document) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 70000) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  Lesson(text, lines);
  Index(text, lines);
  return 0;
}
