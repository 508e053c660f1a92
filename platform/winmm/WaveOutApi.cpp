/*
 * Checks the arguments of each API call, looks the handle up among the open devices and passes the
 * work on to the device found. An opening goes through the driver, and the device enters the map
 * before its handle is given out; a successful close takes it out again. The map owns the devices,
 * so erasing an entry destroys its device.
 */
#include "WaveOutApi.h"

#include "SampleFormat.h"
#include "WaveDriver.h"

namespace {

bool IsSupportedFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == kChannelCount &&
         f.nSamplesPerSec == kSampleRateHz && f.wBitsPerSample == kBitsPerSample &&
         f.nBlockAlign == kBytesPerSample && f.nAvgBytesPerSec == kBytesPerSecond;
}

}  // namespace

WaveOutApi::WaveOutApi(std::shared_ptr<WaveDriver> driver) : driver_(std::move(driver)) {}

// The devices are shut down while they are still whole objects: Abandon calls the virtual
// Shutdown, which a base class destructor could no longer dispatch to the concrete device.
WaveOutApi::~WaveOutApi() {
  for (auto& [handle, device] : devices_) device->Abandon();
}

MMRESULT WaveOutApi::waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                                 DWORD_PTR dwCallback, DWORD_PTR /*dwInstance*/, DWORD fdwOpen) {
  if (phwo == nullptr || pwfx == nullptr) return MMSYSERR_INVALPARAM;
  *phwo = nullptr;
  if (uDeviceID != WAVE_MAPPER && uDeviceID != 0) return MMSYSERR_BADDEVICEID;
  if (fdwOpen != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
  if (dwCallback == 0) return MMSYSERR_INVALPARAM;
  if (!IsSupportedFormat(*pwfx)) return WAVERR_BADFORMAT;

  std::unique_ptr<WaveOutDevice> device;
  const MMRESULT result = driver_->Open(reinterpret_cast<QObject*>(dwCallback), &device);
  if (result != MMSYSERR_NOERROR) return result;
  // The raw pointer is taken first because the move empties device.
  WaveOutDevice* handle = device.get();
  devices_.emplace(handle, std::move(device));
  *phwo = handle;
  handle->Notifier().Post(MM_WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutApi::waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  WaveOutDevice* device = Find(hwo);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (pwh == nullptr || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return device->Prepare(pwh);
}

MMRESULT WaveOutApi::waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  WaveOutDevice* device = Find(hwo);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (pwh == nullptr || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return device->Write(pwh);
}

MMRESULT WaveOutApi::waveOutReset(HWAVEOUT hwo) {
  WaveOutDevice* device = Find(hwo);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  return device->Reset();
}

MMRESULT WaveOutApi::waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
  WaveOutDevice* device = Find(hwo);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (pwh == nullptr || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return device->Unprepare(pwh);
}

MMRESULT WaveOutApi::waveOutClose(HWAVEOUT hwo) {
  WaveOutDevice* device = Find(hwo);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  const MMRESULT result = device->Close();
  if (result != MMSYSERR_NOERROR) return result;
  // A copy, since erase destroys the device together with its own notifier. The closing message
  // still carries the old handle, which by then only identifies the device and must not be
  // dereferenced.
  const WaveNotifier notifier = device->Notifier();
  devices_.erase(hwo);
  notifier.Post(MM_WOM_CLOSE, nullptr);
  return MMSYSERR_NOERROR;
}

// Compares the pointer's value without following it, so a handle already closed can be looked up
// too.
WaveOutDevice* WaveOutApi::Find(HWAVEOUT hwo) const {
  const auto it = devices_.find(hwo);
  return it == devices_.end() ? nullptr : it->second.get();
}
