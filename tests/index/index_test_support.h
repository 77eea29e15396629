#pragma once
// Shared set-up of the index tests: a 240 x 320 surface with a drawing
// context, the built-in test font with the program's encoding 97 (so that a
// BookCode byte is drawn and measured as the same ASCII character: letters 8
// pixels wide, 'i' and spaces 4, 'm' 12, a cell of 16 pixels; 20 for the large
// heading font), the index icons loaded, answered message boxes, and index
// documents built record by record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "content/book_code.h"
#include "index/bookmarks.h"
#include "index/index_list.h"
#include "platform/constants.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "resources/resource_script.h"

namespace index_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kHeadingStyle = 0x8C;  // visible, bold, large, blue
constexpr std::uint8_t kLessonStyle = 0x01;   // hidden, plain

// An index document built record by record.
class IndexBuilder {
 public:
  // Adds a record; returns the offset of its text.
  std::uint16_t Add(std::uint16_t id, std::uint8_t style, std::uint8_t level, std::string_view text) {
    const auto offset = static_cast<std::uint16_t>(bytes_.size() + 4);
    bytes_.push_back(static_cast<std::uint8_t>(id & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(id >> 8));
    bytes_.push_back(style);
    bytes_.push_back(level);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return offset;
  }
  IndexBuilder& Heading(std::uint16_t number, std::string_view text, std::uint8_t style = kHeadingStyle,
                        std::uint8_t level = 1) {
    Add(static_cast<std::uint16_t>(0x8000 | number), style, level, text);
    return *this;
  }
  IndexBuilder& Lesson(std::uint16_t lesson, std::string_view text, std::uint8_t style = kLessonStyle,
                       std::uint8_t level = 2) {
    Add(static_cast<std::uint16_t>(0x4000 | lesson), style, level, text);
    return *this;
  }
  // The document as the loader hands it over (terminator and two 0 bytes) in
  // a block from CheckedAlloc.
  std::uint8_t* Block(std::size_t* size) const {
    Bytes all = Terminated();
    all.insert(all.end(), {0, 0});
    auto* block = static_cast<std::uint8_t*>(CheckedAlloc(all.size()));
    std::memcpy(block, all.data(), all.size());
    *size = all.size();
    return block;
  }
  Bytes Terminated() const {
    Bytes all = bytes_;
    all.insert(all.end(), {0, 0, 0, 0, 0});
    return all;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Two sections of three lessons each, and a third of one.
inline IndexBuilder SmallIndex() {
  IndexBuilder b;
  b.Heading(0x3FFE, "Tishri").Lesson(1, "one").Lesson(2, "two").Lesson(3, "three");
  b.Heading(0x3FFA, "Heshvan").Lesson(4, "four").Lesson(5, "five").Lesson(6, "six");
  b.Heading(0x3FF6, "Kislev").Lesson(7, "seven");
  return b;
}

class IndexTest : public testing::Test {
 protected:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 320;

  void SetUp() override {
    const std::string registry = testing::TempDir() + "index_test_registry.reg";
    setenv("CORVELLA_REGISTRY", registry.c_str(), 1);
    pf::SetMessageBoxAnswerer([this](const pf::MessageBoxCall& call) {
      boxes.push_back(call.text);
      return pf::kIdOk;
    });
    pf::SetDefaultFontFace(pf::kTestFontFace);
    App = AppState{};
    App.Font = TestFontBlock(16);
    InstallProgramResources();
    for (unsigned i = 0; i < 3; ++i) App.IndexBitmaps[i] = pf::LoadBitmapResource(201 + i);
    dc = pf::CreateSurfaceDc(&surface, pf::Point{0, 0}, surface.Bounds());
  }

  void TearDown() override {
    DestroyIndexList(list, true);
    list = nullptr;
    pf::DeleteDc(dc);
    for (pf::HBitmap& b : App.IndexBitmaps) {
      if (b != nullptr) pf::DeleteObject(b);
      b = nullptr;
    }
    FreeBookmarks();
    SetAllocFailureAt(0);
    ReleaseSharedConverter();
    SharedConverter.base = 0;
    pf::SetMessageBoxAnswerer({});
    pf::SetDefaultFontFace({});
    App = AppState{};
    // A failed allocation ran ShutDown, which posted the quit message; it
    // must not end the next test's message loop.
    pf::StopPlatform();
  }

  static FontBlock TestFontBlock(int size, int base = kBase97) {
    FontBlock block{};
    const std::u16string_view face = pf::kTestFontFace;
    std::copy(face.begin(), face.end(), block.FontName);
    block.FontSize = size;
    block.FontAsciiBase = base;
    return block;
  }

  IndexList* MakeList(pf::Rect rect = pf::Rect{0, 0, kWidth, kHeight}, std::uint16_t capacity = 100) {
    DestroyIndexList(list, true);
    list = CreateIndexList(dc, &rect, &App.Font, capacity);
    return list;
  }

  // Lays `doc` out in the list (made on the whole surface when there is none).
  int Layout(const IndexBuilder& doc) {
    if (list == nullptr) MakeList();
    std::size_t size = 0;
    std::uint8_t* block = doc.Block(&size);
    const int result = LayoutIndexList(list, block, size, true);
    if (result == kIndexRefused) ReleaseBlock(block);  // still ours
    return result;
  }

  std::vector<IndexLine> Lines() const { return std::vector<IndexLine>(list->lines, list->lines + list->lineCount); }

  // The text of a line as stored.
  std::string Text(const IndexLine& line) const {
    return std::string(reinterpret_cast<const char*>(list->document) + line.textOffset, line.textLength);
  }

  // Which lines are visible, as a string of '#' (visible) and '.' (hidden).
  std::string Visibility() const {
    std::string s;
    for (const IndexLine& line : Lines()) s += (line.flags & kIndexVisible) != 0 ? '#' : '.';
    return s;
  }

  int CountVisible() const {
    int n = 0;
    for (const IndexLine& line : Lines()) n += (line.flags & kIndexVisible) != 0 ? 1 : 0;
    return n;
  }

  // The first line of the entry with `id`.
  std::size_t LineOf(std::uint16_t id) const {
    for (std::size_t i = 0; i < list->lineCount; ++i) {
      if (list->lines[i].id == id) return i;
    }
    ADD_FAILURE() << "no line with id " << id;
    return 0;
  }

  // The surface as rows: white '.', black '#', blue 'B', anything else '?'.
  std::vector<std::string> Picture(pf::Rect area) const {
    static const std::map<pf::Pixel, char> legend = {{0xFFFFFF, '.'}, {0x000000, '#'}, {0x0000FF, 'B'}};
    std::vector<std::string> rows;
    for (int y = area.top; y < area.bottom; ++y) {
      std::string row;
      for (int x = area.left; x < area.right; ++x) {
        const auto it = legend.find(surface.At(x, y));
        row += it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

  pf::Surface surface{kWidth, kHeight, 0xFFFFFF};
  pf::HDc dc = nullptr;
  IndexList* list = nullptr;
  std::vector<std::u16string> boxes;
};

}  // namespace index_test
