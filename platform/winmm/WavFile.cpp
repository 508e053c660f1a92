/*
 * Writes a 44-byte header that announces no sound yet, then appends samples behind it and counts
 * the bytes. The sizes on disk lag behind that count until UpdateHeader patches them, so it has to
 * run after the last Append for readers to see the full length. The object owns the descriptor,
 * and its destructor closes it without touching the header.
 */
#include "WavFile.h"

#include "FileIo.h"
#include "SampleFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: at kBytesPerSecond that is some 74 hours of sound.
constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderBytes;

void Put16(unsigned char* at, std::uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = v >> 8;
}
void Put32(unsigned char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = (v >> (8 * i)) & 0xFF;
}

}  // namespace

std::unique_ptr<WavFile> WavFile::Create(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<WavFile> file(new WavFile(fd, path));
  unsigned char header[kHeaderBytes] = {};
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out the 8 bytes up to its own end: 44 - 8 = 36, plus the data.
  Put32(header + 4, 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // PCM
  Put16(header + 22, kChannelCount);
  Put32(header + 24, kSampleRateHz);
  Put32(header + 28, kBytesPerSecond);
  Put16(header + 32, kBytesPerSample);  // the block: one sample of every channel
  Put16(header + 34, kBitsPerSample);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, 0);
  if (!fileio::WriteAll(fd, header, sizeof header)) {
    *error = std::strerror(errno ? errno : ENOSPC);
    return nullptr;
  }
  return file;
}

WavFile::~WavFile() { close(fd_); }

void WavFile::Append(const char* data, std::size_t bytes) {
  // Subtracting from the limit, not adding to the count, keeps the comparison from wrapping. Bytes
  // beyond the limit are dropped without a report.
  if (bytes > kMaxDataBytes - dataBytes_) bytes = kMaxDataBytes - dataBytes_;
  if (bytes == 0) return;
  if (!fileio::WriteAll(fd_, data, bytes)) {
    ReportWriteError();
    return;
  }
  dataBytes_ += static_cast<std::uint32_t>(bytes);
}

void WavFile::UpdateHeader() {
  unsigned char size[4];
  // After 16000 bytes of sound, offset 4 gets 16036 and offset 40 gets 16000.
  Put32(size, 36 + dataBytes_);
  bool ok = fileio::WriteAllAt(fd_, size, 4, 4);
  Put32(size, dataBytes_);
  ok = ok && fileio::WriteAllAt(fd_, size, 4, 40);
  if (!ok) ReportWriteError();
}

void WavFile::ReportWriteError() {
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "keylark: cannot write the sound file %s: %s\n", path_.c_str(),
               std::strerror(errno ? errno : ENOSPC));
}
