#include "app/settings.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "platform/program_path.h"
#include "platform/registry.h"
#include "platform/utf.h"
#include "view/article_view.h"

static_assert(std::endian::native == std::endian::little,
              "registry text and numbers are stored little-endian, as they are in memory");

std::uint16_t (*ViewTopLine)(const ArticleView* view) = ArticleViewTopLine;

namespace {

constexpr std::size_t kFontNameUnits = sizeof(FontBlock::FontName) / sizeof(char16_t);

// Set when CheckedAlloc failed in one of these routines since LoadSettings
// started; ShutDown has then already run.
bool allocFailed = false;
// True while LoadSettings runs; shutDownWhileLoading is set when SaveSettings
// is reached meanwhile (ShutDown after an allocation failure anywhere, also in
// LoadIndexBitmaps or LoadBookmarks).
bool loading = false;
bool shutDownWhileLoading = false;

bool Interrupted() { return allocFailed || shutDownWhileLoading; }
// Set when the store answered a read with an error other than "absent": the
// value could not be read, which is not the same as not being there.
bool readFailed = false;

// Notes a registry result of a reader.
long Noted(long rc) {
  if (rc != pf::kRegSuccess && rc != pf::kRegFileNotFound && rc != pf::kRegMoreData) readFailed = true;
  return rc;
}
// SettingBit values read by LoadSettings.
std::uint32_t loaded = 0;

void* Alloc(std::size_t size) {
  void* block = CheckedAlloc(size);
  if (block == nullptr) allocFailed = true;
  return block;
}

// Reads the whole value `name` of the settings key into a new buffer of
// exactly its size (one byte at least); its size in `*size`. Null on failure.
std::uint8_t* ReadBytesWithSize(const char16_t* name, std::uint32_t* size) {
  pf::HKey key = nullptr;
  if (Noted(pf::OpenKey(kSettingsKey, pf::kKeyRead, &key)) != pf::kRegSuccess) return nullptr;
  std::uint32_t needed = 0;
  if (Noted(pf::QueryValue(key, name, nullptr, &needed)) != pf::kRegSuccess) {
    pf::CloseKey(key);
    return nullptr;
  }
  auto* buffer = static_cast<std::uint8_t*>(Alloc(needed));
  if (buffer == nullptr) {
    pf::CloseKey(key);
    return nullptr;
  }
  std::uint32_t got = needed;
  const long rc = Noted(pf::ReadValue(key, name, nullptr, buffer, &got));
  pf::CloseKey(key);
  if (rc != pf::kRegSuccess || got != needed) {  // changed in between: treat as unreadable
    readFailed = true;
    ReleaseBlock(buffer);
    return nullptr;
  }
  *size = got;
  return buffer;
}

int WriteValue(const char16_t* name, std::uint32_t type, const void* bytes, std::uint32_t size) {
  pf::HKey key = nullptr;
  if (pf::CreateKey(kSettingsKey, pf::kKeyAllAccess, &key) != pf::kRegSuccess) return 0;
  const long rc = pf::WriteValue(key, name, type, static_cast<const std::uint8_t*>(bytes), size);
  pf::CloseKey(key);
  return rc == pf::kRegSuccess ? 1 : 0;
}

}  // namespace

