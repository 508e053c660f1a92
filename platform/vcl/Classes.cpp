#include "Classes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

void SaveStringsToFile(const std::vector<std::string>& Lines, const std::string& Path) {
  const EFCreateError cannotCreate("Cannot create file " + Path);
  // A name taken by a read-only file or a folder cannot be replaced, as when it is created anew.
  struct stat existing {};
  if (::stat(Path.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
    throw cannotCreate;

  std::string temporary = Path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw cannotCreate;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, 0644) != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw cannotCreate;
  }

  std::string text;
  for (const auto& line : Lines) text += line + "\r\n";
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    throw EWriteError("Stream write error");
  }
  if (::rename(temporary.c_str(), Path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw cannotCreate;
  }
  // Make the rename itself durable.
  const int folder = ::open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}
