#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <algorithm>
#include <tuple>

#include "platform/utf.h"

namespace pf {

struct RegKey {
  std::string file;    // the registry file this key lives in
  std::string path;    // UTF-8, with the root, as the caller spelled it
  std::uint32_t access = 0;
};

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUserRoot = "HKEY_CURRENT_USER";
constexpr std::size_t kMaxFileSize = 64u << 20;    // larger files are refused, not touched
constexpr std::uint32_t kMaxValueSize = 16u << 20;  // larger writes are refused
constexpr std::size_t kMaxNameUnits = 16383;
constexpr std::size_t kMaxReportedProblems = 10;
constexpr int kHexColumns = 78;

RegWriteFault writeFault = RegWriteFault::None;

// ---- Text helpers ----

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

bool StartsWithFold(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualFold(s.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses 1 to `maxDigits` hex digits that make up all of `s`.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    n = (n << 4) | static_cast<std::uint32_t>(d);
  }
  return n;
}

// Reads a quoted string starting at s[0] == '"'; returns its unescaped content
// and leaves `s` just after the closing quote. Only \\ and \" are escapes.
std::optional<std::string> ReadQuoted(std::string_view& s, std::string& error) {
  std::string out;
  std::size_t i = 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
        error = "unknown escape in a quoted string (only \\\\ and \\\" are allowed)";
        return std::nullopt;
      }
      out.push_back(s[i + 1]);
      i += 2;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  error = "missing closing quote";
  return std::nullopt;
}

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// ---- Values <-> text ----

std::vector<std::uint8_t> TextToUtf16Bytes(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t u : text) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// The UTF-8 form of a type-1 value when it can be written as a quoted string.
std::optional<std::string> QuotableText(const std::vector<std::uint8_t>& data) {
  if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  const std::size_t units = data.size() / 2 - 1;
  if (data[units * 2] != 0 || data[units * 2 + 1] != 0) return std::nullopt;
  std::u16string text;
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const auto u = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (u < 0x20) return std::nullopt;  // no zero units or control characters inside
    text.push_back(u);
  }
  std::string utf8 = Utf16ToUtf8(text);
  if (Utf8ToUtf16(utf8) != text) return std::nullopt;  // unpaired surrogates
  return utf8;
}

void AppendHexList(std::string& out, std::size_t lineStart, const std::vector<std::uint8_t>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::size_t column = out.size() - lineStart;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool last = i + 1 == data.size();
    if (column + 3 > static_cast<std::size_t>(kHexColumns)) {
      out += "\\\n  ";
      column = 2;
    }
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0xF]);
    column += 2;
    if (!last) {
      out.push_back(',');
      ++column;
    }
  }
}

