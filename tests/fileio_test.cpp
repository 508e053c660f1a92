/*
 * Checks the descriptor-level writes and the replacement of a whole file against real pipes and
 * files. Replacing takes two calls that belong together: CreateFileBeside hands out a descriptor
 * and a name, and ReplaceWithNewFile takes both and closes the descriptor however it ends. The
 * outcome is judged from outside, by the bytes read back, the names in the folder and whether the
 * descriptor is still open.
 */
#include "FileIo.h"
#include "ScopedFileSizeLimit.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using fileio::ReplaceResult;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  // A file that cannot be opened reads as an empty string, so a missing target shows up as wrong
  // content.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // F_GETFD fails on a closed descriptor. The system reuses numbers, so ask before anything else
  // is opened.
  static bool Open(int fd) { return fcntl(fd, F_GETFD) != -1; }

  // Declared in this order because folder is built from temp and target from folder.
  TempFolder temp{"keylark-fileio"};
  const fs::path folder = temp.Path();
  const std::string target = (folder / "target").string();
};

// Signals without SA_RESTART end a write to a full pipe early, with EINTR or a short count, while
// a slow reader drains it: every byte must still arrive, once and in order.
TEST(WriteAllTest, GoesOnAfterInterruptedAndShortWrites) {
  struct sigaction action {
  }, saved{};
  action.sa_handler = [](int) {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // One MiB is far more than a pipe holds by default on Linux (64 KiB), so the write has to block
  // and can be interrupted.
  std::string text(1 << 20, '\0');
  // The second term breaks the 256-byte cycle of i * 7: byte 256 is 1 where byte 0 is 0, so a lost
  // or doubled block shows.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + i / 251);

  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  std::atomic<bool> done{false};
  const pthread_t writer = pthread_self();
  std::thread interrupter([&] {
    while (!done) {
      pthread_kill(writer, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const bool written = fileio::WriteAll(fds[1], text.data(), text.size());
  // The interrupter stops before the old handler returns, since an unhandled SIGUSR1 ends the
  // process. The write end is closed before the reader is joined, because read gives 0 only then.
  done = true;
  interrupter.join();
  close(fds[1]);
  reader.join();
  close(fds[0]);
  sigaction(SIGUSR1, &saved, nullptr);

  EXPECT_TRUE(written);
  EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes as written";
}

TEST_F(FileIoTest, WriteAllAtWritesInPlaceAndLeavesThePosition) {
  const int fd = open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(fileio::WriteAll(fd, "abcdefgh", 8));
  // Two bytes at offset 2. Had the position moved to 4, the "!" would replace the e instead of
  // landing after the h.
  ASSERT_TRUE(fileio::WriteAllAt(fd, "XY", 2, 2));
  ASSERT_TRUE(fileio::WriteAll(fd, "!", 1));
  close(fd);
  EXPECT_EQ(Read(target), "abXYefgh!");
}

TEST_F(FileIoTest, CreateFileBesideMakesAFreshEmptyFileWithTheModeOfANewFile) {
  // A new file asks for 0666, and 0666 without the bits of 027 is 0640. The mask belongs to the
  // whole process, so it is put back before an assertion can leave the test.
  const mode_t savedMask = umask(027);
  std::string first, second;
  const int a = fileio::CreateFileBeside(target, first);
  const int b = fileio::CreateFileBeside(target, second);
  umask(savedMask);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  for (const auto& [fd, name] : {std::pair{a, first}, std::pair{b, second}}) {
    ASSERT_EQ(name.size(), target.size() + 7) << name;
    EXPECT_EQ(name.substr(0, target.size() + 1), target + ".");
    EXPECT_TRUE(std::all_of(name.end() - 6, name.end(), [](unsigned char c) {
      return std::isalnum(c);
    })) << name;
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << std::oct << st.st_mode;
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "closed on exec";
    close(fd);
  }

  std::string created = "unchanged";
  errno = 0;
  EXPECT_EQ(fileio::CreateFileBeside((folder / "gone" / "x").string(), created), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(created, "unchanged");
}

// Whatever the outcome, the descriptor is closed and nothing but the target is left.
TEST_F(FileIoTest, ReplaceWithNewFilePutsTheWholeTextInPlaceOrLeavesTheOldFile) {
  std::ofstream(target, std::ios::binary) << "old";
  std::string temporary;
  int fd = fileio::CreateFileBeside(target, temporary);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fileio::ReplaceWithNewFile(fd, temporary, target, "new"), ReplaceResult::Replaced);
  EXPECT_FALSE(Open(fd));
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target"});

  {
    SCOPED_TRACE("a write that fails part way, as on a full disk");
    fd = fileio::CreateFileBeside(target, temporary);
    ASSERT_GE(fd, 0);
    // Only 100 of the 1000 bytes fit.
    const ScopedFileSizeLimit limit(100);
    ASSERT_TRUE(limit.Applied());
    EXPECT_EQ(fileio::ReplaceWithNewFile(fd, temporary, target, std::string(1000, 'x')),
              ReplaceResult::WriteFailed);
    EXPECT_FALSE(Open(fd));
  }
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"target"});

  SCOPED_TRACE("a folder in the target's place");
  const fs::path taken = folder / "taken";
  fs::create_directories(taken / "inside");
  // A plain file cannot be renamed over a folder, so here the text is written and only the last
  // step fails.
  fd = fileio::CreateFileBeside(taken.string(), temporary);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fileio::ReplaceWithNewFile(fd, temporary, taken.string(), "x"),
            ReplaceResult::RenameFailed);
  EXPECT_FALSE(Open(fd));
  EXPECT_TRUE(fs::is_directory(taken / "inside"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"taken", "target"}));
}

}  // namespace
