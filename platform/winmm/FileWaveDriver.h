#pragma once
// KEYLARK_AUDIO=file:PATH: what is played goes to a WAV file.
#include "WaveDriver.h"

#include <string>

class FileWaveDriver : public WaveDriver {
 public:
  explicit FileWaveDriver(std::string path) : path_(std::move(path)) {}
  MMRESULT Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) override;

 private:
  std::string path_;
};
