/*
 * Joins the lines into one buffer and writes it to a descriptor, reporting a failed open and an
 * incomplete write as different exceptions.
 */
#include "Classes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void SaveLinesToFile(const std::vector<std::string>& Lines, const std::string& FileName) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";

  const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EFCreateError("Cannot create file " + FileName);
  std::size_t written = 0;
  // One write may take only part of the text; the next starts at the first byte not yet taken.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A full disk may show only when the file is closed.
  const bool closed = ::close(fd) == 0;
  if (written < text.size() || !closed) throw EWriteError("Stream write error");
}