void AppendValue(std::string& out, const RegValueData& v) {
  const std::size_t lineStart = out.size();
  if (v.name.empty()) {
    out.push_back('@');
  } else {
    AppendQuoted(out, v.name);
  }
  out.push_back('=');
  if (v.type == kRegText) {
    if (auto text = QuotableText(v.data)) {
      AppendQuoted(out, *text);
      out.push_back('\n');
      return;
    }
  }
  if (v.type == kRegNumber && v.data.size() == 4) {
    char buf[16];
    const std::uint32_t n = static_cast<std::uint32_t>(v.data[0]) |
                            (static_cast<std::uint32_t>(v.data[1]) << 8) |
                            (static_cast<std::uint32_t>(v.data[2]) << 16) |
                            (static_cast<std::uint32_t>(v.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    out += buf;
    out.push_back('\n');
    return;
  }
  if (v.type == kRegBinary) {
    out += "hex:";
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    out += buf;
  }
  AppendHexList(out, lineStart, v.data);
  out.push_back('\n');
}

// ---- Parsing ----
//
// The file is kept as its items in file order: every line the program does
// not own (the header, blank lines, comments, bad lines, lines of other roots'
// sections it can't read) stays as it was read, byte for byte, and only the
// lines of values that are written change. A value that is new to its key goes
// after the key's last line.

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct DocValue {
  RegValueData value;         // the name as first spelled; data of the last definition
  std::size_t item = kNone;   // the item holding its last definition; kNone when added
  bool dirty = false;         // written since it was read: formatted anew
};

// A key's values are looked up by a short scan; a key with more of them than
// this gets an index.
constexpr std::size_t kScannedValues = 8;

struct DocKey {
  std::string path;  // as first spelled
  std::vector<DocValue> values;
  std::unordered_map<std::string, std::size_t> index;  // folded name -> values[], for many values
  std::size_t lastItem = kNone;  // the key's last key or value line
};

struct Item {
  std::size_t begin = 0;       // the line(s) as read: Document::text[begin, end)
  std::size_t end = 0;
  std::size_t key = kNone;     // a key line or value line of keys[key]
  std::size_t value = kNone;   // a value line: keys[key].values[value]
  bool added = false;          // a key line added by a write
  std::vector<std::size_t> after;  // values of `key` added after this item
};

struct Document {
  std::string text;  // the file as read (UTF-8, without a BOM)
  std::vector<Item> items;
  std::vector<DocKey> keys;
  std::unordered_map<std::string, std::size_t> keyIndex;  // folded path -> keys[]
  // Folded paths of every key and its ancestors, made when first needed.
  std::unordered_set<std::string> existing;
  bool existingMade = false;
};

void NoteKeyPath(Document& doc, const std::string& folded) {
  std::size_t end = folded.size();
  while (doc.existing.insert(folded.substr(0, end)).second) {
    end = folded.rfind('\\', end - 1);
    if (end == std::string::npos || end == 0) break;
  }
}

std::size_t FindValueIndex(const DocKey& key, std::string_view name) {
  if (!key.index.empty()) {
    auto it = key.index.find(Folded(name));
    return it == key.index.end() ? kNone : it->second;
  }
  for (std::size_t i = 0; i < key.values.size(); ++i) {
    if (EqualFold(key.values[i].value.name, name)) return i;
  }
  return kNone;
}

// Adds the last of the key's values to its index (made once it has many).
void IndexLastValue(DocKey& key) {
  if (key.values.size() <= kScannedValues) return;
  if (key.index.empty()) {
    for (std::size_t i = 0; i < key.values.size(); ++i) key.index.emplace(Folded(key.values[i].value.name), i);
  } else {
    key.index.emplace(Folded(key.values.back().value.name), key.values.size() - 1);
  }
}

// Valid UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

std::size_t AddKey(Document& doc, std::string_view path, std::size_t item) {
  std::string folded = Folded(path);
  auto it = doc.keyIndex.find(folded);
  if (it != doc.keyIndex.end()) return it->second;
  doc.keys.push_back(DocKey{std::string(path), {}, {}, item});
  if (doc.existingMade) NoteKeyPath(doc, folded);
  return doc.keyIndex.emplace(std::move(folded), doc.keys.size() - 1).first->second;
}

struct Parser {
  Document& doc;
  ParseResult& result;
  std::size_t current = kNone;         // key the value lines belong to
  bool currentBad = false;             // after a bad key line: its values are skipped

  void Problem(std::size_t line, std::string_view what) {
    result.problems.push_back("line " + std::to_string(line) + ": " + std::string(what));
  }

  void KeyLine(std::size_t lineNo, std::string_view line, std::size_t item) {
    current = kNone;
    currentBad = true;
    line = TrimRight(line);
    if (line.size() < 2 || line.back() != ']') return Problem(lineNo, "key line without closing ']'");
    const std::string_view path = line.substr(1, line.size() - 2);
    if (path.empty() || path.front() == '-') {
      return Problem(lineNo, "key deletions and empty key names are not supported");
    }
    if (!StartsWithFold(path, "HKEY_")) return Problem(lineNo, "key path does not start with a root (HKEY_...)");
    std::size_t start = 0;
    while (true) {
      const std::size_t end = path.find('\\', start);
      const std::size_t len = (end == std::string_view::npos ? path.size() : end) - start;
      if (len == 0) return Problem(lineNo, "empty name in key path");
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    currentBad = false;
    current = AddKey(doc, path, item);
    doc.keys[current].lastItem = item;
    doc.items[item].key = current;
  }

  // `more` supplies continuation lines of a hex list (returns false when there
  // is none).
  template <typename More>
  void ValueLine(std::size_t lineNo, std::string_view line, std::size_t item, More&& more) {
    std::string error;
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      auto quoted = ReadQuoted(line, error);
      if (!quoted) return Problem(lineNo, error);
      name = std::move(*quoted);
      if (name.empty()) return Problem(lineNo, "empty value name (the unnamed value is written @)");
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') return Problem(lineNo, "'=' expected after the value name");
    line = TrimLeft(line.substr(1));

    RegValueData value;
    value.name = std::move(name);
    std::string joined;  // a hex list with its continuation lines
    if (!line.empty() && line.front() == '"') {
      auto text = ReadQuoted(line, error);
      if (!text) return Problem(lineNo, error);
      if (!TrimRight(line).empty()) return Problem(lineNo, "text after the closing quote");
      value.type = kRegText;
      value.data = TextToUtf16Bytes(Utf8ToUtf16(*text));  // the line is valid UTF-8
    } else if (StartsWithFold(line, "dword:")) {
      // Exactly eight digits: a line cut short must not read as a smaller number.
      const std::string_view digits = TrimRight(line.substr(6));
      auto n = digits.size() == 8 ? ParseHexNumber(digits, 8) : std::nullopt;
      if (!n) return Problem(lineNo, "dword: needs exactly 8 hex digits");
      value.type = kRegNumber;
      for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<std::uint8_t>(*n >> (8 * i)));
    } else if (StartsWithFold(line, "hex")) {
      std::string_view rest = line.substr(3);
      value.type = kRegBinary;
      if (!rest.empty() && rest.front() == '(') {
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos) return Problem(lineNo, "hex( without ')'");
        auto type = ParseHexNumber(rest.substr(1, close - 1), 8);
        if (!type) return Problem(lineNo, "hex(N): needs a type of 1 to 8 hex digits");
        value.type = *type;
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != ':') return Problem(lineNo, "':' expected after hex");
      rest.remove_prefix(1);
      // Gather continuation lines: a line ending in '\' goes on in the next.
      joined.assign(TrimRight(rest));
      bool badContinuation = false;
      while (!joined.empty() && joined.back() == '\\') {
        joined.pop_back();
        std::string_view next;
        if (!more(next)) {
          badContinuation = true;
          break;
        }
        joined += TrimRight(TrimLeft(next));
      }
      if (badContinuation) return Problem(lineNo, "hex list ends in '\\' but no continuation line follows");
      std::string_view list = joined;
      while (true) {
        list = TrimLeft(list);
        if (list.empty()) break;
        std::size_t n = 0;
        while (n < list.size() && n < 3 && HexDigit(list[n]) >= 0) ++n;
        if (n == 0 || n > 2) return Problem(lineNo, "bad byte in hex list");
        value.data.push_back(static_cast<std::uint8_t>(*ParseHexNumber(list.substr(0, n), 2)));
        list = TrimLeft(list.substr(n));
        if (list.empty()) break;
        if (list.front() != ',') return Problem(lineNo, "',' expected between bytes");
        list.remove_prefix(1);
        if (TrimLeft(list).empty()) break;  // a trailing comma is allowed
      }
    } else if (!line.empty() && line.front() == '-') {
      return Problem(lineNo, "value deletions are not supported");
    } else {
      return Problem(lineNo, "unknown value data (expected \"text\", dword:, hex: or hex(N):)");
    }

    if (current == kNone) {
      if (!currentBad) Problem(lineNo, "value outside a key");
      else Problem(lineNo, "value of a skipped key");
      return;
    }
    DocKey& key = doc.keys[current];
    key.lastItem = item;
    doc.items[item].key = current;
    std::size_t index = FindValueIndex(key, value.name);
    if (index == kNone) {
      key.values.push_back(DocValue{std::move(value), item, false});
      IndexLastValue(key);
      index = key.values.size() - 1;
    } else {
      DocValue& v = key.values[index];
      v.value.type = value.type;
      v.value.data = std::move(value.data);
      v.item = item;
    }
    doc.items[item].value = index;
  }
};

// Parses `bytes` into `doc` (cleared first).
ParseResult ParseDocument(std::span<const std::uint8_t> bytes, Document& doc) {
  doc = Document{};
  ParseResult result;
  std::string& text = doc.text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    text = Utf16ToUtf8(units);
  } else {
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  }

  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(std::string_view(text).substr(start));
      break;
    }
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || TrimRight(lines[0]) != kHeader) return result;
  result.headerOk = true;
  doc.items.reserve(lines.size());
  // The item of lines[first .. last]: their text with the line end after them.
  const auto span = [&](std::size_t first, std::size_t last) {
    const std::size_t begin = static_cast<std::size_t>(lines[first].data() - text.data());
    std::size_t end = static_cast<std::size_t>(lines[last].data() - text.data()) + lines[last].size();
    if (end < text.size()) ++end;  // the '\n'
    return std::pair{begin, end};
  };
  {
    Item header;
    std::tie(header.begin, header.end) = span(0, 0);
    doc.items.push_back(std::move(header));
  }

  Parser parser{doc, result, kNone, false};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t first = i;
    const std::size_t lineNo = i + 1;
    const std::size_t item = doc.items.size();
    doc.items.push_back(Item{});
    std::string_view line = TrimLeft(lines[i]);
    if (TrimRight(line).empty() || line.front() == ';') {
      // a blank line or a comment
    } else if (!ValidUtf8(line)) {
      parser.Problem(lineNo, "not valid UTF-8");
    } else if (line.front() == '[') {
      parser.KeyLine(lineNo, line, item);
    } else if (line.front() == '"' || line.front() == '@') {
      // Continuation lines hold only hex digits and commas; anything else,
      // bad UTF-8 included, fails the value. A line that starts a key, a
      // value or a comment is never taken as a continuation, so that a broken
      // list doesn't swallow the next key.
      parser.ValueLine(lineNo, line, item, [&](std::string_view& next) {
        if (i + 1 >= lines.size()) return false;
        const std::string_view candidate = TrimLeft(lines[i + 1]);
        if (!candidate.empty() && (candidate.front() == '[' || candidate.front() == '"' ||
                                   candidate.front() == '@' || candidate.front() == ';')) {
          return false;
        }
        next = lines[++i];
        return true;
      });
    } else {
      parser.Problem(lineNo, "not a key, value or comment line");
    }
    std::tie(doc.items[item].begin, doc.items[item].end) = span(first, i);
  }
  return result;
}

