#include "Classes.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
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

  std::string temporary;
  const int fd = CreateFileBeside(Path, temporary);
  if (fd < 0) throw cannotCreate;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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

int CreateFileBeside(const std::string& Path, std::string& Created) {
  static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char draws[6];
    if (::getrandom(draws, sizeof draws, 0) != static_cast<ssize_t>(sizeof draws)) {
      // Without the kernel's random source the name is easier to guess; O_EXCL still keeps it safe.
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      for (std::size_t i = 0; i < sizeof draws; ++i)
        draws[i] = static_cast<unsigned char>((now.tv_nsec >> (4 * i)) + attempt * 31 + ::getpid());
    }
    std::string name = Path + ".";
    for (unsigned char d : draws) name += kCharacters[d % (sizeof kCharacters - 1)];
    // O_EXCL fails on any name that exists, a link included, so nothing is followed or replaced.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      Created = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}
