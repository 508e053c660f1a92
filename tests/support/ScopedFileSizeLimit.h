#pragma once
// A limit on the size of the files that this process writes, for the rest of a scope: a write
// that would pass it fails part way, as on a full disk. SIGXFSZ, which would end the process, is
// ignored meanwhile, so the write fails with EFBIG instead. Both are restored at the end.
#include <sys/resource.h>

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  // Whether the limit is in force; a test cannot go on without it.
  bool Applied() const { return applied_; }

 private:
  void (*savedHandler_)(int);
  rlimit saved_{};
  bool applied_ = false;
};