// The text of `doc`: the lines as read, with the values written since
// formatted anew.
std::string DocumentText(const Document& doc) {
  std::string out;
  out.reserve(doc.text.size() + 4096);
  if (doc.items.empty()) {
    out += kHeader;
    out += "\n";
  }
  for (std::size_t i = 0; i < doc.items.size(); ++i) {
    const Item& item = doc.items[i];
    if (item.added) {
      out += "\n[";
      out += doc.keys[item.key].path;
      out += "]\n";
    } else if (item.value != kNone && doc.keys[item.key].values[item.value].dirty &&
               doc.keys[item.key].values[item.value].item == i) {
      AppendValue(out, doc.keys[item.key].values[item.value].value);
    } else if (item.end > item.begin) {
      out.append(doc.text, item.begin, item.end - item.begin);
      if (out.back() != '\n') out.push_back('\n');  // the file's last line had no line end
    }
    for (std::size_t v : item.after) AppendValue(out, doc.keys[item.key].values[v].value);
  }
  return out;
}

// The key at `path` (with its root), added at the end of the file when missing.
DocKey& KeyForWriting(Document& doc, std::string_view path) {
  if (doc.items.empty()) {
    // A new file: its header is the first line.
    doc.text = std::string(kHeader) + "\n";
    Item header;
    header.end = doc.text.size();
    doc.items.push_back(std::move(header));
  }
  auto it = doc.keyIndex.find(Folded(path));
  if (it != doc.keyIndex.end()) return doc.keys[it->second];
  const std::size_t item = doc.items.size();
  Item added;
  added.added = true;
  doc.items.push_back(std::move(added));
  const std::size_t key = AddKey(doc, path, item);
  doc.items[item].key = key;
  return doc.keys[key];
}

