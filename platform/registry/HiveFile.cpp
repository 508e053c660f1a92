#include "HiveFile.h"

#include "FileIo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

namespace registry {
namespace {

std::string Folder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

// The permission class (owner, group, other) that applies to the effective user, as the bits say.
bool Permits(const struct stat& st, mode_t ownerBits, mode_t groupBits, mode_t otherBits) {
  if (st.st_uid == geteuid()) return (st.st_mode & ownerBits) == ownerBits;
  if (InGroup(st.st_gid)) return (st.st_mode & groupBits) == groupBits;
  return (st.st_mode & otherBits) == otherBits;
}

bool FolderWritable(const struct stat& st) {
  return S_ISDIR(st.st_mode) &&
         Permits(st, S_IWUSR | S_IXUSR, S_IWGRP | S_IXGRP, S_IWOTH | S_IXOTH);
}

bool MakeFolders(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (errno != ENOENT) return false;
  std::string parent = Folder(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Closes the lock file, and with it the lock, on every way out.
class LockFile {
 public:
  // Never through a link planted at its name, which could create a file where the link points.
  explicit LockFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~LockFile() {
    if (fd_ >= 0) close(fd_);
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A real hive is a few hundred bytes.
constexpr std::size_t kMaxHiveBytes = 4 << 20;
constexpr const char* kTooLarge = "it is larger than 4 MB";

// Says on stderr, once for each file, why its settings are not read.
void ReportUnread(const std::string& path, const char* why) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  if (!reported.insert(path).second) return;
  std::fprintf(
      stderr,
      "%s: settings not read from %s: %s; the defaults stand and the file is left as it is\n",
      program_invocation_short_name, path.c_str(), why);
}

}  // namespace

HiveFile HiveFile::FromEnvironment() {
  const char* explicitPath = std::getenv("KEYLARK_REGISTRY");
  if (explicitPath != nullptr && *explicitPath != '\0') return HiveFile(explicitPath);
  std::string config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      const passwd* user = getpwuid(geteuid());
      home = user != nullptr ? user->pw_dir : "/";
    }
    config = std::string(home) + "/.config";
  }
  return HiveFile(config + "/keylark/registry.reg");
}

HiveFile::HiveFile(std::string path) : path_(std::move(path)) {
  // A hive kept elsewhere behind a link is replaced where it lives, so the link survives.
  struct stat st;
  if (lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path_.c_str(), resolved) != nullptr) path_ = resolved;
  }
}

bool HiveFile::Writable() const {
  struct stat file, folder;
  std::string dir = Folder(path_);
  if (stat(path_.c_str(), &file) == 0) {
    if (!S_ISREG(file.st_mode) || !Permits(file, S_IWUSR, S_IWGRP, S_IWOTH)) return false;
    if (stat(dir.c_str(), &folder) != 0 || !FolderWritable(folder)) return false;
    // In a sticky folder only the owner of the file or of the folder may rename over it.
    bool sticky = (folder.st_mode & S_ISVTX) != 0;
    return !sticky || file.st_uid == geteuid() || folder.st_uid == geteuid();
  }
  if (errno != ENOENT) return false;
  // The first write creates the missing folders in the nearest one that exists.
  while (stat(dir.c_str(), &folder) != 0) {
    if (errno != ENOENT) return false;
    std::string parent = Folder(dir);
    if (parent == dir) return false;
    dir = parent;
  }
  return FolderWritable(folder);
}

LONG HiveFile::ReadText(std::string& text, bool& exists) const {
  text.clear();
  exists = false;
  // Without blocking: a FIFO at the path would otherwise wait for a writer for ever.
  int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return ERROR_SUCCESS;
    ReportUnread(path_, std::strerror(error));
    return error == EACCES ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
  }
  exists = true;
  // Only a regular file of a sensible size: a device such as /dev/zero never ends.
  struct stat st;
  const char* refused = nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    refused = "it is not a regular file";
  else if (static_cast<std::size_t>(st.st_size) > kMaxHiveBytes)
    refused = kTooLarge;
  char chunk[8192];
  while (refused == nullptr) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      refused = "it cannot be read";
    } else if (text.size() + static_cast<std::size_t>(n) > kMaxHiveBytes) {
      refused = kTooLarge;  // it grew while it was read
    } else {
      text.append(chunk, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  if (refused == nullptr) return ERROR_SUCCESS;
  text.clear();
  ReportUnread(path_, refused);
  return ERROR_READ_FAULT;
}

LONG HiveFile::Load(Hive& hive) const {
  std::string text;
  bool exists = false;
  LONG rc = ReadText(text, exists);
  if (rc != ERROR_SUCCESS) return rc;
  auto parsed = Hive::Parse(text);
  hive = parsed ? std::move(*parsed) : Hive();
  return ERROR_SUCCESS;
}

LONG HiveFile::Update(const Change& change) const {
  if (!Writable()) return ERROR_ACCESS_DENIED;
  if (!MakeFolders(Folder(path_))) return ERROR_WRITE_FAULT;
  LockFile lock(path_ + ".lock");
  if (!lock.Held()) return ERROR_WRITE_FAULT;
  if (!Writable()) return ERROR_ACCESS_DENIED;

  // Read afresh under the lock, so that what another copy wrote meanwhile is kept.
  std::string text;
  bool exists = false;
  LONG rc = ReadText(text, exists);
  if (rc != ERROR_SUCCESS) return rc;
  bool damaged = false;
  auto parsed = Hive::Parse(text, &damaged);
  Hive hive = parsed ? std::move(*parsed) : Hive();

  bool changed = false;
  rc = change(hive, changed);
  if (rc != ERROR_SUCCESS || !changed) return rc;
  // The new file holds only what could be read: the old one is kept whole beside it.
  if (exists && (!parsed || damaged) && !KeepAside()) return ERROR_WRITE_FAULT;
  return WriteWhole(hive.Serialize());
}

bool HiveFile::KeepAside() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path_ + ".corrupt-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    // A second name for the same bytes: it cannot replace an existing file, and the rename of
    // the new hive then drops only the old name.
    if (link(path_.c_str(), aside.c_str()) == 0) return true;
    if (errno == EEXIST) continue;
    // Folders without hard links: rename, having made sure under the lock that the name is free.
    struct stat st;
    if (lstat(aside.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return false;
    return rename(path_.c_str(), aside.c_str()) == 0;
  }
  return false;
}

LONG HiveFile::WriteWhole(const std::string& text) const {
  // A fresh file of its own beside the hive: the folder may be one that others can write.
  std::string temp;
  int fd = fileio::CreateFileBeside(path_, temp);
  if (fd < 0) return ERROR_WRITE_FAULT;
  // The hive keeps its mode; a new one has the mode of any new file.
  struct stat old;
  if (stat(path_.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
  return fileio::ReplaceWithNewFile(fd, temp, path_, text) == fileio::ReplaceResult::Replaced
             ? ERROR_SUCCESS
             : ERROR_WRITE_FAULT;
}

}  // namespace registry