std::int32_t ReadNumber(const char16_t* keyPath, const char16_t* name, std::int32_t def) {
  pf::HKey key = nullptr;
  if (Noted(pf::OpenKey(keyPath, pf::kKeyRead, &key)) != pf::kRegSuccess) return def;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (Noted(pf::QueryValue(key, name, &type, &size)) != pf::kRegSuccess) {
    pf::CloseKey(key);
    return def;
  }
  if (type == pf::kRegNumber) {
    std::uint8_t bytes[4] = {};
    std::uint32_t got = sizeof bytes;
    const long rc = Noted(pf::ReadValue(key, name, &type, bytes, &got));
    pf::CloseKey(key);
    if (rc != pf::kRegSuccess || type != pf::kRegNumber || got != sizeof bytes) {
      if (rc == pf::kRegSuccess && got != sizeof bytes) return def;
      readFailed = true;  // changed in between
      return def;
    }
    std::uint32_t n = 0;
    std::memcpy(&n, bytes, sizeof n);
    return static_cast<std::int32_t>(n);
  }
  auto* buffer = static_cast<std::uint8_t*>(Alloc(size));
  if (buffer == nullptr) {
    pf::CloseKey(key);
    return def;
  }
  std::uint32_t got = size;
  const long rc = Noted(pf::ReadValue(key, name, nullptr, buffer, &got));
  pf::CloseKey(key);
  if (rc != pf::kRegSuccess) {
    readFailed = true;
    ReleaseBlock(buffer);
    return def;
  }
  // Decimal text: no sign, no digit check, wrapping in 32 bits. The value's
  // end stops the scan as a zero unit does.
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i + 1 < got; i += 2) {
    const std::uint32_t unit = buffer[i] | (static_cast<std::uint32_t>(buffer[i + 1]) << 8);
    if (unit == 0) break;
    n = n * 10u + (unit - 48u);
  }
  ReleaseBlock(buffer);
  return static_cast<std::int32_t>(n);
}

std::int32_t ReadSettingNumber(const char16_t* name, std::int32_t def) {
  return ReadNumber(kSettingsKey, name, def);
}

int WriteSettingNumber(const char16_t* name, std::int32_t number) {
  const auto n = static_cast<std::uint32_t>(number);
  return WriteValue(name, pf::kRegNumber, &n, sizeof n);
}

namespace {

// ReadSettingString, also giving the stored value's size in bytes.
char16_t* ReadStringWithSize(const char16_t* name, std::uint32_t* storedSize) {
  pf::HKey key = nullptr;
  if (Noted(pf::OpenKey(kSettingsKey, pf::kKeyRead, &key)) != pf::kRegSuccess) return nullptr;
  std::uint32_t size = 0;
  if (Noted(pf::QueryValue(key, name, nullptr, &size)) != pf::kRegSuccess) {
    pf::CloseKey(key);
    return nullptr;
  }
  // Room for one more unit, so that the text is terminated whatever is stored.
  const std::size_t units = size / 2 + 1;
  auto* text = static_cast<char16_t*>(Alloc(units * sizeof(char16_t)));
  if (text == nullptr) {
    pf::CloseKey(key);
    return nullptr;
  }
  std::uint32_t got = static_cast<std::uint32_t>(units * sizeof(char16_t));
  const long rc = Noted(pf::ReadValue(key, name, nullptr, reinterpret_cast<std::uint8_t*>(text), &got));
  pf::CloseKey(key);
  if (rc != pf::kRegSuccess) {
    readFailed = true;
    ReleaseBlock(text);
    return nullptr;
  }
  text[got / 2] = u'\0';
  *storedSize = got;
  return text;
}

}  // namespace

char16_t* ReadSettingString(const char16_t* name) {
  std::uint32_t size = 0;
  return ReadStringWithSize(name, &size);
}

int WriteSettingString(const char16_t* name, const char16_t* text) {
  if (text == nullptr) return 0;
  const std::size_t length = pf::Utf16Length(text);
  if (length >= 0x7FFFFFFFu) return 0;
  return WriteValue(name, pf::kRegText, text, static_cast<std::uint32_t>((length + 1) * 2));
}

std::uint8_t* ReadSettingBytes(const char16_t* name) {
  std::uint32_t size = 0;
  return ReadBytesWithSize(name, &size);
}

void ReadSettingByteString(const char16_t* name, std::uint8_t* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return;
  std::uint32_t size = 0;
  std::uint8_t* bytes = ReadBytesWithSize(name, &size);
  if (bytes == nullptr) return;
  if (size > 0 && bytes[0] != 0) {
    std::size_t n = 0;
    while (n < size && n < capacity - 1 && bytes[n] != 0) {
      buffer[n] = bytes[n];
      ++n;
    }
    buffer[n] = 0;
  }
  ReleaseBlock(bytes);
}

int WriteSettingByteString(const char16_t* name, const std::uint8_t* bytes) {
  if (bytes == nullptr) return 0;
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(bytes));
  if (length >= 0xFFFFFFFFu) return 0;
  return WriteValue(name, pf::kRegBinary, bytes, static_cast<std::uint32_t>(length + 1));
}

