#pragma once
// The waveform audio output API that the sender plays through.
//
// Threads: every function of WaveOutApi is called on the GUI thread only. A device plays on a
// thread of its own; that thread reads only the buffers it was given and posts notifications,
// as WaveOutMessage events (WaveOutMessage.h).
#include "mmsystem.h"

#include <memory>
#include <unordered_map>

// A kind of device behind the API (pulse, file, none, the in-process test device).
class WaveDriver;

// The facade: one object per program, given to the sender. The kind of device it opens is the
// driver given when the object is made.
class WaveOutApi {
 public:
  explicit WaveOutApi(std::shared_ptr<WaveDriver> driver);
  ~WaveOutApi();
  WaveOutApi(const WaveOutApi&) = delete;
  WaveOutApi& operator=(const WaveOutApi&) = delete;

  // Device WAVE_MAPPER (or 0), the sample format of SampleFormat.h (else WAVERR_BADFORMAT),
  // CALLBACK_WINDOW with a QObject* as dwCallback. Returns 0 once the device can play, with the
  // handle stored, and then posts MM_WOM_OPEN; otherwise an error code, *phwo null and nothing
  // posted: MMSYSERR_NODRIVER when no sound server answers (or the device is none),
  // MMSYSERR_NOTENABLED when the server refuses the stream or the WAV file cannot be created,
  // MMSYSERR_ALLOCATED when the file or test device is open already. Waits at most 3 s.
  MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx,
                       DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
  MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
  // Queues a prepared header behind the others (WAVERR_UNPREPARED otherwise). Its MM_WOM_DONE
  // follows once its last sample has been played; WHDR_DONE is set and WHDR_INQUEUE cleared
  // before the post. A buffer of 0 bytes comes back as soon as the ones ahead of it have (at once
  // when none is queued). Once the sound server has gone away, or has stopped answering for about
  // 2 s while buffers were queued, every queued buffer has been handed back and writes fail with
  // MMSYSERR_NODRIVER; reset, unprepare and close still work and never wait for the server.
  MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
  // Silences at once, dropping what has not been played, and hands back every queued buffer,
  // each with its MM_WOM_DONE, posted before this returns.
  MMRESULT waveOutReset(HWAVEOUT hwo);
  // WAVERR_STILLPLAYING while the header is queued.
  MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
  // WAVERR_STILLPLAYING while buffers are queued; otherwise closes, posts MM_WOM_CLOSE (after
  // every MM_WOM_DONE of the device) and the handle is no longer valid. Any function given an
  // unknown or closed handle returns MMSYSERR_INVALHANDLE.
  MMRESULT waveOutClose(HWAVEOUT hwo);

 private:
  WaveOutDevice* Find(HWAVEOUT hwo) const;

  std::shared_ptr<WaveDriver> driver_;
  std::unordered_map<WaveOutDevice*, std::unique_ptr<WaveOutDevice>> devices_;  // the open ones
};
