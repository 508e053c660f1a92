#pragma once
// Writing a list of lines as a text file, with the stream errors of the class library.
#include <stdexcept>
#include <string>
#include <vector>

// The file could not be created: "Cannot create file <path>".
class EFCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The file was created but could not be written whole: "Stream write error".
class EWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes every line followed by CR LF, one byte per character, no byte-order mark, and replaces
// a file of that name. The text goes to a new file beside it, held exclusively, flushed to disk
// and only then renamed over the old one: a failure leaves any earlier file as it was and no
// partial file behind. Throws EFCreateError or EWriteError.
void SaveStringsToFile(const std::vector<std::string>& Lines, const std::string& Path);
