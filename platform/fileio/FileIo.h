#pragma once
// Writing files so that a failure or a crash never leaves a partial one in place: whole writes,
// fresh files made safely beside another, and the durable replacement of a file by a new one.
// Plain C++ over POSIX calls; any thread.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace fileio {

// Writes all Bytes from Data at the descriptor's position, going on after an interrupted or a
// short write. False with errno set on the first failing write (or a write that took nothing).
bool WriteAll(int Fd, const void* Data, std::size_t Bytes);
// The same at Offset in the file, leaving the descriptor's position where it was.
bool WriteAllAt(int Fd, const void* Data, std::size_t Bytes, off_t Offset);

// Creates a new, empty file for writing beside Path, named Path followed by a dot and six random
// letters and digits: never a name that is taken, and never through a link planted there. Its mode
// is that of any new file, 0666 less the umask. Returns the descriptor (closed on exec) and sets
// Created to the file's name, or returns -1 with errno set.
int CreateFileBeside(const std::string& Path, std::string& Created);

enum class ReplaceResult { Replaced, WriteFailed, RenameFailed };

// Puts Text in Target's place through Temporary, a new file open as Fd (see CreateFileBeside):
// writes Text whole, flushes it to disk, closes Fd, renames Temporary over Target and flushes
// Target's folder, so that after a crash Target holds the old file or the new one, whole. Fd is
// closed on every path; on a failure Temporary is removed, Target is left as it was, and the
// result says whether the writing (the flush and the close included) or the rename failed.
ReplaceResult ReplaceWithNewFile(int Fd, const std::string& Temporary, const std::string& Target,
                                 const std::string& Text);

}  // namespace fileio
