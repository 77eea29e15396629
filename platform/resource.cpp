/*
 * Looks resources up by number in the tables handed to InstallResources. One file-local pointer
 * holds the installed set. Each Find function scans its own kind's span with one shared template
 * and gives null when nothing is installed or no entry matches. DialogResources returns the whole
 * dialog span instead of one entry.
 */
#include "platform/resource.h"

namespace pf {
namespace {

const ResourceTables* installed = nullptr;

// A linear scan where the first entry with a matching id wins, so a duplicate id later in a table
// is never found. The 16-bit entry id is widened for the comparison, so an id above 65535 never
// matches.
template <typename T>
const T* FindIn(std::span<const T> table, unsigned id) {
  for (const T& entry : table) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace

void InstallResources(const ResourceTables* tables) { installed = tables; }

const BinaryResource* FindRcData(unsigned id) {
  return installed ? FindIn(installed->rcdata, id) : nullptr;
}

const BinaryResource* FindBitmapResource(unsigned id) {
  return installed ? FindIn(installed->bitmaps, id) : nullptr;
}

const BinaryResource* FindIconResource(unsigned id) {
  return installed ? FindIn(installed->icons, id) : nullptr;
}

const StringResource* FindStringResource(unsigned id) {
  return installed ? FindIn(installed->strings, id) : nullptr;
}

const MenuResource* FindMenuResource(unsigned id) {
  return installed ? FindIn(installed->menus, id) : nullptr;
}

const AcceleratorResource* FindAcceleratorResource(unsigned id) {
  return installed ? FindIn(installed->accelerators, id) : nullptr;
}

const DialogTemplate* FindDialogResource(unsigned id) {
  return installed ? FindIn(installed->dialogs, id) : nullptr;
}

std::span<const DialogTemplate> DialogResources() {
  return installed ? installed->dialogs : std::span<const DialogTemplate>{};
}

}  // namespace pf
