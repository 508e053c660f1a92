/*
 * Checks SaveStringsToFile against a real temporary folder: the bytes it writes, the replacing of
 * an earlier log, and the errors for a missing folder, a read-only file and a failed write. The
 * failure tests also look at what is left behind, because an earlier log must survive a save that
 * did not succeed.
 */
#include "Classes.h"
#include "ScopedFileSizeLimit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
class SaveStringsToFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps the CR LF pairs visible to the comparisons.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    return names;
  }
  // Declared first because folder and path are initialised from it, in declaration order.
  TempFolder temp{"keylark-classes"};
  const fs::path folder = temp.Path();
  const std::string path = (folder / "200903070905.LOG").string();
};

TEST_F(SaveStringsToFileTest, EveryLineEndsInCrLfAndCharactersAreSingleBytes) {
  SaveStringsToFile({"Keylark 1.2", "", "caf\xE9", "last"}, path);
  EXPECT_EQ(Read(path), "Keylark 1.2\r\n\r\ncaf\xE9\r\nlast\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"200903070905.LOG"});
}

TEST_F(SaveStringsToFileTest, ReplacesAFileOfTheSameName) {
  SaveStringsToFile({"old", "older"}, path);
  SaveStringsToFile({"new"}, path);
  EXPECT_EQ(Read(path), "new\r\n");
}

TEST_F(SaveStringsToFileTest, AFolderThatDoesNotExistCannotTakeTheFile) {
  const std::string missing = (folder / "gone" / "x.LOG").string();
  try {
    SaveStringsToFile({"a"}, missing);
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing);
  }
}

TEST_F(SaveStringsToFileTest, AReadOnlyFileOfThatNameIsNotReplaced) {
  SaveStringsToFile({"kept"}, path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder itself stays writable, so renaming a new file over this one would be permitted; the
  // read-only mode of the file has to be respected all the same.
  EXPECT_THROW(SaveStringsToFile({"new"}, path), EFCreateError);
  EXPECT_EQ(Read(path), "kept\r\n");
}

TEST_F(SaveStringsToFileTest, AFullDiskLeavesTheEarlierFileAndNoPartialFile) {
  SaveStringsToFile({"a good log"}, path);
  // A file size limit makes the write fail part way, as a full disk does.
  {
    const ScopedFileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Applied());
    // 500 lines of 70 characters plus CR LF come to 36,000 bytes.
    std::vector<std::string> big(500, std::string(70, 'x'));
    try {
      SaveStringsToFile(big, path);
      ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "Stream write error");
    }
  }
  EXPECT_EQ(Read(path), "a good log\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"200903070905.LOG"});
}
// A new log takes the mode of any new file, 0666 less the user's umask, also where it replaces one.
TEST_F(SaveStringsToFileTest, TheFileModeFollowsTheUmask) {
  const mode_t saved = umask(022);
  // For example, 027 turns 0666 into 0640 and 077 turns it into 0600. From the second pass on the
  // file already exists with the previous mode, so a mode carried over from it would be noticed.
  for (mode_t mask : {022, 027, 077, 002}) {
    umask(mask);
    SaveStringsToFile({"log"}, path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << std::oct << "umask " << mask;
  }
  umask(saved);
}

}  // namespace
