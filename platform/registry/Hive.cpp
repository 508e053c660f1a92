/*
 * Turns REGEDIT4 text into a flat list of keys with their values, and such a list back into text.
 * Parse cuts the text into lines, gives section lines to ParseSection and value lines to
 * ParseValue, and stores the results through AddKey and SetValue. Serialize walks the list, and
 * PutValue picks for each value a quoted, dword or hex form that ParseValue reads back to the same
 * type and bytes. The root key is there from construction on, so a lookup of the empty path finds
 * it. A pointer from FindKey holds until AddKey adds a key.
 */
#include "Hive.h"

#include "StrUtils.h"

#include <algorithm>
#include <cstdio>

namespace registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::size_t kHexLineChars = 76;  // wrap hex data as regedit does, to keep lines short

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWithFolded(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Gives -1 for a character that is no hex digit, which callers must test before they use the
// result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Fold(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A quoted text with \\ and \" escapes at the start of s; s is left after the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      // A backslash must stand before another backslash or a quote; anything else, or the end of
      // the text, refuses the whole text.
      if (++i == s.size() || (s[i] != '\\' && s[i] != '"')) return std::nullopt;
      c = s[i];
    }
    out.push_back(c);
  }
  // No closing quote was found; s is still as the caller passed it.
  return std::nullopt;
}

// Escapes just what TakeQuoted unescapes, so the text C:\x is written as "C:\\x" and reads back
// unchanged.
void PutQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// Takes pairs of hex digits parted by commas, with blanks allowed around each pair: "01, ff" gives
// the bytes 1 and 255. Blank text is a valid empty value, while a lone digit or a trailing comma,
// as in "01,", gives null.
std::optional<std::vector<BYTE>> ParseHexBytes(std::string_view s) {
  std::vector<BYTE> bytes;
  s = TrimRight(TrimLeft(s));
  if (s.empty()) return bytes;
  while (true) {
    s = TrimLeft(s);
    if (s.size() < 2) return std::nullopt;
    int hi = HexDigit(s[0]), lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
    s = TrimLeft(s.substr(2));
    if (s.empty()) return bytes;
    if (s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
  }
}

// True when the quoted form loses nothing: printable ASCII with a single zero byte at the end. A
// line break or an inner zero byte fails the test and sends the value to the hex form, since a
// quoted text has to fit on one line.
bool IsPlainText(const std::vector<BYTE>& data) {
  if (data.empty() || data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] < 0x20 || data[i] > 0x7E) return false;
  return true;
}

void PutHex(std::string& out, const std::vector<BYTE>& data) {
  // The list starts behind the value's name on the same line, so the width already used counts
  // from the last line break.
  std::size_t column =
      out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
  char byteText[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byteText, sizeof byteText, "%02x", data[i]);
    out += byteText;
    column += 2;
    // No comma or line break may follow the last byte, as ParseHexBytes refuses a list that ends
    // in a comma.
    if (i + 1 == data.size()) break;
    out.push_back(',');
    ++column;
    // Tested after the comma, so a break falls between two bytes. A continued line starts at
    // column 2 and grows by 3 for each byte: it reaches 77 after 25 bytes and is wrapped there.
    if (column >= kHexLineChars) {
      out += "\\\n  ";
      column = 2;
    }
  }
}

void PutValue(std::string& out, const HiveValue& value) {
  if (value.name.empty())
    out.push_back('@');
  else
    PutQuoted(out, value.name);
  out.push_back('=');
  char prefix[24];
  // A string that is not plain, or a dword that is not four bytes long, falls through to the hex
  // form, which keeps both type and bytes.
  if (value.type == REG_SZ && IsPlainText(value.data)) {
    PutQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                    value.data.size() - 1));
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    // The lowest byte is stored first. The top byte is made unsigned before the shift, since as an
    // int it could run into the sign bit.
    std::uint32_t v = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                      std::uint32_t(value.data[3]) << 24;
    std::snprintf(prefix, sizeof prefix, "dword:%08x", v);
    out += prefix;
  } else {
    if (value.type == REG_BINARY)
      out += "hex:";
    else {
      std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
      out += prefix;
    }
    PutHex(out, value.data);
  }
  out.push_back('\n');
}

// The key path of a section line "[HKEY_CURRENT_USER\...]", without the root.
std::optional<std::string> ParseSection(std::string_view line) {
  line = TrimRight(line);
  if (line.size() < 2 || line.back() != ']') return std::nullopt;
  std::string_view name = line.substr(1, line.size() - 2);
  if (!StartsWithFolded(name, kRoot)) return std::nullopt;
  name.remove_prefix(kRoot.size());
  if (name.empty()) return std::string();
  // Refuses a longer root name that merely begins with the expected one, such as
  // HKEY_CURRENT_USERS.
  if (name.front() != '\\') return std::nullopt;
  name.remove_prefix(1);
  if (name.empty() || name.back() == '\\' || name.find("\\\\") != std::string_view::npos)
    return std::nullopt;
  return std::string(name);
}

