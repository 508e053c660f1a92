#pragma once
// A settings file of a test's own: for the rest of the scope KEYLARK_REGISTRY names registry.reg
// in a new temporary folder, so that the test neither reads nor changes the user's settings. The
// file is not created. At the end the variable gets back its earlier value and the folder is
// removed with all that is in it.
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <filesystem>
#include <string>

class TempSettingsFile {
 public:
  explicit TempSettingsFile(const std::string& prefix = "keylark-settings");

  const std::filesystem::path& Folder() const { return folder_.Path(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  ScopedEnv registry_;
};
