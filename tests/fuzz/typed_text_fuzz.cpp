// Typed text into the search pattern: any 16-bit text, of any length, in
// every encoding becomes a 0-terminated BookCode pattern that fits the 34
// bytes of SearchString, with runs of typed spaces made one, the font's letters
// turned into BookCode letters and everything else kept as its low 8 bits;
// converting the pattern for the font gives the typed letters back.
// Covers: content/book_code.cpp content/book_code_core.cpp

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "content/book_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const int kBases[] = {kBase97, kBase224, kBase1488, 300};
  const int base = kBases[data[0] & 3];
  std::vector<char16_t> typed;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    typed.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  typed.push_back(0);

  App.Font.FontAsciiBase = base;
  App.Flags = 0;
  std::memset(App.SearchString, 0xAA, sizeof App.SearchString);
  ConvertTypedText(typed.data());
  const std::uint8_t* pattern = App.SearchString;
  const void* end = std::memchr(pattern, 0, kSearchStringSize);
  if (end == nullptr) __builtin_trap();
  const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - pattern);
  // The letters typed, up to what the pattern holds, come back as the same
  // code points when the pattern is converted for the font.
  std::size_t k = 0;
  for (std::size_t i = 0; typed[i] != 0 && k < length; ++i) {
    const char16_t u = typed[i];
    if (u == u' ' && typed[i + 1] == u' ') continue;
    if (u >= base && u < base + 27) {
      if (pattern[k] != 97 + (u - base)) __builtin_trap();
      if (base == kBase1488 || base == kBase224) {
        char16_t out[3];
        ConvertBookCodeRun(&pattern[k], 1, base, false, out);
        if (out[0] != u) __builtin_trap();
      }
    } else if (pattern[k] != static_cast<std::uint8_t>(u & 0xFF)) {
      __builtin_trap();
    }
    ++k;
  }
  if (k != length) __builtin_trap();
  return 0;
}
