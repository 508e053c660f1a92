#pragma once
// The keys and values of one hive in memory, and their REGEDIT4 text form.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace registry {

struct HiveValue {
  std::string name;  // empty: the key's default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct HiveKey {
  std::string path;  // below HKEY_CURRENT_USER, components joined by '\'; empty: the root
  std::vector<HiveValue> values;
};

class Hive {
 public:
  Hive();

  // Null when the text is not a REGEDIT4 file. A line that cannot be read (a value in a form
  // not taken, a key of another root) leaves out only its value, or the values under that key,
  // and sets *damaged.
  static std::optional<Hive> Parse(std::string_view text, bool* damaged = nullptr);
  std::string Serialize() const;

  // Key paths and value names compare as the registry does: ASCII letters without regard to case.
  HiveKey* FindKey(std::string_view path);
  const HiveKey* FindKey(std::string_view path) const;
  // Adds the key and any missing parent; false when it was there already.
  bool AddKey(std::string_view path);

  static const HiveValue* FindValue(const HiveKey& key, std::string_view name);
  // Replaces the value of that name (keeping the name's spelling) or adds it.
  static void SetValue(HiveKey& key, std::string_view name, DWORD type, std::vector<BYTE> data);

 private:
  std::vector<HiveKey> keys_;  // in file order; keys_[0] is the root
};

}  // namespace registry
