#include "tools/course_report.h"

#include <cstdio>

#include "content/article_document.h"
#include "content/lesson_container.h"
#include "content/palmdoc.h"
#include "tools/course_documents.h"
#include "tools/course_pack.h"
#include "tools/course_source.h"

namespace course {
namespace {

bool IsIndexResource(std::uint16_t number) {
  return number == LessonResourceNumber(kIndexLesson);
}

// "lesson 5 (resource 1005)", "the index (resource 32767)", "resource 7".
std::string ResourceName(std::uint16_t number) {
  if (IsIndexResource(number)) return "the index (resource 32767)";
  // Lesson resources are numbered 1000 + n, so 1005 gives lesson 5; a number outside
  // 1..kLessonCount after the subtraction is named as a plain resource that belongs to no lesson.
  const int lesson = static_cast<int>(number) - 1000;
  if (lesson >= 1 && lesson <= kLessonCount) {
    return "lesson " + std::to_string(lesson) + " (resource " + std::to_string(number) + ")";
  }
  return "resource " + std::to_string(number) + " (no lesson of the course)";
}

// The document inside one resource, decompressed and checked; on failure
// *error says which part is damaged.
bool OpenResource(const PackedResource& resource, LessonContainer* container,
                  std::vector<std::uint8_t>* document, std::string* error) {
  const std::string why = ParseLessonResource(resource.bytes, container);
  if (!why.empty()) {
    *error = ResourceName(resource.number) + ": its container is damaged: " + why;
    return false;
  }
  // The document is sized to the plain length the container declares, and the stream must fill it
  // completely.
  document->assign(container->plainLength, 0);
  const PalmDocDecodeResult result = PalmDocDecode(container->stream, *document);
  if (!result.complete) {
    *error = ResourceName(resource.number) + ": its compressed stream is damaged: it gives " +
             std::to_string(result.written) + " of " + std::to_string(container->plainLength) +
             " bytes (stopped at stream byte " + std::to_string(result.consumed) + " of " +
             std::to_string(container->stream.size()) + ")";
    return false;
  }
  return true;
}

std::string Row(const std::string& name, unsigned number, unsigned plain, unsigned packed,
                const std::string& records) {
  char line[128];
  std::snprintf(line, sizeof line, "%-8s %8u %8u %8u %10s\n", name.c_str(), number, plain, packed,
                records.c_str());
  return line;
}

}  // namespace

bool ListPack(std::span<const std::uint8_t> pack, std::string* table,
              std::vector<std::string>* faults) {
  table->clear();
  faults->clear();
  std::vector<PackedResource> resources;
  std::string error;
  if (!ReadPack(pack, &resources, &error)) {
    faults->push_back(error);
    return false;
  }
  char line[128];
  std::snprintf(line, sizeof line, "%-8s %8s %8s %8s %10s\n", "lesson", "resource", "plain", "packed",
                "paragraphs");
  *table += line;
  std::size_t plain = 0;
  std::size_t packed = 0;
  for (const PackedResource& resource : resources) {
    const bool isIndex = IsIndexResource(resource.number);
    const std::string name = isIndex ? std::string("index")
                                     : std::to_string(static_cast<int>(resource.number) - 1000);
    LessonContainer container;
    std::vector<std::uint8_t> document;
    // A damaged resource still gets a row with whatever sizes its container holds, but those sizes
    // are left out of the totals; the total row's resource count still includes it.
    if (!OpenResource(resource, &container, &document, &error)) {
      faults->push_back(error);
      *table += Row(name, resource.number, container.plainLength, container.packedLength,
                    "damaged");
      continue;
    }
    int records = 0;
    std::size_t end = 0;
    if (isIndex) {
      end = ForEachIndexRecord(document, [&](const IndexRecord&) { return ++records, true; });
      // The walk returns the offset where it stopped; a 0 byte must follow at the expected place
      // inside the document (two bytes on for the index, at the offset itself for a lesson), or
      // the records ran without a terminator.
      if (end + 2 >= document.size() || document[end + 2] != 0) {
        faults->push_back(ResourceName(resource.number) +
                          ": its document is damaged: no terminator inside its bytes");
      }
    } else {
      end = ForEachParagraph(document, [&](const ParagraphRecord&) { return ++records, true; });
      if (end >= document.size() || document[end] != 0) {
        faults->push_back(ResourceName(resource.number) +
                          ": its document is damaged: no terminator inside its bytes");
      }
    }
    *table += Row(name, resource.number, container.plainLength, container.packedLength,
                  std::to_string(records));
    plain += container.plainLength;
    packed += container.packedLength;
  }
  std::snprintf(line, sizeof line, "%-8s %8zu %8zu %8zu\n", "total", resources.size(), plain, packed);
  *table += line;
  // True only when the pack and every resource opened and each document's terminator was found.
  return faults->empty();
}

bool DumpPack(std::span<const std::uint8_t> pack, int lesson, std::string* text,
              std::string* problem) {
  text->clear();
  problem->clear();
  std::vector<PackedResource> resources;
  if (!ReadPack(pack, &resources, problem)) return false;
  const auto number = static_cast<std::uint16_t>(LessonResourceNumber(lesson));
  // The first resource with the lesson's number is the one dumped.
  for (const PackedResource& resource : resources) {
    if (resource.number != number) continue;
    LessonContainer container;
    std::vector<std::uint8_t> document;
    if (!OpenResource(resource, &container, &document, problem)) return false;
    bool ok = false;
    if (lesson == kIndexLesson) {
      IndexSource index;
      ok = DecompileIndex(document, &index, problem);
      *text = WriteIndexSource(index);
    } else {
      LessonSource source;
      ok = DecompileLesson(document, &source, problem);
      *text = WriteLessonSource(source);
    }
    if (!ok) *problem = ResourceName(number) + ": its document is damaged: " + *problem;
    return ok;
  }
  *problem = "no " + ResourceName(number);
  return false;
}

}  // namespace course
