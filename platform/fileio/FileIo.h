#pragma once
// Writing files so that a failure or a crash never leaves a partial one in place: whole writes,
// fresh files made safely beside another, and the durable replacement of a file by a new one.
// Plain C++ over POSIX calls; any thread.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace fileio {

// Writes all bytes from data at the descriptor's position, going on after an interrupted or a
// short write. False on the first write that fails (errno says why) or that takes nothing.
bool WriteAll(int fd, const void* data, std::size_t bytes);
// The same at offset in the file, leaving the descriptor's position where it was.
bool WriteAllAt(int fd, const void* data, std::size_t bytes, off_t offset);

// Creates a new, empty file for writing beside path, named path followed by a dot and six random
// letters and digits: never a name that is taken, and never through a link planted there. Its mode
// is that of any new file, 0666 less the umask. Returns the descriptor (closed on exec) and sets
// created to the file's name, or returns -1 with errno set.
int CreateFileBeside(const std::string& path, std::string& created);

enum class ReplaceResult { Replaced, WriteFailed, RenameFailed };

// Puts text in target's place through temporary, a new file open as fd (see CreateFileBeside):
// writes text whole, flushes it to disk, closes fd, renames temporary over target and flushes
// target's folder, so that after a crash target holds the old file or the new one, whole. fd is
// closed on every path; on a failure temporary is removed, target is left as it was, and the
// result says whether the writing (the flush and the close included) or the rename failed.
ReplaceResult ReplaceWithNewFile(int fd, const std::string& temporary, const std::string& target,
                                 const std::string& text);

}  // namespace fileio
