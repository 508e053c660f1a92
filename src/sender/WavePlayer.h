#pragma once
// The waveform player: sends SendText through the waveform output device, one character per
// buffer in two alternating buffers, and moves QsoState on when the whole text has been sent.
//
// Threads: everything here runs on the GUI thread. The device reports its opening, every
// finished buffer and its closing as posted WaveOutMessage events to WindowHandle(); the host
// hands them to DispatchWaveMessage from its event handler. StopSending and StartSending run the
// event loop while they wait, so other handlers (timer ticks, user input) run inside them.
#include "GlobalMem.h"
#include "Keyer.h"
#include "SampleFormat.h"
#include "WaveOutApi.h"

#include <cstdint>
#include <string>

class QEvent;

// The values of QsoState. The player moves qsSending on to qsAwaitCall and qsAnswering to
// qsAwaitExchange when a text has been sent; 2 is not used.
enum : std::uint8_t { qsSending = 0, qsAnswering = 1, qsAwaitCall = 3, qsAwaitExchange = 4 };

class TWavePlayer : public TKeyer {
 public:
  // 112,000 bytes, 7.0 s: the longest character fits.
  static constexpr std::int32_t kBufferSizeBytes = 7 * kBytesPerSecond;

  // Starts a transmission of SendText (at least one character; SendPos 1; QsoState qsSending or
  // qsAnswering set by the caller). Returns once the device is open, or once the failure warning
  // has been closed.
  void StartSending();
  // Stops the transmission under way and returns once its device has closed; at once when
  // nothing is sending.
  void StopSending();
  // Returns once no device of an earlier transmission is open any more.
  void WaitForDeviceClosed();

  // The three notification handlers.
  void MMWomOpen();
  void MMWomDone(WAVEHDR* Header);
  void MMWomClose();
  // Hands a WaveOutMessage to its handler; false for any other event.
  bool DispatchWaveMessage(QEvent* Event);

  // Takes the wave headers, sample buffers and tone table; false when any could not be had
  // (the player then refuses to open the device, with a warning, rather than write to nothing).
  // The window that hosts the player calls it when it is created.
  bool AllocateSenderMemory();
  // Unlocks and frees the four blocks and releases the tone table.
  void ReleaseSenderMemory();

  WAVEHDR* p_wave_hdr1 = nullptr;
  WAVEHDR* p_wave_hdr2 = nullptr;
  std::int16_t* WaveBuffer1 = nullptr;
  std::int16_t* WaveBuffer2 = nullptr;
  HGLOBAL hWaveHdr1 = nullptr;
  HGLOBAL hWaveHdr2 = nullptr;
  HGLOBAL hWaveBuffer1 = nullptr;
  HGLOBAL hWaveBuffer2 = nullptr;
  std::int32_t BufferSize = 0;
  HWAVEOUT hWaveOut = nullptr;
  WAVEFORMATEX WaveFormat{};
  bool Sending = false;
  bool StopRequested = false;
  bool DeviceClosed = false;

  // Shared with the contest simulator.
  std::string SendText;
  std::int32_t SendPos = 0;  // 1-based position of the next character to queue
  std::uint8_t QsoState = qsSending;
  std::int32_t ReplyTimeout = 0;  // timer ticks

 protected:
  TWavePlayer(IRandom& Random, WaveOutApi& WaveOut) : TKeyer(Random), waveOut_(WaveOut) {}
  // What the player needs of the window that hosts it.
  virtual HWND WindowHandle() = 0;
  // The warning dialog, captioned "Warning", one OK button.
  virtual void ShowWarning(const std::string& Text) = 0;
  // The plain message box, captioned with the application's title, one OK button.
  virtual void ShowMessageBox(const std::string& Text) = 0;

 private:
  void SendNextChar(WAVEHDR* Header);
  void StopDevice();
  // A device that holds no buffer sends no more notifications: stop it now if a stop is due.
  void StopIfIdle();
  // The headers, the sample buffers and the tone table are all there.
  bool HaveSenderMemory() const;

  WaveOutApi& waveOut_;
  // Set once the stop has reset and closed this transmission's device. Until its MM_WOM_CLOSE
  // clears hWaveOut and sets DeviceClosed, the MM_WOM_DONE of the reset must not stop it again.
  bool deviceStopped_ = false;
  int queuedBuffers_ = 0;  // written and not yet handed back
};
