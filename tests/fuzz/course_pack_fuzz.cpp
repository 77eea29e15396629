// Course packs as `corvella-course list` and `dump` read them: any bytes are
// either refused as a pack or listed resource by resource, each damaged
// resource named, and every lesson and the index dumped or refused.
// Covers: tools/course_pack.cpp tools/course_report.cpp tools/course_documents.cpp content/lesson_container.cpp content/palmdoc_decode.cpp

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/lesson_container.h"
#include "tools/course_pack.h"
#include "tools/course_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> pack(data, size);
  std::string table;
  std::vector<std::string> faults;
  const bool listed = course::ListPack(pack, &table, &faults);
  if (listed != faults.empty()) __builtin_trap();
  std::vector<course::PackedResource> resources;
  std::string error;
  if (!course::ReadPack(pack, &resources, &error)) {
    if (!table.empty() || faults.size() != 1) __builtin_trap();
    return 0;
  }
  // A header line, a line per resource and the totals.
  std::size_t lines = 0;
  for (char c : table) lines += c == '\n' ? 1 : 0;
  if (lines != resources.size() + 2) __builtin_trap();
  // Dump what the pack holds (and one lesson it may not hold).
  std::vector<int> lessons = {kIndexLesson, 1};
  for (const course::PackedResource& resource : resources) {
    const int lesson = static_cast<int>(resource.number) - 1000;
    if (lesson >= 1 && lesson <= kLessonCount && lessons.size() < 8) lessons.push_back(lesson);
  }
  for (int lesson : lessons) {
    std::string text;
    std::string problem;
    if (!course::DumpPack(pack, lesson, &text, &problem) && problem.empty()) __builtin_trap();
  }
  return 0;
}