// One value line, and the lines that a trailing backslash carries a hex list on to; i is left at
// the last line taken.
std::optional<HiveValue> ParseValue(std::string_view line,
                                    const std::vector<std::string_view>& lines, std::size_t& i) {
  HiveValue value;
  // The line must not be empty; Parse skips blank lines before it calls here.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else {
    auto quoted = TakeQuoted(line);
    // An empty quoted name is refused, because the empty name stands for the default value, which
    // is written as @.
    if (!quoted || quoted->empty()) return std::nullopt;
    value.name = std::move(*quoted);
  }
  line = TrimLeft(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = TrimLeft(line.substr(1));
  if (line.empty()) return std::nullopt;

  if (line.front() == '"') {
    auto quoted = TakeQuoted(line);
    if (!quoted || !TrimRight(line).empty()) return std::nullopt;
    value.type = REG_SZ;
    value.data.assign(quoted->begin(), quoted->end());
    // The quoted form leaves out the closing zero byte that PutValue dropped; stored data includes
    // it.
    value.data.push_back(0);
    return value;
  }
  if (StartsWithFolded(line, "dword:")) {
    // regedit writes eight digits; a value written by hand may have fewer.
    std::string_view digits = TrimRight(line.substr(6));
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = v << 4 | static_cast<std::uint32_t>(d);
    }
    value.type = REG_DWORD;
    // Lowest byte first, as PutValue expects: dword:1f4 is 500 and becomes F4 01 00 00.
    value.data = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    return value;
  }
  if (!StartsWithFolded(line, "hex")) return std::nullopt;
  line.remove_prefix(3);
  value.type = REG_BINARY;
  if (!line.empty() && line.front() == '(') {
    std::size_t close = line.find(')');
    // The opening parenthesis is at index 0, so these bounds ask for one to eight hex digits
    // between the two.
    if (close == std::string_view::npos || close < 2 || close > 9) return std::nullopt;
    value.type = 0;
    for (char c : line.substr(1, close - 1)) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value.type = value.type << 4 | static_cast<DWORD>(d);
    }
    line.remove_prefix(close + 1);
  }
  if (line.empty() || line.front() != ':') return std::nullopt;
  std::string bytesText(line.substr(1));
  // A trailing backslash carries the byte list on to the next line.
  while (!TrimRight(bytesText).empty() && TrimRight(bytesText).back() == '\\') {
    // Cuts off the backslash and any blanks after it. The next line is joined with its indent,
    // which ParseHexBytes skips.
    bytesText.resize(TrimRight(bytesText).size() - 1);
    if (i + 1 == lines.size()) return std::nullopt;
    bytesText += lines[++i];
  }
  auto bytes = ParseHexBytes(bytesText);
  if (!bytes) return std::nullopt;
  value.data = std::move(*bytes);
  return value;
}

}  // namespace

Hive::Hive() { keys_.push_back(HiveKey{}); }

std::optional<Hive> Hive::Parse(std::string_view text, bool* damaged) {
  if (damaged != nullptr) *damaged = false;
  // Editors that save UTF-8 may put a byte-order mark first.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  Hive hive;
  // A missing file arrives here as empty text and gives an empty, undamaged hive; text that has
  // only blank lines ends as null instead.
  if (text.empty()) return hive;

  // The last line may lack its line end, as many editors save it.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    // Without a further line break find gives npos, which min turns into the end of the text.
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }

  // A line that cannot be read costs its own value only; a key line that cannot be read, the
  // values under it.
  bool lost = false;
  bool headerSeen = false;
  HiveKey* key = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = TrimLeft(lines[i]);
    if (TrimRight(line).empty() || line.front() == ';') continue;
    if (!headerSeen) {
      // Blank lines and comments may come before the header, but any other first line means this
      // is not a hive.
      if (TrimRight(line) != kHeader) return std::nullopt;
      headerSeen = true;
      continue;
    }
    if (line.front() == '[') {
      auto path = ParseSection(line);
      if (path) {
        // AddKey may grow the list and move its keys, so the pointer is looked up again after it.
        // A section that appears twice adds to the same key.
        hive.AddKey(*path);
        key = hive.FindKey(*path);
      } else {
        key = nullptr;
        lost = true;
      }
      continue;
    }
    // Parsed even when there is no key to hold the value, so that i moves past the continued lines
    // of a hex list.
    auto value = ParseValue(line, lines, i);
    if (!value || key == nullptr) {
      lost = true;
      continue;
    }
    // When a name appears twice under one key, the later line wins.
    SetValue(*key, value->name, value->type, std::move(value->data));
  }
  if (!headerSeen) return std::nullopt;
  if (damaged != nullptr) *damaged = lost;
  return hive;
}

std::string Hive::Serialize() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const HiveKey& key : keys_) {
    // An empty root is left out, since the constructor supplies it again on reading.
    if (key.path.empty() && key.values.empty()) continue;
    out += "[";
    out += kRoot;
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const HiveValue& value : key.values) PutValue(out, value);
    out += "\n";
  }
  return out;
}

HiveKey* Hive::FindKey(std::string_view path) {
  for (HiveKey& key : keys_)
    if (SameText(key.path, path)) return &key;
  return nullptr;
}

const HiveKey* Hive::FindKey(std::string_view path) const {
  return const_cast<Hive*>(this)->FindKey(path);
}

// Walks the path from the top, so parents enter the list before their children: A\B\C tries A,
// then A\B, then A\B\C. The empty path is the root and adds nothing.
bool Hive::AddKey(std::string_view path) {
  bool added = false;
  for (std::size_t end = 0; end != std::string_view::npos && !path.empty();) {
    end = path.find('\\', end + 1);
    std::string_view prefix = path.substr(0, end);
    if (FindKey(prefix) == nullptr) {
      keys_.push_back(HiveKey{std::string(prefix), {}});
      added = true;
    }
  }
  return added;
}

const HiveValue* Hive::FindValue(const HiveKey& key, std::string_view name) {
  for (const HiveValue& value : key.values)
    if (SameText(value.name, name)) return &value;
  return nullptr;
}

void Hive::SetValue(HiveKey& key, std::string_view name, DWORD type, std::vector<BYTE> data) {
  for (HiveValue& value : key.values) {
    if (SameText(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  key.values.push_back(HiveValue{std::string(name), type, std::move(data)});
}

}  // namespace registry