void SetDocValue(Document& doc, std::string_view path, RegValueData value) {
  DocKey& key = KeyForWriting(doc, path);
  const std::size_t index = FindValueIndex(key, value.name);
  if (index != kNone) {
    DocValue& v = key.values[index];
    v.value.type = value.type;
    v.value.data = std::move(value.data);
    v.dirty = true;
    return;
  }
  key.values.push_back(DocValue{std::move(value), kNone, true});
  IndexLastValue(key);
  doc.items[key.lastItem].after.push_back(key.values.size() - 1);
}

const RegValueData* FindDocValue(const Document& doc, std::string_view path, std::string_view name) {
  auto k = doc.keyIndex.find(Folded(path));
  if (k == doc.keyIndex.end()) return nullptr;
  const DocKey& key = doc.keys[k->second];
  const std::size_t v = FindValueIndex(key, name);
  return v == kNone ? nullptr : &key.values[v].value;
}

bool DocKeyExists(Document& doc, std::string_view path) {
  if (EqualFold(path, kUserRoot)) return true;
  std::string folded = Folded(path);
  if (doc.keyIndex.count(folded) != 0) return true;
  if (!doc.existingMade) {
    doc.existingMade = true;
    for (const auto& [key, index] : doc.keyIndex) NoteKeyPath(doc, key);
  }
  return doc.existing.count(folded) != 0;
}

// ---- Messages ----
//
// Each problem is said once per run, however often the program meets it.

std::mutex sayMutex;
std::unordered_set<std::string> said;

void Say(const std::string& message) {
  {
    std::lock_guard<std::mutex> guard(sayMutex);
    if (!said.insert(message).second) return;
  }
  std::fprintf(stderr, "corvella: %s\n", message.c_str());
}

std::string Errno(int error) { return std::strerror(error); }

void ReportProblems(const std::string& path, const ParseResult& parsed) {
  std::size_t shown = 0;
  for (const std::string& p : parsed.problems) {
    if (shown++ == kMaxReportedProblems) {
      Say("registry file " + path + ": " + std::to_string(parsed.problems.size() - kMaxReportedProblems) +
          " more bad lines skipped (they stay in the file as they are)");
      break;
    }
    Say("registry file " + path + ": " + p + " (line skipped; it stays in the file as it is)");
  }
}

// ---- Files ----

