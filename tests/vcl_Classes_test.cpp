/*
 * Checks the bytes SaveLinesToFile leaves on disk and the exception type and message for each way
 * of failing, using temporary folders that vanish with each test.
 */
#include "Classes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The marker text keeps a file that cannot be opened from passing as an empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(SaveLinesToFile, EveryLineEndsInCrLfAndBytesStayAsTheyAre) {
  QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("200903070905.LOG").toStdString();
  // The byte 0xE4 followed by "r" is not valid UTF-8, so a detour through a Unicode string would
  // change it and fail the comparison.
  SaveLinesToFile({"Keylark 1.2", "", "Log for MYCALL on 7 M\xe4r 2009 09:05"}, path);
  EXPECT_EQ(ReadAll(QString::fromStdString(path)),
            QByteArray("Keylark 1.2\r\n\r\nLog for MYCALL on 7 M\xe4r 2009 09:05\r\n"));
}

TEST(SaveLinesToFile, ReplacesAFileOfTheSameName) {
  QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("x.LOG").toStdString();
  SaveLinesToFile({"a much longer first text", "b"}, path);
  // The second text is shorter than the first, so a file that was not truncated would show a
  // leftover tail. An empty list still has to empty the file.
  SaveLinesToFile({"c"}, path);
  EXPECT_EQ(ReadAll(QString::fromStdString(path)), QByteArray("c\r\n"));
  SaveLinesToFile({}, path);
  EXPECT_EQ(ReadAll(QString::fromStdString(path)), QByteArray());
}

TEST(SaveLinesToFile, AFileThatCannotBeCreatedNamesItsPath) {
  QTemporaryDir dir;
  const std::string missing = QDir(dir.path()).filePath("no/such/folder/x.LOG").toStdString();
  try {
    SaveLinesToFile({"a"}, missing);
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing);
  }
  EXPECT_THROW(SaveLinesToFile({"a"}, dir.path().toStdString()), EFCreateError);  // a folder
}

TEST(SaveLinesToFile, AFullDiskIsAStreamWriteError) {
  // /dev/full can be opened, but writing to it fails as on a full disk, so this reaches the write
  // error and not the create error.
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    SaveLinesToFile({"a"}, "/dev/full");
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}
}  // namespace
