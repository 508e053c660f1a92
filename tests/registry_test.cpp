/*
 * Runs the registry calls against a hive kept as a REGEDIT4 text file and judges them by what
 * reads back, by the file's bytes and by the names left in its folder. The fixture's Set and Get
 * each open a key, do one thing and close it, and many tests change the file directly between
 * those calls, so the code has to look at the disk again. Writes are expected to take a lock file
 * and to replace the hive whole; the tests with failing writes, planted links and second processes
 * check this.
 */
#include "Registry.h"
#include "ScopedEnv.h"
#include "ScopedFileSizeLimit.h"
#include "TempSettingsFile.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

namespace {

constexpr const char* kKey = "Software\\Brannoc\\Keylark";

// A plain literal ends at its first zero byte, so callers that need an inner or closing zero pass
// a std::string with its length: B("AB") is two bytes, with no terminator.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A missing or unreadable file gives an empty string, the same as an empty file.
std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes straight into the file, with no lock and no replacement, as an editor might. The stream
// is a temporary, so the file is closed before the function returns.
void WriteFileText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<fs::path> CorruptCopies(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("registry.reg.corrupt-"))
      found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RegistryTest : public ::testing::Test {
 protected:
  // Creates the key where it is missing, so a refusal can come from either step; the first error
  // is returned, and the key is closed only if it was opened.
  static LONG Set(const char* path, const char* name, DWORD type, const Bytes& data) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc;
  }

  // Asks twice: with no buffer for the size, then with a buffer of that size. A missing key or
  // value leaves data as it was, so data means something only when the result is ERROR_SUCCESS.
  static LONG Get(const char* path, const char* name, DWORD& type, Bytes& data,
                  REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = 0;
    rc = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      data.assign(size, 0);
      rc = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
      data.resize(size);
    }
    RegCloseKey(key);
    return rc;
  }

  // Must come first: the two paths below are taken from it when the fixture is built.
  TempSettingsFile settings_{"keylark-registry"};
  const fs::path folder_ = settings_.Folder();
  const fs::path hive_ = settings_.Path();
};

struct StoredValue {
  const char* name;
  DWORD type;
  Bytes data;
  const char* line;  // how the hive file shows it; null when not checked
};

