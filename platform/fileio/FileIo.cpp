/*
 * Replaces a file by way of a temporary one: CreateFileBeside opens it in the target's own folder,
 * and ReplaceWithNewFile fills it and renames it over the target. The caller carries the
 * descriptor and the name from the first call to the second. Both public write functions share one
 * loop, which differs only in whether it passes an offset.
 */
#include "FileIo.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace fileio {
namespace {

// The slash is kept so that "/a" gives "/" and not an empty name; "a" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// At offset when positioned, else at the descriptor's position.
bool Write(int fd, const void* data, std::size_t bytes, bool positioned, off_t offset) {
  const auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = positioned ? ::pwrite(fd, p, bytes, offset) : ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    // A result of zero counts as failure, since retrying it could loop forever.
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
    // With 10 bytes for offset 100 and 4 taken, the next call writes 6 bytes at 104.
    offset += n;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t bytes) {
  return Write(fd, data, bytes, false, 0);
}

bool WriteAllAt(int fd, const void* data, std::size_t bytes, off_t offset) {
  return Write(fd, data, bytes, true, offset);
}

int CreateFileBeside(const std::string& path, std::string& created) {
  static const char kCharacters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char draws[6];
    if (::getrandom(draws, sizeof draws, 0) != static_cast<ssize_t>(sizeof draws)) {
      // Without the kernel's random source the name is easier to guess; O_EXCL still keeps it safe.
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      // The attempt number enters every draw, so a retry differs even if the clock reads the same.
      for (std::size_t i = 0; i < sizeof draws; ++i)
        draws[i] = static_cast<unsigned char>((now.tv_nsec >> (4 * i)) + attempt * 31 + ::getpid());
    }
    std::string name = path + ".";
    // The subtraction leaves out the terminating zero, giving 62 characters: a draw of 130 leaves
    // 6, which is 'G'.
    for (unsigned char d : draws) name += kCharacters[d % (sizeof kCharacters - 1)];
    // O_EXCL fails on any name that exists, a link included, so nothing is followed or replaced.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = name;
      return fd;
    }
    // Another name helps only when this one was taken; other errors would come back.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

ReplaceResult ReplaceWithNewFile(int fd, const std::string& temporary, const std::string& target,
                                 const std::string& text) {
  const bool written = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  // Closing is a statement of its own so that it also happens after a failed write.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    return ReplaceResult::WriteFailed;
  }
  // The rename comes after the flush, so the target's name never points to text that is not yet on
  // disk.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return ReplaceResult::RenameFailed;
  }
  // Make the rename itself durable.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return ReplaceResult::Replaced;
}

}  // namespace fileio
