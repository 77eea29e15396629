// Reads a screenshot of the program and finds the index icons in it (the
// plus box, the minus box and the page, in whatever colour they were drawn
// on white), for the end-to-end script of the index.
//
//   index_shot_check icons FILE            prints "plus N minus N page N"
//   index_shot_check find FILE ICON K [Y]  prints "X Y", the centre of the K-th
//                                          ICON (plus, minus, page) in reading
//                                          order whose top is at Y or below
//   index_shot_check same A B TOP          exit 0 when A and B agree from row TOP on
// Exit code 1 when a file cannot be read or nothing is found, 2 for bad use.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/surface.h"
#include "resources/resource_script.h"
#include "tests/presenters/png_read.h"

namespace {

using presenter_test::Picture;
constexpr int kSize = 9;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Icon {
  const char* name;
  unsigned resource;
  bool ink[kSize][kSize];
};

Icon icons[] = {{"plus", 201, {}}, {"minus", 202, {}}, {"page", 203, {}}};

bool LoadIcons() {
  InstallProgramResources();
  for (Icon& icon : icons) {
    const pf::HBitmap bitmap = pf::LoadBitmapResource(icon.resource);
    const pf::Surface* surface = bitmap != nullptr ? pf::GetBitmapSurface(bitmap) : nullptr;
    if (surface != nullptr) {
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) icon.ink[y][x] = surface->At(x, y) == 0;
      }
    }
    if (bitmap != nullptr) pf::DeleteObject(bitmap);  // only its ink is kept
    if (surface == nullptr) return false;
  }
  return true;
}

// The icon drawn with its top-left corner at (x, y) in one colour on white.
bool IconAt(const Picture& p, const Icon& icon, int x, int y) {
  if (x + kSize > p.width || y + kSize > p.height) return false;
  std::uint32_t ink = kWhite;
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      const std::uint32_t pixel = p.At(x + column, y + row);
      if (!icon.ink[row][column]) {
        if (pixel != kWhite) return false;
      } else if (ink == kWhite) {
        if (pixel == kWhite) return false;
        ink = pixel;
      } else if (pixel != ink) {
        return false;
      }
    }
  }
  return true;
}

const Icon* Named(std::string_view name) {
  for (const Icon& icon : icons) {
    if (name == icon.name) return &icon;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view mode = argv[1];
  Picture picture;
  if (!presenter_test::ReadPng(argv[2], &picture)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  if (mode == "same") {
    Picture other;
    if (argc != 5 || !presenter_test::ReadPng(argv[3], &other)) return 2;
    if (other.width != picture.width || other.height != picture.height) return 1;
    for (int y = std::atoi(argv[4]); y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y) != other.At(x, y)) return 1;
      }
    }
    return 0;
  }
  if (!LoadIcons()) {
    std::fprintf(stderr, "the icon bitmaps are missing\n");
    return 1;
  }
  if (mode == "icons" && argc == 3) {
    int counts[3] = {};
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        for (int i = 0; i < 3; ++i) counts[i] += IconAt(picture, icons[i], x, y) ? 1 : 0;
      }
    }
    std::printf("plus %d minus %d page %d\n", counts[0], counts[1], counts[2]);
    return 0;
  }
  if (mode == "find" && (argc == 5 || argc == 6)) {
    const Icon* icon = Named(argv[3]);
    if (icon == nullptr) return 2;
    int wanted = std::atoi(argv[4]);
    const int from = argc == 6 ? std::atoi(argv[5]) : 0;
    for (int y = from; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (IconAt(picture, *icon, x, y) && --wanted == 0) {
          std::printf("%d %d\n", x + kSize / 2, y + kSize / 2);
          return 0;
        }
      }
    }
    return 1;
  }
  return 2;
}