void* ReadSettingBlob(const char16_t* name, void* fallback, std::uint32_t* length) {
  std::uint32_t size = 0;
  std::uint8_t* bytes = ReadBytesWithSize(name, &size);
  if (bytes == nullptr) return fallback;
  if (length != nullptr) *length = size;
  return bytes;
}

int WriteSettingBlob(const char16_t* name, const void* bytes, std::uint32_t length) {
  if (bytes == nullptr && length > 0) return 0;
  return WriteValue(name, pf::kRegBinary, bytes, length);
}

namespace {

// What LoadSettings took of a stored text that it could not take whole (a
// zero unit or byte inside, or more than its field holds): while the field
// still holds just that, the stored value is left as it is at write-back.
char16_t fontNameAsCut[kFontNameUnits] = {};
bool fontNameCut = false;
std::uint8_t searchStringAsCut[kSearchStringSize] = {};
bool searchStringCut = false;
// Set when the stored FontSize was beyond kMaxFontSize and the bound is used.
bool fontSizeBounded = false;

void SayOnce(bool& said, const char* message) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "corvella: %s\n", message);
}

// Marks `bit` read, unless the value could not be read: then the stored value
// is kept at write-back and this run uses the default.
void Took(SettingBit bit) {
  if (!readFailed) {
    loaded |= bit;
    return;
  }
  static bool said = false;
  SayOnce(said,
          "some settings could not be read; this run uses their defaults, and their stored values are kept");
}

// LoadSettings' steps; each returns at once when memory ran out, leaving the
// values not yet read unmarked.
void LoadSettingsSteps() {
  // 1. The program's own path, rewritten at every start.
  const std::u16string path = pf::ProgramPath();
  if (!path.empty()) WriteSettingString(u"Program Path", path.c_str());

  // 2. FontName, cut to what fits with its terminator.
  readFailed = false;
  std::uint32_t storedSize = 0;
  char16_t* fontName = ReadStringWithSize(u"FontName", &storedSize);
  if (Interrupted()) {
    ReleaseBlock(fontName);
    return;
  }
  if (fontName != nullptr && fontName[0] != u'\0') {
    std::size_t n = 0;
    while (n < kFontNameUnits - 1 && fontName[n] != u'\0') {
      App.Font.FontName[n] = fontName[n];
      ++n;
    }
    App.Font.FontName[n] = u'\0';
    // More than the name and its terminator was stored: a longer name or one
    // with a zero unit inside.
    if ((n + 1) * 2 < storedSize) {
      fontNameCut = true;
      std::memcpy(fontNameAsCut, App.Font.FontName, sizeof fontNameAsCut);
      static bool said = false;
      SayOnce(said,
              "the stored FontName holds a zero unit or more than 31 units; the text before it is used, and the "
              "stored value is kept unless another font is chosen");
    }
  }
  ReleaseBlock(fontName);
  Took(kLoadedFontName);

  // 3. SearchString, at most 33 bytes and its terminator.
  readFailed = false;
  std::uint32_t size = 0;
  std::uint8_t* bytes = ReadBytesWithSize(u"SearchString", &size);
  if (Interrupted()) {
    ReleaseBlock(bytes);
    return;
  }
  if (bytes != nullptr && size > 0 && bytes[0] != 0) {
    std::size_t n = 0;
    while (n < size && n < kSearchStringSize - 1 && bytes[n] != 0) {
      App.SearchString[n] = bytes[n];
      ++n;
    }
    App.SearchString[n] = 0;
    if (n + 1 < size) {
      searchStringCut = true;
      std::memcpy(searchStringAsCut, App.SearchString, sizeof searchStringAsCut);
      static bool said = false;
      SayOnce(said,
              "the stored SearchString holds a zero byte or more than 33 bytes; the bytes before it are used, and "
              "the stored value is kept unless another search is made");
    }
  }
  ReleaseBlock(bytes);
  Took(kLoadedSearchString);

  // 4 to 8. The numbers; "LastPosition" and "Lesson" keep their low 16 bits.
  readFailed = false;
  const std::int32_t fontSize = ReadSettingNumber(u"FontSize", 0);
  if (Interrupted()) return;
  App.Font.FontSize = std::clamp(fontSize, -kMaxFontSize, kMaxFontSize);
  fontSizeBounded = App.Font.FontSize != fontSize;
  Took(kLoadedFontSize);

  readFailed = false;
  const std::int32_t asciiBase = ReadSettingNumber(u"FontAsciiBase", kDefaultAsciiBase);
  if (Interrupted()) return;
  App.Font.FontAsciiBase = asciiBase;
  Took(kLoadedFontAsciiBase);

  readFailed = false;
  const std::int32_t lastPosition = ReadSettingNumber(u"LastPosition", 0);
  if (Interrupted()) return;
  App.LastPosition = static_cast<std::uint16_t>(lastPosition);
  Took(kLoadedLastPosition);

  readFailed = false;
  const std::int32_t flags = ReadSettingNumber(u"Flags", static_cast<std::int32_t>(kDefaultFlags));
  if (Interrupted()) return;
  App.Flags = static_cast<std::uint32_t>(flags);
  Took(kLoadedFlags);

  readFailed = false;
  const std::int32_t lesson = ReadSettingNumber(u"Lesson", 0);
  if (Interrupted()) return;
  App.Lesson = static_cast<std::uint16_t>(lesson);
  Took(kLoadedLesson);

  // 9. The index bitmaps.
  LoadIndexBitmaps();
  if (Interrupted()) return;

  // 10. The bookmarks, into a cleared array.
  ReleaseBlock(App.Bookmarks);
  App.Bookmarks = nullptr;
  App.BookmarkCount = 0;
  readFailed = false;
  LoadBookmarks();
  if (Interrupted()) return;
  Took(kLoadedBookmarks);
}

}  // namespace

