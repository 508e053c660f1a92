/*
 * Copies the old value before the first change, because a pointer from getenv may not stay valid
 * after setenv or unsetenv.
 */
#include "ScopedEnv.h"

#include <cstdlib>
#include <utility>

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  Set(value);
}

ScopedEnv::~ScopedEnv() { Set(saved_ ? saved_->c_str() : nullptr); }

void ScopedEnv::Set(const char* value) {
  if (value != nullptr)
    setenv(name_.c_str(), value, 1);
  else
    unsetenv(name_.c_str());
}