TEST_F(RegistryTest, EveryTypeKeepsItsBytesThroughTheFile) {
  // As hex, 200 bytes take about 600 characters, enough to need several lines. The factor 7 is
  // odd, so no byte value repeats and a lost or swapped piece shows.
  Bytes wide(200);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<BYTE>(i * 7);
  // Text is quoted when it ends in its only zero byte; without that zero, with a second one, or
  // with bytes such as E9 and a tab it goes out as hex(1). A REG_DWORD is shown as a number at
  // exactly four bytes, lowest first, so 14 00 00 00 becomes 00000014 while two bytes become
  // hex(4):01,02. The number in brackets is the type in hex, and the value with an empty name is
  // written as @.
  const std::vector<StoredValue> cases = {
      {"Call", REG_SZ, B(std::string("MYCALL\0", 7)), "\"Call\"=\"MYCALL\""},
      {"Empty", REG_SZ, Bytes{0}, "\"Empty\"=\"\""},
      {"Quoted", REG_SZ, B(std::string("a\"b\\c\0", 6)), "\"Quoted\"=\"a\\\"b\\\\c\""},
      {"Unterminated", REG_SZ, B("AB"), "\"Unterminated\"=hex(1):41,42"},
      {"InnerZero", REG_SZ, B(std::string("A\0B\0", 4)), "\"InnerZero\"=hex(1):41,00,42,00"},
      {"HighByte", REG_SZ, Bytes{0xE9, '\t', 0}, "\"HighByte\"=hex(1):e9,09,00"},
      {"NoData", REG_SZ, Bytes{}, "\"NoData\"=hex(1):"},
      {"Speed", REG_DWORD, Bytes{0x14, 0, 0, 0}, "\"Speed\"=dword:00000014"},
      {"AllSet", REG_DWORD, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, "\"AllSet\"=dword:ffffffff"},
      {"ShortDword", REG_DWORD, Bytes{1, 2}, "\"ShortDword\"=hex(4):01,02"},
      {"LongDword", REG_DWORD, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, nullptr},
      {"WindowPos", REG_BINARY, Bytes(20, 0), nullptr},
      {"NoBytes", REG_BINARY, Bytes{}, "\"NoBytes\"=hex:"},
      {"Wide", REG_BINARY, wide, nullptr},
      {"Multi", REG_MULTI_SZ, B(std::string("a\0b\0\0", 5)), "\"Multi\"=hex(7):61,00,62,00,00"},
      {"", REG_SZ, B(std::string("default\0", 8)), "@=\"default\""},
      {"OddType", 0x1234ABCD, Bytes{9}, "\"OddType\"=hex(1234abcd):09"},
  };
  for (const auto& c : cases) ASSERT_EQ(Set(kKey, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;

  const std::string text = ReadFileText(hive_);
  EXPECT_TRUE(text.starts_with("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n")) << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Brannoc\\Keylark]\n"), std::string::npos);
  for (const auto& c : cases) {
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(Get(kKey, c.name, type, data), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
    if (c.line != nullptr) {
      // The line break pins the end of the line: without it, "NoData"=hex(1): would also match a
      // line with bytes after the colon.
      EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << c.line;
    }
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << "long hex data wraps";
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCase) {
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set("SOFTWARE\\brannoc\\KEYLARK", "SPEED", REG_DWORD, {25, 0, 0, 0}), ERROR_SUCCESS);
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(Get("software\\BRANNOC\\keylark", "speed", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, (Bytes{25, 0, 0, 0}));

  const std::string text = ReadFileText(hive_);
  // 25 is 0x19: the second write changed the value under the name the first one gave it.
  EXPECT_NE(text.find("\"Speed\"=dword:00000019"), std::string::npos) << "the first spelling stays";
  EXPECT_EQ(text.find("SPEED"), std::string::npos);
  EXPECT_EQ(text.find("KEYLARK"), std::string::npos);

  // A key opened below another handle is the same key.
  HKEY parent = nullptr, child = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &parent), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(parent, "Brannoc\\Keylark", 0, KEY_READ, &child), ERROR_SUCCESS);
  DWORD size = 4;
  std::int32_t speed = 0;
  EXPECT_EQ(
      RegQueryValueExA(child, "Speed", nullptr, &type, reinterpret_cast<BYTE*>(&speed), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(speed, 25);
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, MissingKeysAndValuesFail) {
  // Starts as a non-null value, its own address, so that the null below proves a failed open
  // clears the handle.
  HKEY key = reinterpret_cast<HKEY>(&key);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(hive_)) << "reading creates nothing";

  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Get(kKey, "Pitch", type, data), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get("Software\\Brannoc\\Other", "Speed", type, data), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get("Software\\Brannoc\\Keylark\\Deeper", "Speed", type, data), ERROR_FILE_NOT_FOUND);
  // A path that starts with a backslash is a malformed argument, not a missing key.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, TooSmallABufferGetsNothingAndTheSizeNeeded) {
  const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(Set(kKey, "Block", REG_BINARY, stored), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);

  // With no buffer the call succeeds and gives the size; a buffer that is too small gives
  // ERROR_MORE_DATA.
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Block", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, REG_BINARY);

  // Filled with a byte that is not in the stored data, so even a partial copy into the nine bytes
  // offered would show.
  Bytes buffer(16, 0xAA);
  size = 9;
  EXPECT_EQ(RegQueryValueExA(key, "Block", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(buffer, Bytes(16, 0xAA)) << "nothing copied";

  size = 10;
  EXPECT_EQ(RegQueryValueExA(key, "Block", nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), stored);
  EXPECT_EQ(buffer[10], 0xAA);
  RegCloseKey(key);
}

struct ReadOnlyCase {
  const char* what;
  fs::perms file;
  fs::perms folder;
};

TEST_F(RegistryTest, AHiveTheUserMayNotWriteOpensForReadingOnly) {
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  // Each case takes away one right only. In the second the file itself stays writable, but a
  // replacement has to be created in the folder, so the write must be refused all the same.
  const std::vector<ReadOnlyCase> cases = {
      {"read-only file", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       fs::perms::owner_all},
      {"read-only folder", rw, fs::perms::owner_read | fs::perms::owner_exec},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(folder_, fs::perms::owner_all);
    if (fs::exists(hive_)) fs::permissions(hive_, rw);
    ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
    HKEY earlier = nullptr;
    // Opened for writing while that was still allowed: the write through it further down must fail
    // too, so rights have to be checked at the write and not only at the open.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &earlier), ERROR_SUCCESS);
    fs::permissions(hive_, c.file);
    fs::permissions(folder_, c.folder);
    const std::string before = ReadFileText(hive_);

    DWORD type = 0;
    Bytes data;
    EXPECT_EQ(Get(kKey, "Speed", type, data, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(data, (Bytes{20, 0, 0, 0}));
    EXPECT_EQ(Get(kKey, "Speed", type, data, KEY_ALL_ACCESS), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Set(kKey, "Speed", REG_DWORD, {30, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Set("Software\\New", "Speed", REG_DWORD, {30, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExA(earlier, "Speed", 0, REG_DWORD, Bytes{40, 0, 0, 0}.data(), 4),
              ERROR_ACCESS_DENIED);
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(reader, "Speed", 0, REG_DWORD, Bytes{40, 0, 0, 0}.data(), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(earlier);

    EXPECT_EQ(ReadFileText(hive_), before);
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
  }
}

// Runs body as an ordinary user: in a child that gives up root's rights and takes over the test's
// folder, so that permission bits bind it.
void AsOrdinaryUser(const fs::path& folder, const std::function<void()>& body) {
  if (geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = chown(folder.c_str(), kNobody, kNobody) == 0;
    // lchown changes a link itself; chown would go on to its target, which in one case is
    // /dev/zero.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      ok = lchown(entry.path().c_str(), kNobody, kNobody) == 0 && ok;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Any failure ends the child with 2, while 1 stands for a failed expectation.
    ok = ok && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
    if (!ok) _exit(2);
    body();
    // The child has its own copy of the test results, so its failures reach the parent only
    // through the exit status. _exit also keeps the child from running the rest of the test and
    // the destructors, which belong to the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ordinary user's part failed";
}

struct UnreadableCase {
  const char* what;
  std::function<void(const fs::path& hive)> make;
};

// What stands at the hive's path and cannot be taken as a hive gives no values, and no write
// ever replaces it: reading it as empty would let the next write wipe it.
TEST_F(RegistryTest, AHiveThatCannotBeReadGivesNothingAndIsNeverWrittenOver) {
  // The two regular-file cases start from a hive that would read well, so a Speed of 30 (0x1e)
  // coming back would show that the file was taken after all.
  const std::string hiveText =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoc\\Keylark]\n\"Speed\"=dword:0000001e\n";
  const std::vector<UnreadableCase> cases = {
      {"a FIFO", [](const fs::path& hive) { ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0); }},
      {"a link to a device that never ends",
       [](const fs::path& hive) { fs::create_symlink("/dev/zero", hive); }},
      {"a folder", [](const fs::path& hive) { fs::create_directory(hive); }},
      {"a file too large to be a hive",
       [&](const fs::path& hive) {
         WriteFileText(hive, hiveText);
         fs::resize_file(hive, 5 << 20);
       }},
      {"a file its owner may only write",
       [&](const fs::path& hive) {
         WriteFileText(hive, hiveText);
         // Root can read this file all the same, which is why the calls below run through
         // AsOrdinaryUser.
         fs::permissions(hive, fs::perms::owner_write);
       }},
  };
  // Opening a FIFO for reading waits until somebody opens it for writing. SIGALRM ends the process
  // unless alarm(0) below cancels it, which turns a hang into a failure.
  alarm(30);  // an open that blocks would hang here
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A name of its own for each case: the reason is told once for each file.
    const std::string name = "registry" + std::to_string(&c - cases.data()) + ".reg";
    const fs::path hive = folder_ / name;
    const ScopedEnv registry("KEYLARK_REGISTRY", hive.c_str());
    c.make(hive);
    // symlink_status looks at the link and not at what it points to, so a link swapped for a plain
    // file would show.
    const auto before = fs::symlink_status(hive);
    const auto size = fs::is_regular_file(before) ? fs::file_size(hive) : 0;

    testing::internal::CaptureStderr();
    AsOrdinaryUser(folder_, [&] {
      DWORD type = 0;
      Bytes data;
      EXPECT_NE(Get(kKey, "Speed", type, data), ERROR_SUCCESS);
      EXPECT_NE(Get(kKey, "Speed", type, data, KEY_ALL_ACCESS), ERROR_SUCCESS);
      EXPECT_NE(Set(kKey, "Pitch", REG_DWORD, {0xBC, 2, 0, 0}), ERROR_SUCCESS);
      EXPECT_NE(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
    });
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(fs::symlink_status(hive).type(), before.type());
    EXPECT_EQ(fs::symlink_status(hive).permissions(), before.permissions());
    if (fs::is_regular_file(before)) {
      EXPECT_EQ(fs::file_size(hive), size);
      EXPECT_EQ(ReadFileText(hive).substr(0, hiveText.size()), hiveText);
    }
    if (fs::is_directory(before)) {
      EXPECT_TRUE(fs::is_empty(hive));
    }
    std::vector<std::string> beside;
    // The folder keeps what earlier cases made, so only names starting with this case's own are
    // looked at; the lock file may stay.
    for (const std::string& entry : Entries(folder_))
      if (entry.starts_with(name + ".") && entry != name + ".lock") beside.push_back(entry);
    EXPECT_EQ(beside, std::vector<std::string>{}) << "nothing set aside or left behind";
    // One line for all the calls, naming the file (the link's target for a link).
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // weakly_canonical follows the link, so for that case the message has to name /dev/zero.
    EXPECT_NE(said.find(fs::weakly_canonical(hive).string()), std::string::npos) << said;
  }
  alarm(0);
}

TEST_F(RegistryTest, AWriteThatFailsPartWayLeavesTheOldHiveWhole) {
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set(kKey, "Call", REG_SZ, B(std::string("MYCALL\0", 7))), ERROR_SUCCESS);
  const std::string before = ReadFileText(hive_);
  // A file size limit a little above the old hive makes the longer new one fail part way, as a
  // full disk does; a hive written in place would be cut short.
  LONG rc;
  {
    // Bytes(300, 7) needs about 900 characters as hex, far past the 16 spare bytes. The limit ends
    // with the block, before anything is compared.
    const ScopedFileSizeLimit limit(before.size() + 16);
    ASSERT_TRUE(limit.Applied());
    rc = Set(kKey, "Wide", REG_BINARY, Bytes(300, 7));
  }

  EXPECT_NE(rc, ERROR_SUCCESS);
  EXPECT_EQ(ReadFileText(hive_), before);
  EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}))
      << "no partial file";
}

// The hive may sit in a folder that others can write: a link planted beside it must not make a
// write land on the link's target, nor create a file there.
TEST_F(RegistryTest, ALinkPlantedBesideTheHiveIsNeverFollowed) {
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  const fs::path victim = folder_ / "victim.txt";
  WriteFileText(victim, "precious\n");
  // A write that opened a fixed name such as this one for its replacement file would follow the
  // link and overwrite the victim.
  fs::create_symlink(victim, folder_ / "registry.reg.new");
  ASSERT_EQ(Set(kKey, "Pitch", REG_DWORD, {0xBC, 2, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(ReadFileText(victim), "precious\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(hive_)))
      << "the hive is no link to the victim";
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Get(kKey, "Pitch", type, data), ERROR_SUCCESS);
  EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_SUCCESS);

  // A link at the lock's name, to a file that does not exist: the write is refused.
  const std::string before = ReadFileText(hive_);
  // The writes above made the lock file, so it has to go before a link can take its name. An open
  // that creates missing files would follow the link and make planted, which must not appear.
  fs::remove(folder_ / "registry.reg.lock");
  fs::create_symlink(folder_ / "planted", folder_ / "registry.reg.lock");
  EXPECT_NE(Set(kKey, "Volume", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(folder_ / "planted"));
  EXPECT_EQ(ReadFileText(hive_), before);
}

// A hive created by the first write has the mode of any new file; a hive replaced keeps its own.
TEST_F(RegistryTest, ANewHiveFollowsTheUmaskAndAnOldOneKeepsItsMode) {
  const mode_t saved = umask(027);
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  struct stat st {};
  ASSERT_EQ(stat(hive_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // 0604 is neither the 0640 of the first mask nor the 0644 that 022 would give a new file, so it
  // can only come from the hive being replaced.
  ASSERT_EQ(chmod(hive_.c_str(), 0604), 0);
  umask(022);
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {25, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(stat(hive_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  umask(saved);
}

struct CorruptCase {
  const char* what;
  std::string bytes;
};

TEST_F(RegistryTest, AFileThatIsNoRegeditFileReadsEmptyAndIsKeptAsideBeforeTheNextWrite) {
  // The cases cut this text by position: the header and its line break are 9 bytes and the blank
  // line is the tenth, so substr(10) starts at the key and substr(9) keeps the blank line.
  const std::string good =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoc\\Keylark]\n\"Speed\"=dword:00000014\n";
  const std::vector<CorruptCase> cases = {
      {"not a hive", "this is not a registry file\n"},
      {"no header", good.substr(10)},
      {"another editor's header", "Windows Registry Editor Version 5.00\n" + good.substr(9)},
      {"binary junk", std::string("\x00\xff\x13REGEDIT4\n", 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& old : CorruptCopies(folder_)) fs::remove(old);
    WriteFileText(hive_, c.bytes);

    DWORD type = 0;
    Bytes data;
    // Unlike a hive that cannot be read at all, this one counts as empty: the value is merely not
    // found, and the next write goes ahead.
    EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(CorruptCopies(folder_).empty()) << "a read sets nothing aside";
    EXPECT_EQ(ReadFileText(hive_), c.bytes);

    ASSERT_EQ(Set(kKey, "Pitch", REG_DWORD, {0xBC, 2, 0, 0}), ERROR_SUCCESS);
    auto copies = CorruptCopies(folder_);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFileText(copies[0]), c.bytes) << "the corrupt bytes are kept whole";
    const std::string name = copies[0].filename().string();
    EXPECT_EQ(name.size(), std::string("registry.reg.corrupt-YYYYMMDD-HHMMSS").size()) << name;
    EXPECT_EQ(Get(kKey, "Pitch", type, data), ERROR_SUCCESS);
    EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_FILE_NOT_FOUND);
  }

  // A second bad file within the same second gets a name of its own.
  for (const auto& old : CorruptCopies(folder_)) fs::remove(old);
  WriteFileText(hive_, "first bad\n");
  ASSERT_EQ(Set(kKey, "Pitch", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  WriteFileText(hive_, "second bad\n");
  ASSERT_EQ(Set(kKey, "Pitch", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
  std::vector<std::string> kept;
  // Compared by content: if the second copy had taken the first one's name, only one text would be
  // left.
  for (const auto& copy : CorruptCopies(folder_)) kept.push_back(ReadFileText(copy));
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_NE(std::find(kept.begin(), kept.end(), "second bad\n"), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), "first bad\n"), kept.end());
}

struct EditedCase {
  const char* what;
  std::string bytes;
  std::vector<std::pair<const char*, Bytes>> values;  // what reads back, under the Keylark key
  std::vector<const char*> lost;                      // names that do not
  bool keptAside;  // a line could not be read: the file is kept whole beside the new one
};

// A file edited by hand or exported elsewhere: every line that can be read counts, and one that
// cannot costs only its own value.
TEST_F(RegistryTest, AnEditedFileKeepsEveryValueThatCanBeRead) {
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Brannoc\\Keylark]\n";
  const std::string head = "REGEDIT4\n\n" + key;
  const Bytes twenty = {20, 0, 0, 0};
  const Bytes call = B(std::string("MYCALL\0", 7));
  const Bytes record = {0, 0, 0, 0, 0x11, 0x22};
  // A dword takes up to eight hex digits: 2BC is 700, stored as BC 02 00 00, while nine digits are
  // refused even when the number, here 20, would fit. A value cut short is dropped whole: the hex
  // list that ends in a lone 1 does not keep its four good bytes. The lines under a key of another
  // root are left out until the next key starts.
  const std::vector<EditedCase> cases = {
      {"no line break at the end",
       head + "\"Speed\"=dword:00000014\n\"Call\"=\"MYCALL\"",
       {{"Speed", twenty}, {"Call", call}},
       {},
       false},
      {"a byte-order mark",
       "\xEF\xBB\xBFREGEDIT4\r\n\r\n" + key + "\"Speed\"=dword:00000014\r\n",
       {{"Speed", twenty}},
       {},
       false},
      {"short dwords",
       head + "\"Speed\"=dword:1e\n\"Pitch\"=dword:2BC\n\"Volume\"=dword:0\n",
       {{"Speed", {30, 0, 0, 0}}, {"Pitch", {0xBC, 2, 0, 0}}, {"Volume", {0, 0, 0, 0}}},
       {},
       false},
      {"a dword that is no number",
       head + "\"Speed\"=dword:bogus\n\"Call\"=\"MYCALL\"\n",
       {{"Call", call}},
       {"Speed"},
       true},
      {"a dword of nine digits",
       head + "\"Speed\"=dword:000000014\n\"Call\"=\"MYCALL\"\n",
       {{"Call", call}},
       {"Speed"},
       true},
      {"a line of no known form",
       head + "\"Speed\"=dword:00000014\nSpacing=1\n\"Call\"=\"MYCALL\"\n",
       {{"Speed", twenty}, {"Call", call}},
       {"Spacing"},
       true},
      {"a key of another root",
       "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n\"Theirs\"=dword:1\n" + key +
           "\"Speed\"=dword:00000014\n",
       {{"Speed", twenty}},
       {"Theirs"},
       true},
      {"cut inside a hex list",
       head + "\"Speed\"=dword:00000014\n\"WindowPos\"=hex:00,00,00,00,1",
       {{"Speed", twenty}},
       {"WindowPos"},
       true},
      {"cut after a continued line",
       head + "\"Speed\"=dword:00000014\n\"WindowPos\"=hex:00,00,\\\n",
       {{"Speed", twenty}},
       {"WindowPos"},
       true},
      {"cut inside a text",
       head + "\"WindowPos\"=hex:00,00,00,00,11,22\n\"Call\"=\"MYC",
       {{"WindowPos", record}},
       {"Call"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& old : CorruptCopies(folder_)) fs::remove(old);
    WriteFileText(hive_, c.bytes);

    // As read, and again after a write has replaced the file.
    for (bool written : {false, true}) {
      SCOPED_TRACE(written ? "after a write" : "as read");
      if (written) {
        // Exchange is a name that no case uses. The write makes the code store what it had read,
        // so the second pass checks the hive it wrote.
        ASSERT_EQ(Set(kKey, "Exchange", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
      }
      for (const auto& [name, bytes] : c.values) {
        DWORD type = 0;
        Bytes data;
        EXPECT_EQ(Get(kKey, name, type, data), ERROR_SUCCESS) << name;
        EXPECT_EQ(data, bytes) << name;
      }
      for (const char* name : c.lost) {
        DWORD type = 0;
        Bytes data;
        EXPECT_NE(Get(kKey, name, type, data), ERROR_SUCCESS) << name;
      }
    }
    const auto copies = CorruptCopies(folder_);
    // Counted after the write, since reading alone sets nothing aside. A file with every line
    // understood is simply replaced.
    EXPECT_EQ(copies.size(), c.keptAside ? 1u : 0u);
    if (c.keptAside && !copies.empty()) {
      EXPECT_EQ(ReadFileText(copies[0]), c.bytes) << "the edited file is kept whole";
    }
  }
}

TEST_F(RegistryTest, HandWrittenRegeditFilesAreRead) {
  // One file with what a person may type: a key root in lower case, a comment, spaces around the
  // equals sign, DWORD in capitals, and a hex list carried on to an indented line with spaces by
  // its commas.
  WriteFileText(
      hive_,
      "REGEDIT4\r\n\r\n; written by hand\r\n[hkey_current_user\\Software\\Brannoc\\Keylark]\r\n"
      "@=\"root\"\r\n\"Speed\" = DWORD:0000001E\r\n"
      "\"WindowPos\"=hex:00,01,02,03,\\\r\n  04,05 , 06,07\r\n\"Path\"=hex(2):25,00\r\n");
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(Get(kKey, nullptr, type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, B(std::string("root\0", 5)));
  ASSERT_EQ(Get(kKey, "Speed", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, (Bytes{30, 0, 0, 0}));
  ASSERT_EQ(Get(kKey, "WindowPos", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, (Bytes{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(Get(kKey, "Path", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
}

TEST_F(RegistryTest, AWriteKeepsWhatAnotherCopyWroteSinceTheKeyWasOpened) {
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Changes the file behind the open handle. The write through key has to start from the file as
  // it is now; one built from what was read at the open would drop Theirs.
  WriteFileText(hive_, ReadFileText(hive_) +
                           "[HKEY_CURRENT_USER\\Software\\Other]\n\"Theirs\"=dword:00000007\n");
  ASSERT_EQ(RegSetValueExA(key, "Mine", 0, REG_DWORD, Bytes{8, 0, 0, 0}.data(), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Get("Software\\Other", "Theirs", type, data), ERROR_SUCCESS);
  EXPECT_EQ(Get(kKey, "Mine", type, data), ERROR_SUCCESS);
  EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AWriterWaitsForTheLockAndKeepsWhatTheHolderWrote) {
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  int lock = open((hive_.string() + ".lock").c_str(), O_RDWR);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(Set(kKey, "Child", REG_DWORD, {1, 0, 0, 0}) == ERROR_SUCCESS ? 0 : 1);

  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  // With WNOHANG, 0 means the child is still running. The pause before it gives the child time to
  // reach the lock.
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child wrote without the lock";
  // What the lock holder writes meanwhile must survive the child's write.
  const fs::path replacement = folder_ / "holder.tmp";
  // The added line has no key of its own and falls under the last one in the file, which must be
  // Keylark.
  WriteFileText(replacement, ReadFileText(hive_) + "\"Holder\"=dword:00000002\n");
  // rename puts a new file at the path, so a child that opened the hive before it got the lock
  // would still read the old one and lose Holder.
  fs::rename(replacement, hive_);
  // Needed besides close: the forked child holds a copy of this descriptor, and a flock lasts
  // until it is released explicitly or the last copy is closed.
  flock(lock, LOCK_UN);
  close(lock);

  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Get(kKey, "Holder", type, data), ERROR_SUCCESS);
  EXPECT_EQ(Get(kKey, "Child", type, data), ERROR_SUCCESS);
  EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 40;
  // The fork comes before the first write, so both processes also compete to create the hive. Each
  // then runs the same loop under its own prefix, 80 values in all.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  const std::string who = child == 0 ? "Child" : "Parent";
  bool ok = true;
  for (int i = 0; i < kWrites; ++i) {
    std::string name = who + std::to_string(i);
    ok = Set(kKey, name.c_str(), REG_DWORD, {BYTE(i), 0, 0, 0}) == ERROR_SUCCESS && ok;
  }
  if (child == 0) _exit(ok ? 0 : 1);
  EXPECT_TRUE(ok);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  for (const char* prefix : {"Parent", "Child"}) {
    for (int i = 0; i < kWrites; ++i) {
      std::string name = prefix + std::to_string(i);
      DWORD type = 0;
      Bytes data;
      EXPECT_EQ(Get(kKey, name.c_str(), type, data), ERROR_SUCCESS) << name;
      EXPECT_EQ(data, (Bytes{BYTE(i), 0, 0, 0})) << name;
    }
  }
}

TEST_F(RegistryTest, TheFirstWriteCreatesTheMissingFolderPrivately) {
  const fs::path deep = folder_ / "config" / "keylark" / "registry.reg";
  const ScopedEnv registry("KEYLARK_REGISTRY", deep.c_str());
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(deep.parent_path()));
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  struct stat st;
  ASSERT_EQ(stat(deep.parent_path().c_str(), &st), 0);
  // 0700 has no bits for group or others; only the innermost folder is checked.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Get(kKey, "Speed", type, data), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TheHiveLivesInTheUsersConfigFolderByDefault) {
  // With KEYLARK_REGISTRY out of the way, XDG_CONFIG_HOME decides first and HOME with .config
  // comes second.
  const ScopedEnv registry("KEYLARK_REGISTRY", nullptr);
  ScopedEnv xdg("XDG_CONFIG_HOME", (folder_ / "xdg").c_str());
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(folder_ / "xdg" / "keylark" / "registry.reg"));

  xdg.Set(nullptr);
  const ScopedEnv home("HOME", (folder_ / "home").c_str());
  ASSERT_EQ(Set(kKey, "Speed", REG_DWORD, {20, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(folder_ / "home" / ".config" / "keylark" / "registry.reg"));
}

}  // namespace
