/*
 * Joins the lines in memory and hands the text to fileio with a locked temporary file beside the
 * target; the result decides which exception is thrown.
 */
#include "Classes.h"

#include "FileIo.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void SaveStringsToFile(const std::vector<std::string>& Lines, const std::string& Path) {
  const EFCreateError cannotCreate("Cannot create file " + Path);
  // A name taken by a read-only file or a folder cannot be replaced, as when it is created anew.
  struct stat existing {};
  // Mode 0444 is refused and 0644 goes on; a path that stat cannot find goes on too, as a new
  // file.
  if (::stat(Path.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
    throw cannotCreate;

  std::string temporary;
  const int fd = fileio::CreateFileBeside(Path, temporary);
  if (fd < 0) throw cannotCreate;
  // LOCK_NB makes a held lock fail at once instead of waiting, and the temporary file is then
  // removed.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw cannotCreate;
  }

  std::string text;
  for (const auto& line : Lines) text += line + "\r\n";
  switch (fileio::ReplaceWithNewFile(fd, temporary, Path, text)) {
    case fileio::ReplaceResult::Replaced:
      return;
    case fileio::ReplaceResult::WriteFailed:
      throw EWriteError("Stream write error");
    case fileio::ReplaceResult::RenameFailed:
      throw cannotCreate;
  }
}