std::string ParentDir(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool MakeDirs(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (dir != "/" && dir != "." && !MakeDirs(ParentDir(dir))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// A name beside `path` for keeping the current file: "<path>.damaged-<time>".
std::string AsideName(const std::string& path) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  ::gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  const std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  struct stat st {};
  for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Holds the writers' lock of one registry file for its lifetime. The lock file
// is made beside the registry file, never through a link.
class WriterLock {
 public:
  explicit WriterLock(const std::string& file) {
    const std::string name = file + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno == EEXIST) {
      fd_ = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat st {};
      if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        ::close(fd_);
        fd_ = -1;
        errno = EPERM;
      }
    }
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SyncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Replaces `path` by `text` atomically. On failure the old file is untouched
// and no temporary file is left behind.
bool ReplaceFile(const std::string& path, std::string_view text) {
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  int fd = -1;
  if (writeFault != RegWriteFault::CreateTemp) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    fd = ::open(temp.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), kFlags, 0600);
  } else {
    errno = ENOSPC;
  }
  if (fd < 0) {
    Say("can't create " + temp + ": " + Errno(errno) + "; the registry file is left as it was");
    return false;
  }
  bool ok = true;
  const char* step = "write";
  if (writeFault == RegWriteFault::WriteTemp) {
    WriteAll(fd, text.substr(0, text.size() / 2));  // a torn temporary file
    errno = ENOSPC;
    ok = false;
  } else {
    ok = WriteAll(fd, text);
  }
  if (ok) {
    step = "sync";
    ok = writeFault != RegWriteFault::SyncTemp && ::fsync(fd) == 0;
    if (!ok && writeFault == RegWriteFault::SyncTemp) errno = EIO;
  }
  const int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    step = "close";
  } else {
    errno = saved;
  }
  if (ok) {
    step = "rename";
    if (writeFault == RegWriteFault::Rename) {
      errno = EIO;
      ok = false;
    } else {
      ok = ::rename(temp.c_str(), path.c_str()) == 0;
    }
  }
  if (!ok) {
    Say("can't write the registry file " + path + " (" + step + ": " + Errno(errno) +
        "); the old file is kept and the change is not saved");
    ::unlink(temp.c_str());
    return false;
  }
  SyncDir(ParentDir(path));
  return true;
}

// Removes temporary files that writers killed in the middle left behind. Only
// the holder of the writers' lock writes a temporary file, so none is in use.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string dir = ParentDir(path);
  const std::size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    if (std::string_view(e->d_name).starts_with(prefix)) ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

// ---- The store ----
//
// The file is read and parsed once and kept with its identity (device, inode,
// size, change times); later calls look at the identity alone and read the
// file again only when it has changed. A file changed moments before it was
// read could change again unnoticed within the file system's time stamp
// granularity, so such a copy is read again at the next call. Writers hold the
// writers' lock, read the file the same way and replace it whole.
//
// Paths: the registry file itself is read and replaced; a symbolic link at its
// path is read when it leads to a regular file of this user but never written
// through (nothing is renamed, replaced or made where a link points); anything
// else that is not a regular file (a FIFO, a device, a directory) is neither
// opened for long nor touched.

struct FileId {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtime = 0;
  std::int64_t ctime = 0;
  bool operator==(const FileId&) const = default;
};

std::int64_t Nanos(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileId IdOf(const struct stat& st) {
  return FileId{true, st.st_dev, st.st_ino, st.st_size, Nanos(st.st_mtim), Nanos(st.st_ctim)};
}

constexpr std::int64_t kRacyNanos = 100'000'000;  // newer than this when read: read again

struct Store {
  std::string path;
  bool valid = false;
  bool trusted = false;  // the copy may be used while the identity stays the same
  bool link = false;     // the path is a symbolic link: read only
  FileId id;
  Document doc;
};

std::recursive_mutex storeMutex;
Store store;
std::size_t fileReads = 0;
std::size_t storeAccesses = 0;
std::size_t readFaultFirst = 0;
std::size_t readFaultCount = 0;

std::int64_t NowNanos() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanos(now);
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Reads all of `fd` (a regular file of `size` bytes, which may still grow).
long ReadAllOf(int fd, const std::string& path, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t got = 0;
  ++fileReads;
  while (true) {
    if (got == bytes.size()) bytes.resize(got + 4096);  // the file grew meanwhile
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      Say("can't read the registry file " + path + ": " + Errno(errno) +
          "; defaults are used for what could not be read, and the file is not written");
      return kRegCantRead;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > kMaxFileSize) {
      Say("the registry file " + path + " is larger than 64 MiB; it is neither read nor written");
      return kRegCantRead;
    }
  }
  bytes.resize(got);
  return kRegSuccess;
}

// Moves an unparsable file aside; the caller holds the writers' lock.
void SetDamagedFileAside(const std::string& path) {
  const std::string aside = AsideName(path);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    Say("the registry file " + path + " is not a registry file (header \"" + std::string(kHeader) +
        "\" missing); it was renamed to " + aside + " and defaults are used");
  } else {
    Say("the registry file " + path + " is damaged and can't be renamed (" + Errno(errno) +
        "); defaults are used and it is not written");
  }
}

enum class Purpose { Read, Write };

