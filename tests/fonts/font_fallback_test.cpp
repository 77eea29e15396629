// Pointed letters in faces that lack the Hebrew presentation forms, and
// Hebrew in a face without any: every letter is drawn, never a blank or an
// empty box. These need the Debian fonts (culmus, fonts-dejavu-core); a case
// whose face is not installed says so and is skipped.
#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/surface.h"

namespace {

bool Installed(std::u16string_view face) {
  for (const pf::FontFamily& family : pf::ListFontFamilies()) {
    if (family.faceName == face) return true;
  }
  return false;
}

class FontFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = pf::CreateSurfaceDc(&surface_, pf::Point{0, 0}, surface_.Bounds()); }
  void TearDown() override {
    if (font_ != nullptr) {
      pf::SelectObject(dc_, old_);
      pf::DeleteObject(font_);
    }
    pf::DeleteDc(dc_);
  }
  void Use(std::u16string_view face, int height) {
    pf::FontDescription description;
    description.faceName = std::u16string(face);
    description.height = height;
    font_ = pf::CreateFont(description);
    ASSERT_NE(font_, nullptr);
    old_ = pf::SelectObject(dc_, font_);
  }
  // Dark pixels of `cp` drawn alone at (10, 10).
  int InkPixels(char16_t cp) {
    surface_.Fill(0xFFFFFF);
    pf::TextOut(dc_, 10, 10, std::u16string_view(&cp, 1));
    int n = 0;
    for (int y = 0; y < surface_.Height(); ++y) {
      for (int x = 0; x < surface_.Width(); ++x) {
        if ((surface_.At(x, y) & 0xFF) < 0x80) ++n;
      }
    }
    return n;
  }

  pf::Surface surface_{80, 80, 0xFFFFFF};
  pf::HDc dc_ = nullptr;
  pf::HFont font_ = nullptr;
  pf::HObj old_ = nullptr;
};

// Ellinia CLM and the Stam faces of culmus have the letters but none of the
// pointed forms.
TEST_F(FontFallbackTest, APointedFormIsTheLetterWithItsPoint) {
  const std::u16string_view face = u"Ellinia CLM";
  if (!Installed(face)) GTEST_SKIP() << "Ellinia CLM (Debian package culmus) is not installed";
  Use(face, -24);
  struct Case {
    char16_t form;
    char16_t letter;
  };
  const Case cases[] = {{0xFB2A, 0x05E9}, {0xFB2B, 0x05E9}, {0xFB31, 0x05D1}, {0xFB3C, 0x05DC},
                        {0xFB48, 0x05E8}, {0xFB4B, 0x05D5}, {0xFB2C, 0x05E9}, {0xFB3A, 0x05DA}};
  for (const Case& c : cases) {
    EXPECT_EQ(pf::GetCharAdvance(dc_, c.form), pf::GetCharAdvance(dc_, c.letter)) << std::hex << static_cast<int>(c.form);
    const int letter = InkPixels(c.letter);
    const int form = InkPixels(c.form);
    EXPECT_GT(letter, 10) << std::hex << static_cast<int>(c.letter);
    EXPECT_GT(form, letter) << "U+" << std::hex << static_cast<int>(c.form) << " shows no point on its letter";
    const pf::GlyphInk ink = pf::GetCharInk(dc_, c.form);
    EXPECT_TRUE(ink.any);
  }
}

TEST_F(FontFallbackTest, HebrewInAFaceWithoutItComesFromAFaceThatHasIt) {
  const std::u16string_view face = u"DejaVu Serif";
  if (!Installed(face)) GTEST_SKIP() << "DejaVu Serif (Debian package fonts-dejavu-core) is not installed";
  if (!Installed(u"DejaVu Sans") && !Installed(u"David CLM")) GTEST_SKIP() << "no installed face has Hebrew";
  Use(face, -24);
  pf::TextMetrics metrics;
  ASSERT_TRUE(pf::GetTextMetrics(dc_, &metrics));
  EXPECT_EQ(metrics.charSet, pf::kAnsiCharSet) << "the face itself has no Hebrew";
  for (const char16_t cp : {char16_t{0x05D0}, char16_t{0x05E9}, char16_t{0xFB2A}, char16_t{0xFB35}}) {
    EXPECT_GT(InkPixels(cp), 10) << std::hex << static_cast<int>(cp);
    EXPECT_GT(pf::GetCharAdvance(dc_, cp), 4) << std::hex << static_cast<int>(cp);
  }
  // Its own letters are its own.
  EXPECT_GT(InkPixels(u'a'), 10);
}

TEST_F(FontFallbackTest, TheDebianHebrewFacesAreListedAsHebrew) {
  int checked = 0;
  for (const pf::FontFamily& family : pf::ListFontFamilies()) {
    for (const std::u16string_view hebrew : {u"David CLM", u"Frank Ruehl CLM", u"Miriam CLM", u"Ellinia CLM",
                                             u"DejaVu Sans"}) {
      if (family.faceName == hebrew) {
        EXPECT_EQ(family.charSet, pf::kHebrewCharSet) << std::string(hebrew.begin(), hebrew.end());
        ++checked;
      }
    }
  }
  if (checked == 0) GTEST_SKIP() << "neither culmus nor fonts-dejavu-core is installed";
}

}  // namespace
