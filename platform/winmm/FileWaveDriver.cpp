/*
 * Opens one file device at a time. The sound file is created at the first open and kept, so later
 * devices share it; after a failed creation the next open tries again.
 */
#include "FileWaveDriver.h"

#include "FileWaveDevice.h"

#include <cstdio>

MMRESULT FileWaveDriver::Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) {
  if (file_ == nullptr) {
    std::string error;
    file_ = WavFile::Create(path_, &error);
    if (file_ == nullptr) {
      std::fprintf(stderr, "keylark: cannot create the sound file %s: %s\n", path_.c_str(),
                   error.c_str());
      return MMSYSERR_NOTENABLED;
    }
  }
  // The count drops back once the device's Shutdown releases its share, even if the device object
  // still exists.
  if (file_.use_count() > 1) return MMSYSERR_ALLOCATED;  // the open device shares the file
  *device = std::make_unique<FileWaveDevice>(target, file_);
  return MMSYSERR_NOERROR;
}
