/*
 * Offers registry calls for the current user on top of a text file. A handle holds names and
 * rights but no data: each query loads the file again, and each change goes through
 * HiveFile::Update, which reads, alters and replaces the file under its lock. Open serves both
 * opening and creating, and a handle it returns is on the heap until RegCloseKey deletes it.
 */
#include "Registry.h"

#include <cstring>
#include <optional>
#include <string>

#include "HiveFile.h"

using registry::Hive;
using registry::HiveFile;
using registry::HiveKey;
using registry::HiveValue;

struct RegKey {
  std::string hivePath;  // the file this handle was opened in; empty for the predefined root
  std::string path;      // below HKEY_CURRENT_USER
  // The rights asked for at opening; querying and setting a value test them on each call.
  REGSAM access = 0;
  bool predefined = false;
};

namespace {

// Has static storage, so RegCloseKey must not delete it; the predefined flag tells it apart.
RegKey currentUserRoot{"", "", KEY_ALL_ACCESS, true};

// Rights that change the hive; a hive the user may not write refuses every one of them.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0xD0000;

bool PlainName(std::string_view name) {
  // Unsigned, so that bytes from 0x80 up pass instead of counting as negative and below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;  // the text file keeps one value to a line
  return true;
}

// The full path of subKey below parent, or null when subKey is not a well-formed key path.
std::optional<std::string> JoinPath(const RegKey& parent, LPCSTR subKey) {
  std::string sub = subKey != nullptr ? subKey : "";
  if (sub.empty()) return parent.path;
  // Refuses the empty path components that ParseSection would also refuse, so that a key written
  // to the file can be read back.
  if (sub.front() == '\\' || sub.back() == '\\' || sub.find("\\\\") != std::string::npos ||
      !PlainName(sub))
    return std::nullopt;
  return parent.path.empty() ? sub : parent.path + "\\" + sub;
}

// The root looks up the environment at each call, while an opened key stays with the file it was
// opened in.
HiveFile FileOf(const RegKey& key) {
  return key.predefined ? HiveFile::FromEnvironment() : HiveFile(key.hivePath);
}

LONG Open(HKEY root, LPCSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (root == nullptr) return ERROR_INVALID_HANDLE;
  auto path = JoinPath(*root, subKey);
  if (!path) return ERROR_INVALID_PARAMETER;

  HiveFile file = FileOf(*root);
  const bool writable = file.Writable();
  // Write rights are refused here, at opening, rather than at the first change.
  if ((access & kWriteRights) != 0 && !writable) return ERROR_ACCESS_DENIED;
  Hive hive;
  LONG rc = file.Load(hive);
  if (rc != ERROR_SUCCESS) return rc;

  DWORD outcome = REG_OPENED_EXISTING_KEY;
  if (hive.FindKey(*path) == nullptr) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    // Creating a key writes the file even when the caller asked for read rights alone.
    if (!writable) return ERROR_ACCESS_DENIED;
    bool added = false;
    // Another process may have added the key since the load above. AddKey then returns false, the
    // file is not rewritten, and the outcome stays "opened existing".
    rc = file.Update([&](Hive& current, bool& changed) {
      changed = added = current.AddKey(*path);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (added) outcome = REG_CREATED_NEW_KEY;
  }
  if (disposition != nullptr) *disposition = outcome;
  *result = new RegKey{file.Path(), *path, access, false};
  return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &currentUserRoot;

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
  return Open(root, subKey, access, false, result, nullptr);
}

LONG RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*keyClass*/,
                     DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES /*security*/, PHKEY result,
                     LPDWORD disposition) {
  // Only lasting keys: a volatile key would have to vanish at the next restart.
  if (options != REG_OPTION_NON_VOLATILE) {
    if (result != nullptr) *result = nullptr;
    return ERROR_INVALID_PARAMETER;
  }
  return Open(root, subKey, access, true, result, disposition);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if ((key->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  Hive hive;
  LONG rc = FileOf(*key).Load(hive);
  if (rc != ERROR_SUCCESS) return rc;
  const HiveKey* found = hive.FindKey(key->path);
  if (found == nullptr) return ERROR_KEY_DELETED;  // the file was replaced from outside
  // A null name means the default value, which is stored under the empty name.
  const HiveValue* value = Hive::FindValue(*found, name != nullptr ? name : "");
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;

  const DWORD needed = static_cast<DWORD>(value->data.size());
  if (type != nullptr) *type = value->type;
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return ERROR_SUCCESS;
  }
  // With a value of 5 bytes and room for 4, the caller gets the type, a size of 5 and
  // ERROR_MORE_DATA, and the buffer is left alone.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (needed > 0) std::memcpy(data, value->data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD size) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  std::string valueName = name != nullptr ? name : "";
  if (!PlainName(valueName)) return ERROR_INVALID_PARAMETER;
  if ((key->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  std::vector<BYTE> bytes(data, data + size);
  // Update runs the change at most once, so the bytes can be moved out of the capture.
  return FileOf(*key).Update([&](Hive& hive, bool& changed) {
    HiveKey* found = hive.FindKey(key->path);
    // The key is not created again if it has gone from the file; the error makes Update leave the
    // file as it is.
    if (found == nullptr) return ERROR_KEY_DELETED;
    Hive::SetValue(*found, valueName, type, std::move(bytes));
    // Set even when the new value equals the old one, so each successful call rewrites the file.
    changed = true;
    return ERROR_SUCCESS;
  });
}

// Frees an opened handle, which must not be used afterwards; closing the predefined root succeeds
// and changes nothing.
LONG RegCloseKey(HKEY key) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  if (!key->predefined) delete key;
  return ERROR_SUCCESS;
}
