#pragma once
// Writing a list of lines to a text file, with the failures that the error box reports.
#include <stdexcept>
#include <string>
#include <vector>

// The file cannot be created: "Cannot create file " and the path.
class EFCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file was created but the text could not be written whole: "Stream write error".
class EWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes every line followed by CR LF, the last one too, as single bytes without conversion, in
// one write. A file of that name is replaced. After a failed write the created file stays with
// whatever reached it.
void SaveLinesToFile(const std::vector<std::string>& Lines, const std::string& FileName);