// Brings `store` up to date with the file at `path`. Readers get an empty
// document for a missing file; a damaged file is set aside (under the
// writers' lock: `locked` tells whether the caller holds it).
long Refresh(const std::string& path, bool locked) {
  ++storeAccesses;
  if (readFaultCount > 0 && storeAccesses >= readFaultFirst && storeAccesses < readFaultFirst + readFaultCount) {
    store.valid = false;
    Say("can't read the registry file " + path + ": " + Errno(EIO) +
        "; defaults are used for what could not be read, and the file is not written");
    return kRegCantRead;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      if (!(store.valid && store.path == path && !store.id.exists)) {
        store = Store{path, true, true, false, FileId{}, Document{}};
      }
      return kRegSuccess;
    }
    store.valid = false;
    Say("can't open the registry file " + path + ": " + Errno(errno) + "; defaults are used and it is not written");
    return kRegCantRead;
  }
  const bool link = S_ISLNK(st.st_mode);
  if (link) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || target.st_uid != ::geteuid()) {
      store.valid = false;
      Say("the registry file " + path +
          " is a symbolic link that does not lead to a regular file of yours; it is neither read nor "
          "written, defaults are used");
      return kRegCantRead;
    }
    Say("the registry file " + path +
        " is a symbolic link; it is read but never written through, so settings changed in this run are "
        "not saved");
    st = target;
  } else if (!S_ISREG(st.st_mode)) {
    store.valid = false;
    Say("the registry file " + path + " is not a regular file; it is neither read nor written, defaults are used");
    return kRegCantRead;
  }
  if (static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
    store.valid = false;
    Say("the registry file " + path + " is larger than 64 MiB; it is neither read nor written, defaults are used");
    return kRegCantRead;
  }
  if (store.valid && store.trusted && store.path == path && store.link == link && store.id == IdOf(st)) {
    return kRegSuccess;
  }

  // Never blocks (a FIFO put in place meanwhile) and never follows a link
  // that was not there a moment ago.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    store.valid = false;
    Say("can't open the registry file " + path + ": " + Errno(errno) + "; defaults are used and it is not written");
    return kRegCantRead;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    store.valid = false;
    Say("the registry file " + path + " is not a regular file; it is neither read nor written, defaults are used");
    return kRegCantRead;
  }
  const std::int64_t readAt = NowNanos();
  std::string bytes;
  const long rc = ReadAllOf(fd, path, static_cast<std::size_t>(opened.st_size), bytes);
  ::close(fd);
  if (rc != kRegSuccess) {
    store.valid = false;
    return rc;
  }
  Store fresh;
  fresh.path = path;
  fresh.valid = true;
  fresh.link = link;
  fresh.id = IdOf(opened);
  fresh.id.size = static_cast<off_t>(bytes.size()) == opened.st_size ? opened.st_size : -1;
  fresh.trusted = readAt - fresh.id.mtime > kRacyNanos && fresh.id.size >= 0;
  if (!bytes.empty()) {
    const ParseResult result = ParseDocument(AsBytes(bytes), fresh.doc);
    if (!result.headerOk) {
      fresh.doc = Document{};
      if (link) {
        Say("the registry file " + path + " (a symbolic link) is not a registry file; defaults are used");
      } else if (locked) {
        SetDamagedFileAside(path);
        fresh.id = FileId{};
      } else {
        // Set it aside under the writers' lock, after making sure it is still
        // the same bad file and not one a writer has just put in place.
        WriterLock lock(path);
        store.valid = false;
        if (!lock.Held()) return kRegSuccess;
        return Refresh(path, true);
      }
    }
    ReportProblems(path, result);
  }
  store = std::move(fresh);
  return kRegSuccess;
}

// Pending writes of a batch (BeginRegistryWrites).
struct PendingWrite {
  std::string file;
  std::string keyPath;
  std::optional<RegValueData> value;  // nullopt: only the key is created
};
int batchDepth = 0;
std::vector<PendingWrite> pending;

// Read-modify-write of the file under the writers' lock. `change` edits the
// document and returns false when nothing needs writing.
template <typename Change>
long Modify(const std::string& path, Change&& change) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A link, a FIFO, a directory: nothing is written there, or through it
    // (looking at it says what it is, once).
    Refresh(path, false);
    return kRegCantWrite;
  }
  if (!MakeDirs(ParentDir(path))) {
    Say("can't create the directory of the registry file " + path + ": " + Errno(errno) +
        "; settings are not saved");
    return kRegCantWrite;
  }
  WriterLock lock(path);
  if (!lock.Held()) {
    Say("can't lock the registry file " + path + ".lock: " + Errno(errno) + "; settings are not saved");
    return kRegCantWrite;
  }
  RemoveStaleTemporaries(path);
  if (const long rc = Refresh(path, true); rc != kRegSuccess) return rc;  // never overwrite what we can't read
  if (store.link) return kRegCantWrite;
  // The change is made on the store's own copy (a large file is not copied);
  // unless the file is then replaced, that copy is dropped.
  store.valid = false;
  if (!change(store.doc)) {
    store.valid = true;
    return kRegSuccess;
  }
  const std::string text = DocumentText(store.doc);
  if (!ReplaceFile(path, text)) return kRegCantWrite;
  // What was just written is the file now, and the document stands for it.
  struct stat written {};
  if (::lstat(path.c_str(), &written) == 0 && S_ISREG(written.st_mode) &&
      static_cast<std::size_t>(written.st_size) == text.size()) {
    store.path = path;
    store.valid = true;
    store.trusted = true;
    store.link = false;
    store.id = IdOf(written);
  }
  return kRegSuccess;
}

