// Scaling the screen into window surfaces of every pixel format a desktop may
// give: each screen pixel a whole block, converted through the format, only
// inside the box asked for and the surface.
#include "platform/presenter_sdl/window_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace pf {
namespace {

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// The colour SDL reads back at (x, y), as 0x00RRGGBB.
Pixel ReadBack(SDL_Surface* s, int x, int y) {
  const int bytes = s->format->BytesPerPixel;
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * bytes;
  Uint32 value = 0;
  switch (bytes) {
    case 4: std::memcpy(&value, p, 4); break;
    case 3:
      value = SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32{p[0]} << 16 | Uint32{p[1]} << 8 | p[2])
                                               : (Uint32{p[2]} << 16 | Uint32{p[1]} << 8 | p[0]);
      break;
    case 2: {
      Uint16 v = 0;
      std::memcpy(&v, p, 2);
      value = v;
      break;
    }
    default: value = *p; break;
  }
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return Pixel{r} << 16 | Pixel{g} << 8 | b;
}

std::string Show(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A screen whose every pixel differs from its neighbours.
Surface Pattern(int w, int h) {
  Surface screen(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      screen.Set(x, y, static_cast<Pixel>((x * 37 + y * 101) * 0x010307 & 0xFFFFFF));
    }
  }
  return screen;
}

// What the format keeps of a colour (16-bit formats drop low bits).
Pixel Kept(SDL_Surface* s, Pixel p) {
  const Uint32 v = SDL_MapRGB(s->format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return Pixel{r} << 16 | Pixel{g} << 8 | b;
}

TEST(WindowSurface, EveryFormatGetsWholeBlocksOfTheScreensColours) {
  const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGRA8888,
                            SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB24,    SDL_PIXELFORMAT_BGR24,
                            SDL_PIXELFORMAT_RGB565,   SDL_PIXELFORMAT_RGB555};
  const Surface screen = Pattern(12, 9);
  for (const Uint32 format : formats) {
    for (const int scale : {1, 3}) {
      SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " at " + std::to_string(scale));
      SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, 12 * scale + 2, 9 * scale + 1, 32, format));
      ASSERT_NE(out, nullptr) << SDL_GetError();
      const Rect written = ScaleIntoSurface(screen, screen.Bounds(), scale, out.get());
      EXPECT_EQ(Show(written), Show(Rect{0, 0, 12 * scale, 9 * scale}));
      for (int y = 0; y < 9 * scale; ++y) {
        for (int x = 0; x < 12 * scale; ++x) {
          ASSERT_EQ(ReadBack(out.get(), x, y), Kept(out.get(), screen.At(x / scale, y / scale))) << x << "," << y;
        }
      }
      // The strips beyond the screen get the margin colour.
      FillMargins(12, 9, scale, 0x102030, out.get());
      EXPECT_EQ(ReadBack(out.get(), 12 * scale + 1, 0), Kept(out.get(), 0x102030));
      EXPECT_EQ(ReadBack(out.get(), 0, 9 * scale), Kept(out.get(), 0x102030));
      EXPECT_EQ(ReadBack(out.get(), 12 * scale - 1, 9 * scale - 1), Kept(out.get(), screen.At(11, 8)));
    }
  }
}

TEST(WindowSurface, OnlyTheBoxIsWrittenAndNothingOutsideTheSurface) {
  const Surface screen = Pattern(10, 10);
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_NE(out, nullptr);
  SDL_FillRect(out.get(), nullptr, SDL_MapRGB(out->format, 1, 2, 3));
  // A partial update.
  EXPECT_EQ(Show(ScaleIntoSurface(screen, Rect{2, 3, 5, 4}, 2, out.get())), Show(Rect{4, 6, 10, 8}));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 4 && x < 10 && y >= 6 && y < 8;
      EXPECT_EQ(ReadBack(out.get(), x, y), inside ? screen.At(x / 2, y / 2) : 0x010203u) << x << "," << y;
    }
  }
  // A surface smaller than the scaled screen (the window shrinks while a
  // picture is on its way): clipped, partial blocks at the edge.
  SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGB888));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(Show(ScaleIntoSurface(screen, screen.Bounds(), 3, small.get())), Show(Rect{0, 0, 7, 5}));
  EXPECT_EQ(ReadBack(small.get(), 6, 4), screen.At(2, 1));
  // Nothing to do: an empty box, a box off the screen, a bad scale, no surface.
  EXPECT_TRUE(ScaleIntoSurface(screen, Rect{}, 2, out.get()).Empty());
  EXPECT_TRUE(ScaleIntoSurface(screen, Rect{10, 10, 20, 20}, 2, out.get()).Empty());
  EXPECT_TRUE(ScaleIntoSurface(screen, screen.Bounds(), 0, out.get()).Empty());
  EXPECT_TRUE(ScaleIntoSurface(screen, screen.Bounds(), 17, out.get()).Empty());
  EXPECT_TRUE(ScaleIntoSurface(screen, screen.Bounds(), 2, nullptr).Empty());
}

}  // namespace
}  // namespace pf