void LoadSettings() {
  allocFailed = false;
  shutDownWhileLoading = false;
  loaded = 0;
  fontNameCut = false;
  searchStringCut = false;
  fontSizeBounded = false;
  loading = true;
  LoadSettingsSteps();
  loading = false;
}

void SaveSettings() {
  if (loading) shutDownWhileLoading = true;
  if ((loaded & kLoadedSearchString) != 0 && App.SearchString[0] != 0) {
    std::uint8_t pattern[kSearchStringSize];
    std::memcpy(pattern, App.SearchString, sizeof pattern);
    pattern[kSearchStringSize - 1] = 0;
    if (!searchStringCut || std::strcmp(reinterpret_cast<const char*>(pattern),
                                        reinterpret_cast<const char*>(searchStringAsCut)) != 0) {
      WriteSettingByteString(u"SearchString", pattern);
    }
  }
  if ((loaded & kLoadedFontName) != 0 && App.Font.FontName[0] != u'\0') {
    char16_t fontName[kFontNameUnits];
    std::memcpy(fontName, App.Font.FontName, sizeof fontName);
    fontName[kFontNameUnits - 1] = u'\0';
    if (!fontNameCut || std::u16string_view(fontName) != std::u16string_view(fontNameAsCut)) {
      WriteSettingString(u"FontName", fontName);
    }
  }
  const bool sizeAsBounded =
      fontSizeBounded && (App.Font.FontSize == kMaxFontSize || App.Font.FontSize == -kMaxFontSize);
  if ((loaded & kLoadedFontSize) != 0 && App.Font.FontSize != 0 && !sizeAsBounded) {
    WriteSettingNumber(u"FontSize", App.Font.FontSize);
  }
  if ((loaded & kLoadedFontAsciiBase) != 0 && App.Font.FontAsciiBase != 0) {
    WriteSettingNumber(u"FontAsciiBase", App.Font.FontAsciiBase);
  }
  if ((loaded & kLoadedLastPosition) != 0 && App.View != nullptr && ViewTopLine != nullptr) {
    WriteSettingNumber(u"LastPosition", ViewTopLine(App.View));
  }
  if ((loaded & kLoadedFlags) != 0) {
    WriteSettingNumber(u"Flags", static_cast<std::int32_t>(App.Flags));
  }
  if ((loaded & kLoadedLesson) != 0 && App.Lesson != 0) {
    WriteSettingNumber(u"Lesson", App.Lesson);
  }
}

bool SettingLoaded(SettingBit bit) { return (loaded & bit) != 0; }
