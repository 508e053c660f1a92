#pragma once
// KEYLARK_AUDIO=file:PATH: what is played goes to a WAV file, created at the first opening and
// appended to by the later ones. One device at a time (MMSYSERR_ALLOCATED otherwise).
#include "WavFile.h"
#include "WaveDriver.h"

#include <string>

class FileWaveDriver : public WaveDriver {
 public:
  explicit FileWaveDriver(std::string path) : path_(std::move(path)) {}
  // A file that cannot be created gives MMSYSERR_NOTENABLED, with the reason on stderr; the next
  // opening tries again.
  MMRESULT Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) override;

 private:
  std::string path_;
  std::shared_ptr<WavFile> file_;  // an open device holds it too
};
