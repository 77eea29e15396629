// The index icons of the resources (201 plus box, 202 minus box, 203 page):
// 9 x 9 monochrome bitmaps, copied through a memory drawing context onto a
// window unchanged, as the index list draws them.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "tests/app/app_test_support.h"

namespace {

using IndexIcons = AppFixture;

TEST_F(IndexIcons, NineByNineMonochromeCopiedOntoAWindowUnchanged) {
  ASSERT_TRUE(pf::EnsureWindowClass(u"IconHost", pf::DefaultWindowProc));
  // The window sits 26 pixels down the screen, so a pixel drawn at window row y is read back at
  // screen row 26 + y.
  const pf::HWin w = pf::CreateWindow(0, u"IconHost", u"", pf::kStyleVisible, 0, 26, 240, 294, nullptr, 0, nullptr,
                                      nullptr);
  ASSERT_NE(w, nullptr);
  const pf::HDc dc = pf::GetDc(w);
  ASSERT_NE(dc, nullptr);
  // Black text on a white background, so that copying a monochrome bitmap should give the bitmap's
  // own pixels, which the comparison below expects.
  pf::SetTextColor(dc, pf::Rgb(0, 0, 0));
  pf::SetBkColor(dc, pf::Rgb(255, 255, 255));
  const pf::Surface* pictures[3] = {};
  pf::HBitmap bitmaps[3] = {};
  for (int i = 0; i < 3; ++i) {
    bitmaps[i] = pf::LoadBitmapResource(201 + static_cast<unsigned>(i));
    ASSERT_NE(bitmaps[i], nullptr) << 201 + i;
    pf::BitmapInfo info;
    ASSERT_TRUE(pf::GetBitmapInfo(bitmaps[i], &info));
    EXPECT_EQ(info.width, 9);
    EXPECT_EQ(info.height, 9);
    EXPECT_TRUE(info.monochrome);
    // Kept to compare against; the bitmap it belongs to stays alive until DeleteObject at the end.
    pictures[i] = pf::GetBitmapSurface(bitmaps[i]);
    const pf::HDc memory = pf::CreateCompatibleDc(dc);
    ASSERT_NE(memory, nullptr);
    // The previous object is put back before DeleteDc, so the bitmap is not left selected into a
    // deleted context.
    const pf::HObj old = pf::SelectObject(memory, bitmaps[i]);
    ASSERT_NE(old, nullptr);
    // Icons go side by side 20 pixels apart: i = 2 lands at x 45, y 7 in the window, which is
    // screen (45, 33).
    EXPECT_TRUE(pf::BitBlt(dc, 20 * i + 5, 7, 9, 9, memory, 0, 0, pf::RasterOp::SrcCopy));
    pf::SelectObject(memory, old);
    pf::DeleteDc(memory);
  }
  // The screen surface is only read after composing, so it holds what the window drew.
  pf::ComposeScreen();
  const pf::Surface& screen = pf::ScreenSurface();
  for (int i = 0; i < 3; ++i) {
    int black = 0;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        const pf::Pixel p = pictures[i]->At(x, y);
        EXPECT_EQ(screen.At(20 * i + 5 + x, 26 + 7 + y), p) << 201 + i << " at " << x << "," << y;
        if (p == 0) ++black;
      }
    }
    // More than 8 zero (black) pixels, so no icon is blank.
    EXPECT_GT(black, 8) << 201 + i;
  }
  // The plus box is the minus box with the upright stroke added.
  int differing = 0;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      // Each pixel where plus and minus differ must be black in the plus box and lie in column 4,
      // the middle of 0 to 8.
      if (pictures[0]->At(x, y) != pictures[1]->At(x, y)) {
        ++differing;
        EXPECT_EQ(pictures[0]->At(x, y), 0u);
        EXPECT_EQ(x, 4);
      }
    }
  }
  EXPECT_GT(differing, 0);
  for (pf::HBitmap b : bitmaps) pf::DeleteObject(b);
  pf::ReleaseDc(w, dc);
  pf::DestroyWindow(w);
}

}  // namespace