// ---- Names and keys ----

// UTF-8 of a caller's name: nullopt for unpaired surrogates, control
// characters or more than kMaxNameUnits units.
std::optional<std::string> NameToUtf8(const char16_t* name) {
  const std::size_t n = Utf16Length(name, kMaxNameUnits + 1);
  if (n > kMaxNameUnits) return std::nullopt;
  const std::u16string_view view(name, n);
  for (char16_t u : view) {
    if (u < 0x20) return std::nullopt;
  }
  std::string utf8 = Utf16ToUtf8(view);
  if (Utf8ToUtf16(utf8) != view) return std::nullopt;
  return utf8;
}

// "HKEY_CURRENT_USER\<path>" for a caller's key path; nullopt for a path with
// an empty component or a bad name.
std::optional<std::string> FullKeyPath(const char16_t* path) {
  auto utf8 = NameToUtf8(path);
  if (!utf8) return std::nullopt;
  if (utf8->empty()) return std::string(kUserRoot);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = utf8->find('\\', start);
    if ((end == std::string::npos ? utf8->size() : end) == start) return std::nullopt;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string(kUserRoot) + "\\" + *utf8;
}

bool PendingKey(const std::string& file, std::string_view path) {
  for (const PendingWrite& w : pending) {
    if (w.file == file && StartsWithFold(w.keyPath, path) &&
        (w.keyPath.size() == path.size() || w.keyPath[path.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

const RegValueData* PendingValue(const std::string& file, std::string_view path, std::string_view name) {
  const RegValueData* found = nullptr;
  for (const PendingWrite& w : pending) {
    if (w.value && w.file == file && EqualFold(w.keyPath, path) && EqualFold(w.value->name, name)) {
      found = &*w.value;
    }
  }
  return found;
}

long OpenOrCreate(const char16_t* path, std::uint32_t access, HKey* key, bool create) {
  if (path == nullptr || key == nullptr) return kRegInvalidParameter;
  auto full = FullKeyPath(path);
  if (!full) return kRegInvalidParameter;
  const std::string file = RegistryFilePath();
  std::lock_guard<std::recursive_mutex> guard(storeMutex);
  const long rc = Refresh(file, false);
  if (rc != kRegSuccess && !create) return rc;
  const bool exists = rc == kRegSuccess && (DocKeyExists(store.doc, *full) || PendingKey(file, *full));
  if (!exists) {
    if (!create) return kRegFileNotFound;
    if (batchDepth > 0) {
      pending.push_back(PendingWrite{file, *full, std::nullopt});
    } else {
      const long wrc = Modify(file, [&](Document& d) {
        if (DocKeyExists(d, *full)) return false;
        KeyForWriting(d, *full);
        return true;
      });
      if (wrc != kRegSuccess) return wrc;
    }
  }
  *key = new RegKey{file, *full, access};
  return kRegSuccess;
}

}  // namespace

const char* RegResultName(long code) {
  switch (code) {
    case kRegSuccess: return "success";
    case kRegFileNotFound: return "file not found";
    case kRegAccessDenied: return "access denied";
    case kRegInvalidHandle: return "invalid handle";
    case kRegNotEnoughMemory: return "not enough memory";
    case kRegInvalidParameter: return "invalid parameter";
    case kRegMoreData: return "more data";
    case kRegCantRead: return "registry file can't be read";
    case kRegCantWrite: return "registry file can't be written";
    default: return "unknown error";
  }
}

std::string RegistryFilePath() {
  if (const char* p = std::getenv("CORVELLA_REGISTRY"); p != nullptr && *p != '\0') return p;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw != nullptr ? pw->pw_dir : "/";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/corvella/registry.reg";
}

long OpenKey(const char16_t* path, std::uint32_t access, HKey* key) {
  try {
    return OpenOrCreate(path, access, key, false);
  } catch (const std::bad_alloc&) {
    return kRegNotEnoughMemory;
  }
}

long CreateKey(const char16_t* path, std::uint32_t access, HKey* key) {
  try {
    return OpenOrCreate(path, access, key, true);
  } catch (const std::bad_alloc&) {
    return kRegNotEnoughMemory;
  }
}

long CloseKey(HKey key) {
  if (key == nullptr) return kRegInvalidHandle;
  delete key;
  return kRegSuccess;
}

long ReadValue(HKey key, const char16_t* name, std::uint32_t* type, std::uint8_t* data,
               std::uint32_t* size) {
  if (key == nullptr) return kRegInvalidHandle;
  if (name == nullptr || size == nullptr) return kRegInvalidParameter;
  if ((key->access & kKeyQueryValue) == 0) return kRegAccessDenied;
  try {
    auto valueName = NameToUtf8(name);
    if (!valueName) return kRegFileNotFound;
    std::lock_guard<std::recursive_mutex> guard(storeMutex);
    if (const long rc = Refresh(key->file, false); rc != kRegSuccess) return rc;
    const RegValueData* v = PendingValue(key->file, key->path, *valueName);
    if (v == nullptr) v = FindDocValue(store.doc, key->path, *valueName);
    if (v == nullptr) return kRegFileNotFound;
    const auto needed = static_cast<std::uint32_t>(v->data.size());
    if (type != nullptr) *type = v->type;
    if (data == nullptr) {
      *size = needed;
      return kRegSuccess;
    }
    if (*size < needed) {
      *size = needed;
      return kRegMoreData;
    }
    if (needed > 0) std::memcpy(data, v->data.data(), needed);
    *size = needed;
    return kRegSuccess;
  } catch (const std::bad_alloc&) {
    return kRegNotEnoughMemory;
  }
}

long QueryValue(HKey key, const char16_t* name, std::uint32_t* type, std::uint32_t* size) {
  return ReadValue(key, name, type, nullptr, size);
}

long WriteValue(HKey key, const char16_t* name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size) {
  if (key == nullptr) return kRegInvalidHandle;
  if (name == nullptr || (data == nullptr && size > 0) || size > kMaxValueSize) {
    return kRegInvalidParameter;
  }
  if ((key->access & kKeySetValue) == 0) return kRegAccessDenied;
  try {
    auto valueName = NameToUtf8(name);
    if (!valueName) return kRegInvalidParameter;
    RegValueData value{*valueName, type, std::vector<std::uint8_t>(data, data + size)};
    std::lock_guard<std::recursive_mutex> guard(storeMutex);
    if (batchDepth > 0) {
      pending.push_back(PendingWrite{key->file, key->path, std::move(value)});
      return kRegSuccess;
    }
    return Modify(key->file, [&](Document& doc) {
      SetDocValue(doc, key->path, std::move(value));
      return true;
    });
  } catch (const std::bad_alloc&) {
    return kRegNotEnoughMemory;
  }
}

void BeginRegistryWrites() {
  std::lock_guard<std::recursive_mutex> guard(storeMutex);
  ++batchDepth;
}

long CommitRegistryWrites() {
  std::lock_guard<std::recursive_mutex> guard(storeMutex);
  if (batchDepth == 0) return kRegSuccess;
  if (--batchDepth > 0) return kRegSuccess;
  std::vector<PendingWrite> writes;
  writes.swap(pending);
  long result = kRegSuccess;
  try {
    // One replacement per file (the program has one).
    std::vector<std::string> files;
    for (const PendingWrite& w : writes) {
      if (std::find(files.begin(), files.end(), w.file) == files.end()) files.push_back(w.file);
    }
    for (const std::string& file : files) {
      const long rc = Modify(file, [&](Document& doc) {
        for (PendingWrite& w : writes) {
          if (w.file != file) continue;
          if (w.value) {
            SetDocValue(doc, w.keyPath, std::move(*w.value));
          } else {
            KeyForWriting(doc, w.keyPath);
          }
        }
        return true;
      });
      if (rc != kRegSuccess) result = rc;
    }
  } catch (const std::bad_alloc&) {
    result = kRegNotEnoughMemory;
  }
  return result;
}

ParseResult ParseRegistryText(std::span<const std::uint8_t> bytes, RegistryData& out) {
  out = RegistryData{};
  Document doc;
  ParseResult result = ParseDocument(bytes, doc);
  out.keys.reserve(doc.keys.size());
  for (DocKey& key : doc.keys) {
    RegKeyData k{std::move(key.path), {}};
    k.values.reserve(key.values.size());
    for (DocValue& v : key.values) k.values.push_back(std::move(v.value));
    out.keys.push_back(std::move(k));
  }
  return result;
}

std::string FormatRegistryText(const RegistryData& data) {
  std::string out;
  out += kHeader;
  out += "\n";
  for (const RegKeyData& key : data.keys) {
    out += "\n[";
    out += key.path;
    out += "]\n";
    for (const RegValueData& v : key.values) AppendValue(out, v);
  }
  return out;
}

void SetRegistryWriteFault(RegWriteFault fault) { writeFault = fault; }

void SetRegistryReadFault(std::size_t nth, std::size_t count) {
  std::lock_guard<std::recursive_mutex> guard(storeMutex);
  storeAccesses = 0;
  readFaultFirst = nth;
  readFaultCount = nth == 0 ? 0 : count;
  store.valid = false;
}

std::size_t RegistryFileReads() {
  std::lock_guard<std::recursive_mutex> guard(storeMutex);
  return fileReads;
}

}  // namespace pf
