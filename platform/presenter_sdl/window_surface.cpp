// Nearest-neighbour scaling into an SDL surface of any pixel format.
#include "platform/presenter_sdl/window_surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pf {

namespace {

// The surface's value for a screen pixel.
class Converter {
 public:
  // Chooses one of three conversion paths once per surface: masked_ needs all three colour masks
  // nonzero, and plain_ marks a 4-byte format whose masks already match the screen's 0x00RRGGBB
  // layout.
  explicit Converter(const SDL_PixelFormat* format) : format_(format) {
    masked_ = format->Rmask != 0 && format->Gmask != 0 && format->Bmask != 0;
    // The common 0x00RRGGBB layouts need no shifting at all.
    plain_ = format->BytesPerPixel == 4 && format->Rmask == 0xFF0000u && format->Gmask == 0xFF00u &&
             format->Bmask == 0xFFu;
  }

  // Takes a 0x00RRGGBB screen pixel. For RGB565 (Rloss 3, Rshift 11), red 0xFF becomes 0x1F << 11
  // = 0xF800; Amask is ORed in so any alpha bits read as opaque.
  std::uint32_t operator()(Pixel p) const {
    if (plain_) return p | format_->Amask;
    const std::uint32_t r = (p >> 16) & 0xFF;
    const std::uint32_t g = (p >> 8) & 0xFF;
    const std::uint32_t b = p & 0xFF;
    // No colour masks means a palette format, so SDL_MapRGB picks the nearest palette entry.
    if (!masked_) {
      return SDL_MapRGB(format_, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b));
    }
    return ((r >> format_->Rloss) << format_->Rshift) | ((g >> format_->Gloss) << format_->Gshift) |
           ((b >> format_->Bloss) << format_->Bshift) | format_->Amask;
  }

 private:
  const SDL_PixelFormat* format_;
  bool masked_ = false;
  bool plain_ = false;
};

// Writes the low `bytes` bytes of `value` in the machine's byte order; any size other than 2, 3 or
// 4 writes one byte.
void Store(std::uint8_t* at, std::uint32_t value, int bytes) {
  switch (bytes) {
    case 4:
      std::memcpy(at, &value, 4);
      break;
    case 3: {
      // Three bytes in the machine's order of a 32-bit value's low bytes.
      std::uint8_t four[4];
      std::memcpy(four, &value, 4);
      // On big-endian machines the low three bytes of a 32-bit value are bytes 1 to 3, not 0 to 2.
      if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        std::memcpy(at, four + 1, 3);
      } else {
        std::memcpy(at, four, 3);
      }
      break;
    }
    case 2: {
      const auto v = static_cast<std::uint16_t>(value);
      std::memcpy(at, &v, 2);
      break;
    }
    default:
      *at = static_cast<std::uint8_t>(value);
      break;
  }
}

}  // namespace

Rect ScaleIntoSurface(const Surface& screen, const Rect& box, int scale, SDL_Surface* out) {
  // Returns an empty rectangle without touching the surface on any bad argument.
  if (out == nullptr || out->format == nullptr || scale < 1 || scale > 16) return Rect{};
  const int bytes = out->format->BytesPerPixel;
  if (bytes < 1 || bytes > 4) return Rect{};
  // Screen pixels whose block reaches into the surface, within `box`.
  const int visibleWidth = std::min(screen.Width(), (out->w + scale - 1) / scale);
  const int visibleHeight = std::min(screen.Height(), (out->h + scale - 1) / scale);
  const Rect part = IntersectRects(box, Rect{0, 0, visibleWidth, visibleHeight});
  if (part.Empty()) return Rect{};
  // The window pixels covered by `part`, clipped to the surface; this is also the rectangle
  // returned for pushing to the desktop.
  const Rect written = IntersectRects(
      Rect{part.left * scale, part.top * scale, part.right * scale, part.bottom * scale}, Rect{0, 0, out->w, out->h});
  if (written.Empty()) return Rect{};

  const bool locked = SDL_MUSTLOCK(out);
  // A surface that must be locked but cannot be is left unwritten.
  if (locked && SDL_LockSurface(out) != 0) return Rect{};
  const Converter convert(out->format);
  auto* base = static_cast<std::uint8_t*>(out->pixels);
  const auto pitch = static_cast<std::size_t>(out->pitch);
  const std::size_t rowBytes = static_cast<std::size_t>(written.Width()) * static_cast<std::size_t>(bytes);
  // Each screen row fills its first window row pixel by pixel, then that row is memcpy'd into the
  // remaining scale - 1 rows.
  for (int y = part.top; y < part.bottom; ++y) {
    const int firstRow = y * scale;
    if (firstRow >= out->h) break;
    std::uint8_t* row = base + static_cast<std::size_t>(firstRow) * pitch +
                        static_cast<std::size_t>(written.left) * static_cast<std::size_t>(bytes);
    const Pixel* src = screen.Row(y);
    if (bytes == 4) {
      auto* dst = reinterpret_cast<std::uint32_t*>(row);  // surfaces are aligned to their pixel size
      int x = written.left;
      for (int sx = part.left; sx < part.right && x < written.right; ++sx) {
        const std::uint32_t v = convert(src[sx]);
        // Clamping to written.right cuts the last block short at the surface's right edge.
        const int end = std::min(x + scale, written.right);
        std::fill(dst, dst + (end - x), v);
        dst += end - x;
        x = end;
      }
    } else {
      std::uint8_t* dst = row;
      int x = written.left;
      for (int sx = part.left; sx < part.right && x < written.right; ++sx) {
        const std::uint32_t v = convert(src[sx]);
        const int end = std::min(x + scale, written.right);
        for (; x < end; ++x, dst += bytes) Store(dst, v, bytes);
      }
    }
    // Stops the row copies at the surface's bottom edge for a partly visible block.
    const int lastRow = std::min(firstRow + scale, out->h);
    for (int copy = firstRow + 1; copy < lastRow; ++copy) {
      std::memcpy(base + static_cast<std::size_t>(copy) * pitch +
                      static_cast<std::size_t>(written.left) * static_cast<std::size_t>(bytes),
                  row, rowBytes);
    }
  }
  if (locked) SDL_UnlockSurface(out);
  return written;
}

void FillMargins(int screenWidth, int screenHeight, int scale, Pixel colour, SDL_Surface* out) {
  if (out == nullptr || out->format == nullptr) return;
  const Uint32 value = SDL_MapRGB(out->format, static_cast<Uint8>((colour >> 16) & 0xFF),
                                  static_cast<Uint8>((colour >> 8) & 0xFF), static_cast<Uint8>(colour & 0xFF));
  const int w = screenWidth * scale;
  const int h = screenHeight * scale;
  // Margins appear when the window is not a whole multiple of the scale; the right strip takes the
  // full height.
  if (out->w > w) {
    const SDL_Rect right{w, 0, out->w - w, out->h};
    SDL_FillRect(out, &right, value);
  }
  if (out->h > h) {
    // The width is capped at w so the corner the right strip already filled is not filled twice.
    const SDL_Rect below{0, h, std::min(w, out->w), out->h - h};
    SDL_FillRect(out, &below, value);
  }
}

}  // namespace pf
