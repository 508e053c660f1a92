/*
 * Lowers only the soft limit and keeps the hard one, so that even an unprivileged process can
 * raise it again afterwards.
 */
#include "ScopedFileSizeLimit.h"

#include <csignal>

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
    : savedHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
  if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
  rlimit small = saved_;
  small.rlim_cur = bytes;
  applied_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  if (applied_) setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}
