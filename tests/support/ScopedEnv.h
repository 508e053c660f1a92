#pragma once
// An environment variable set, or unset, for the rest of a scope; at its end the variable gets
// back the value it had, or is unset again if it had none.
#include <optional>
#include <string>

class ScopedEnv {
 public:
  // A null value unsets the variable.
  ScopedEnv(std::string name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Another value (null: unset) until the end of the scope.
  void Set(const char* value);

 private:
  std::string name_;
  std::optional<std::string> saved_;
};
