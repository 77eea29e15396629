/*
 * Measures lead words for the compiler's warning, at the reader's default font. Each paragraph
 * style maps to a font that is created on first use and cached with its metrics and a width table.
 * Fonts are selected into a device context on a one-pixel surface. Every public measure goes
 * through Select, which both finds the font and selects it into the context, so any character
 * advance read afterwards comes from that style's font. Fonts live until the meter is destroyed.
 */
#include "tools/course_fonts.h"

#include <map>

#include "content/article_document.h"
#include "content/book_code.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/surface.h"

namespace course {
namespace {

// The reader's font sizes for FontSize 0 (the default): large 20, small 14,
// else the platform's default height.
int DefaultHeight(std::uint8_t style) {
  // Large is tested first, so a style with both size bits gets 20; 0 leaves the height to the
  // platform's default.
  if ((style & kStyleLarge) != 0) return 20;
  if ((style & kStyleSmall) != 0) return 14;
  return 0;
}

class DefaultFontMeter : public LeadWordMeter {
 public:
  DefaultFontMeter() : surface_(1, 1), dc_(pf::CreateSurfaceDc(&surface_, pf::Point{0, 0}, surface_.Bounds())) {}
  ~DefaultFontMeter() override {
    for (auto& [key, font] : fonts_) {
      pf::SelectObject(dc_, pf::GetStockObject(pf::StockObject::SystemFont));
      pf::DeleteObject(font.handle);
    }
    pf::DeleteDc(dc_);
  }
  DefaultFontMeter(const DefaultFontMeter&) = delete;
  DefaultFontMeter& operator=(const DefaultFontMeter&) = delete;

  int HangingWidth(std::uint8_t style, int level) override {
    // Half the widest character for each step, counting one step more than the level: with
    // maxCharWidth 12, level 2 gives 3 * 12 / 2 = 18.
    return (level + 1) * Select(style).maxCharWidth / 2;
  }

  int Width(std::uint8_t style, std::string_view stored) override {
    const Font& font = Select(style);
    int width = 0;
    for (char c : stored) {
      const auto code = static_cast<std::uint8_t>(c);
      // Right-to-left bytes are looked up in the width table, which starts at byte 16, so bytes
      // below 16 or from 128 up add nothing; other bytes use the advance of the font Select just
      // put in the context.
      if ((style & kStyleRightToLeft) != 0) {
        if (code >= 16 && code < 128) width += font.widths[code - 16];
      } else {
        width += pf::GetCharAdvance(dc_, code);
      }
    }
    return width;
  }

  std::string Describe() override {
    const pf::TextMetrics& metrics = Select(1).metrics;
    std::string face;
    for (char16_t u : pf::GetFontFaceName(Select(1).handle)) face += u < 0x80 ? static_cast<char>(u) : '?';
    return face + ", " + std::to_string(metrics.height) + " pixels";
  }

 private:
  struct Font {
    pf::HFont handle{};
    pf::TextMetrics metrics;
    int maxCharWidth = 0;
    WidthTable widths{};
  };

  const Font& Select(std::uint8_t style) {
    // Only the low five bits of the style choose the font, so styles that differ only above them
    // share one cache entry.
    const std::uint8_t key = style & 0x1F;
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
      Font font;
      pf::FontDescription description;
      description.height = DefaultHeight(key);
      description.weight = (key & kStyleBold) != 0 ? 700 : 400;
      font.handle = pf::CreateFont(description);
      pf::SelectObject(dc_, font.handle);
      pf::GetTextMetrics(dc_, &font.metrics);
      font.maxCharWidth = font.metrics.maxCharWidth;
      FillWidthTable(font.widths, kDefaultUnicodeBase, [this](char16_t codePoint) {
        return static_cast<std::uint16_t>(pf::GetCharAdvance(dc_, codePoint));
      });
      found = fonts_.emplace(key, font).first;
    }
    pf::SelectObject(dc_, found->second.handle);
    return found->second;
  }

  static constexpr int kDefaultUnicodeBase = kBase1488;  // the reader's default FontAsciiBase
  pf::Surface surface_;
  pf::HDc dc_;
  std::map<std::uint8_t, Font> fonts_;
};

}  // namespace

std::unique_ptr<LeadWordMeter> MakeDefaultFontMeter() { return std::make_unique<DefaultFontMeter>(); }

}  // namespace course
