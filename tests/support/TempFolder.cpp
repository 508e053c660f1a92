/*
 * Makes a uniquely named folder and, on destruction, restores permissions throughout the tree
 * before deleting it. Construction throws on failure; clean-up ignores errors, since a destructor
 * must not throw.
 */
#include "TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  // mkdtemp writes the real name over the six X's, so the pattern must be a writable string.
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The owner's permissions come back first, folder before contents, so that all can be removed.
  std::error_code ignored;
  const auto everything = fs::perms::owner_all;
  fs::permissions(path_, everything, fs::perm_options::add, ignored);
  // A subfolder is entered only when the iterator advances past it, by which time its permissions
  // are back. Links are skipped because fs::permissions would change their targets.
  fs::recursive_directory_iterator it(path_, ignored);
  for (std::error_code error; it != fs::recursive_directory_iterator() && !error;
       it.increment(error))
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), everything, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}
