#pragma once
// The hive's file: where it lives, whether the user may write it, and reading and replacing it.
#include <functional>
#include <string>

#include "Hive.h"

namespace registry {

class HiveFile {
 public:
  // The file named by KEYLARK_REGISTRY, else $XDG_CONFIG_HOME (or ~/.config)/keylark/registry.reg.
  static HiveFile FromEnvironment();
  explicit HiveFile(std::string path);

  const std::string& Path() const { return path_; }

  // From the permission bits of the file and its folder for the effective user, not access(2),
  // so that a read-only hive stays read-only for root as well.
  bool Writable() const;

  // ERROR_SUCCESS with the hive (empty when the file is missing or is not a REGEDIT4 file), or
  // the code of a file that cannot be read.
  LONG Load(Hive& hive) const;

  // Under the file lock: reads the hive afresh, lets change alter it, and when change reports
  // it changed something, replaces the file whole. A file that is not a REGEDIT4 file, or has a
  // line that could not be read, is kept aside first, under a new name, never overwritten.
  using Change = std::function<LONG(Hive& hive, bool& changed)>;
  LONG Update(const Change& change) const;

 private:
  LONG ReadText(std::string& text, bool& exists) const;
  bool KeepAside() const;
  LONG WriteWhole(const std::string& text) const;

  std::string path_;
};

}  // namespace registry
