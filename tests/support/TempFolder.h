#pragma once
// A new folder of a test's own in the system's temporary folder, removed at the end of the scope
// with all that is in it, also what the test made read-only or unreadable.
#include <filesystem>
#include <string>

class TempFolder {
 public:
  // Named prefix and six random characters. Throws std::system_error when it cannot be made.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
