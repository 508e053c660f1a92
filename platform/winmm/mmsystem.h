#pragma once
// The waveform audio output API that the sender plays through, with the names and constants of
// the multimedia system it was designed against.
//
// Threads: every function of WaveOutApi is called on the GUI thread only. A device plays on a
// thread of its own; that thread reads only the buffers it was given and posts notifications.
// Notifications (MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE) are delivered as a posted WaveOutMessage
// event to the callback object given to waveOutOpen (CALLBACK_WINDOW), in the order the device
// produced them, and are handled by that object on the GUI thread's event loop. They are never
// delivered by a direct call.
#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DWORD_PTR = std::uintptr_t;
using LPSTR = char*;
using MMRESULT = UINT;
using HWND = QObject*;

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;
constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

// The posted notification: the message number, the device, and for MM_WOM_DONE the header
// (the lParam of the original design).
class WaveOutMessage : public QEvent {
 public:
  static QEvent::Type EventType();
  WaveOutMessage(UINT msg, HWAVEOUT device, WAVEHDR* header)
      : QEvent(EventType()), Msg(msg), Device(device), Header(header) {}
  const UINT Msg;
  const HWAVEOUT Device;
  WAVEHDR* const Header;
};

// A kind of device behind the API (pulse, file, none, the in-process test device).
class WaveDriver;

// The facade: one object per program, given to the sender. The device it opens is chosen when
// the object is made.
class WaveOutApi {
 public:
  explicit WaveOutApi(std::shared_ptr<WaveDriver> driver);
  ~WaveOutApi();
  WaveOutApi(const WaveOutApi&) = delete;
  WaveOutApi& operator=(const WaveOutApi&) = delete;

  // KEYLARK_AUDIO: "pulse" (default, also when unset or empty), "file:PATH", "none".
  // An unknown value is reported on stderr in one line and the default is used.
  static std::unique_ptr<WaveOutApi> FromEnvironment();

  // Device WAVE_MAPPER (or 0), signed 16-bit mono PCM at 8000 Hz (else WAVERR_BADFORMAT),
  // CALLBACK_WINDOW with a QObject* as dwCallback. Returns 0 once the device can play, with the
  // handle stored, and then posts MM_WOM_OPEN; otherwise an error code, *phwo null and nothing
  // posted: MMSYSERR_NODRIVER when no sound server answers (or KEYLARK_AUDIO=none),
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
