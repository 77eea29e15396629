#pragma once
// What `corvella-course list` and `dump` print about a course pack, as
// functions of the pack's bytes (the program only reads the file and prints).
// Every resource is checked on its own: a damaged one is named (its lesson,
// its resource number and what is wrong with which part of it) and the others
// are still listed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace course {

// The table of `list`: one line per resource (lesson, resource number, plain
// and packed sizes, paragraphs or index entries), then the totals. A damaged
// resource gets a line marked "damaged" and a fault in *faults ("lesson 5
// (resource 1005): its compressed stream ..."). False when the pack itself
// cannot be read (*faults then says why and *table is empty) or when any
// resource is damaged.
bool ListPack(std::span<const std::uint8_t> pack, std::string* table,
              std::vector<std::string>* faults);

// The source text of one lesson (1 to 245) or of the index (kIndexLesson) in
// the pack, as `dump` prints it. *problem (may be set also on success) says
// what could not be given back exactly. False when the pack, the resource or
// its document is damaged, or the pack has no such resource.
bool DumpPack(std::span<const std::uint8_t> pack, int lesson, std::string* text,
              std::string* problem);

}  // namespace course
