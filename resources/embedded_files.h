/*
 * Declares binary files linked into the executable, each reachable as a span of bytes made from
 * its array and length symbols.
 */
#pragma once
// Binary files the build embeds in the executable (resources/CMakeLists.txt).

#include <cstddef>
#include <cstdint>
#include <span>

// Each use declares the array and its companion symbol##_size, both defined elsewhere, plus an
// inline symbol##Bytes() span over them.
#define CORVELLA_EMBEDDED(symbol)                 \
  extern const std::uint8_t symbol[];            \
  extern const std::size_t symbol##_size;        \
  inline std::span<const std::uint8_t> symbol##Bytes() { return {symbol, symbol##_size}; }

CORVELLA_EMBEDDED(kToolbarBmp)
CORVELLA_EMBEDDED(kPlusBoxBmp)
CORVELLA_EMBEDDED(kMinusBoxBmp)
CORVELLA_EMBEDDED(kPageBmp)
CORVELLA_EMBEDDED(kSearchKeyboardBmp)
CORVELLA_EMBEDDED(kAboutBmp)
CORVELLA_EMBEDDED(kProgramIcon)

#undef CORVELLA_EMBEDDED
