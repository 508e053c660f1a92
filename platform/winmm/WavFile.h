#pragma once
// A WAV file in the sample format of SampleFormat.h, written as the sound is played. The
// header's sizes are brought up to date by UpdateHeader. Any one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class WavFile {
 public:
  // Creates the file anew (an existing one is replaced). Null with *error set when it cannot.
  static std::unique_ptr<WavFile> Create(const std::string& path, std::string* error);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  void Append(const char* data, std::size_t bytes);
  void UpdateHeader();

 private:
  WavFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void ReportWriteError();

  int fd_;
  std::string path_;
  std::uint32_t dataBytes_ = 0;
  bool reported_ = false;  // a failing disk is reported once, not for every chunk
};
