/*
 * Runs a transmission as a chain of window messages. StartSending opens the device and returns;
 * MM_WOM_OPEN then prepares two headers and queues two characters, and while the text lasts
 * MM_WOM_DONE refills the header it brings back with the character at SendPos. The end of the
 * text, a refused write or StopSending sets StopRequested, after which StopDevice resets and
 * closes the device. MM_WOM_CLOSE clears hWaveOut and may advance QsoState. AllocateSenderMemory
 * has to come first, and the waiting loops end through these same messages.
 */
#include "WavePlayer.h"

#include "Messages.h"
#include "WaveOutMessage.h"
#include "mmErrMsg.h"

#include <new>

namespace {
constexpr unsigned kSharedMovable = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;
constexpr UINT kHeaderSize = sizeof(WAVEHDR);
}  // namespace

bool TWavePlayer::AllocateSenderMemory() {
  // A movable block is known by its handle and has an address just while locked, so both are kept:
  // the pointer for use, the handle for unlocking and freeing. The results are tested together at
  // the end by HaveSenderMemory.
  hWaveHdr1 = GlobalAlloc(kSharedMovable, kHeaderSize);
  p_wave_hdr1 = static_cast<WAVEHDR*>(GlobalLock(hWaveHdr1));
  hWaveHdr2 = GlobalAlloc(kSharedMovable, kHeaderSize);
  p_wave_hdr2 = static_cast<WAVEHDR*>(GlobalLock(hWaveHdr2));
  BufferSize = kBufferSizeBytes;
  hWaveBuffer1 = GlobalAlloc(kSharedMovable, BufferSize);
  WaveBuffer1 = static_cast<std::int16_t*>(GlobalLock(hWaveBuffer1));
  hWaveBuffer2 = GlobalAlloc(kSharedMovable, BufferSize);
  WaveBuffer2 = static_cast<std::int16_t*>(GlobalLock(hWaveBuffer2));
  hWaveOut = nullptr;
  ToneTable.reset(new (std::nothrow) std::int16_t[kToneTableSize]);
  return HaveSenderMemory();
}

// The device must be closed before this runs, since a queued header and its samples still belong
// to the driver.
void TWavePlayer::ReleaseSenderMemory() {
  for (HGLOBAL* block : {&hWaveHdr1, &hWaveBuffer1, &hWaveHdr2, &hWaveBuffer2}) {
    GlobalUnlock(*block);
    GlobalFree(*block);
    *block = nullptr;
  }
  p_wave_hdr1 = p_wave_hdr2 = nullptr;
  WaveBuffer1 = WaveBuffer2 = nullptr;
  ToneTable.reset();
}

bool TWavePlayer::HaveSenderMemory() const {
  return p_wave_hdr1 && p_wave_hdr2 && WaveBuffer1 && WaveBuffer2 && ToneTable;
}

void TWavePlayer::StartSending() {
  if (Sending) StopSending();
  // The end of a text clears Sending before its device has closed; never open over it.
  WaitForDeviceClosed();
  WaveFormat.wFormatTag = WAVE_FORMAT_PCM;
  WaveFormat.nChannels = kChannelCount;
  WaveFormat.nSamplesPerSec = kSampleRateHz;
  WaveFormat.nAvgBytesPerSec = kBytesPerSecond;
  WaveFormat.nBlockAlign = kBytesPerSample;
  WaveFormat.wBitsPerSample = kBitsPerSample;
  WaveFormat.cbSize = 0;
  StopRequested = false;
  // A header that could not be had, or locked again, must not be handed to the device.
  const MMRESULT result =
      HaveSenderMemory()
          ? waveOut_.waveOutOpen(&hWaveOut, WAVE_MAPPER, &WaveFormat,
                                 reinterpret_cast<DWORD_PTR>(WindowHandle()), 0, CALLBACK_WINDOW)
          : MMSYSERR_NOMEM;
  if (result == MMSYSERR_NOERROR) {
    // The notifications are posted, so MMWomOpen runs after these assignments and finds the state
    // of the new transmission.
    Sending = true;
    DeviceClosed = false;
    deviceStopped_ = false;
    queuedBuffers_ = 0;
    return;
  }
  Sending = false;
  hWaveOut = nullptr;
  ShowWarning(std::string("Error opening waveform audio!\r\n") +
              TranslateMMError(static_cast<std::uint16_t>(result)));
}

// Does not touch the device: the flag is acted on by the next MM_WOM_DONE, or by MMWomOpen when
// the opening has not been handled yet, so the character being played can run out first.
void TWavePlayer::StopSending() {
  if (!Sending) return;
  StopRequested = true;
  DeviceClosed = false;
  while (!DeviceClosed) WaitAndProcessMessages();
}

void TWavePlayer::WaitForDeviceClosed() {
  while (hWaveOut != nullptr) WaitAndProcessMessages();
}

void TWavePlayer::MMWomOpen() {
  for (auto [header, buffer] :
       {std::pair{p_wave_hdr1, WaveBuffer1}, std::pair{p_wave_hdr2, WaveBuffer2}}) {
    header->lpData = reinterpret_cast<LPSTR>(buffer);
    header->dwBufferLength = static_cast<DWORD>(BufferSize);
    header->dwBytesRecorded = 0;
    header->dwUser = 0;
    header->dwFlags = 0;
    header->dwLoops = 1;
    header->lpNext = nullptr;
    header->reserved = 0;
  }
  // Prepared at full buffer length; SendNextChar then shortens dwBufferLength to the rendered
  // bytes, which stay within the prepared range.
  waveOut_.waveOutPrepareHeader(hWaveOut, p_wave_hdr1, kHeaderSize);
  SendNextChar(p_wave_hdr1);
  waveOut_.waveOutPrepareHeader(hWaveOut, p_wave_hdr2, kHeaderSize);
  SendNextChar(p_wave_hdr2);
  // If neither write was accepted, or a stop came before the opening, no MM_WOM_DONE will follow
  // to close the device.
  StopIfIdle();
}

void TWavePlayer::MMWomDone(WAVEHDR* Header) {
  if (queuedBuffers_ > 0) --queuedBuffers_;
  if (!StopRequested) {
    if (static_cast<std::int32_t>(SendText.size()) < SendPos) {
      StopRequested = true;  // every character has been queued: the end of the text
      Sending = false;
    } else {
      SendNextChar(Header);
    }
  }
  if (StopRequested && !deviceStopped_) StopDevice();
}

void TWavePlayer::MMWomClose() {
  p_wave_hdr1 = static_cast<WAVEHDR*>(GlobalLock(hWaveHdr1));
  if (p_wave_hdr1 == nullptr) ShowMessageBox("Failed to re-lock buffer p_wave_hdr1!");
  p_wave_hdr2 = static_cast<WAVEHDR*>(GlobalLock(hWaveHdr2));
  if (p_wave_hdr2 == nullptr) ShowMessageBox("Failed to re-lock buffer p_wave_hdr2!");
  hWaveOut = nullptr;
  // Tells a finished text from one cut short: with 5 characters a SendPos of 6 or more moves
  // QsoState on, while a stop at SendPos 4 leaves QsoState and ReplyTimeout alone.
  if (static_cast<std::int32_t>(SendText.size()) < SendPos) {
    if (QsoState == qsSending) {
      QsoState = qsAwaitCall;
      ReplyTimeout = 4;
    } else if (QsoState == qsAnswering) {
      QsoState = qsAwaitExchange;
      ReplyTimeout = 10;
    }
  }
  Sending = false;
  DeviceClosed = true;
}

bool TWavePlayer::DispatchWaveMessage(QEvent* Event) {
  if (Event->type() != WaveOutMessage::EventType()) return false;
  const auto* message = static_cast<WaveOutMessage*>(Event);
  if (message->device != hWaveOut) return true;  // from a device that is no longer ours
  switch (message->msg) {
    case MM_WOM_OPEN:
      MMWomOpen();
      break;
    case MM_WOM_DONE:
      MMWomDone(message->header);
      break;
    case MM_WOM_CLOSE:
      MMWomClose();
      break;
  }
  return true;
}

void TWavePlayer::SendNextChar(WAVEHDR* Header) {
  if (StopRequested) return;
  // The position just past the last character reads as the zero character: a gap only.
  const unsigned char character =
      SendPos >= 1 && SendPos <= static_cast<std::int32_t>(SendText.size())
          ? static_cast<unsigned char>(SendText[SendPos - 1])
          : 0;
  Header->dwBufferLength = static_cast<DWORD>(
      RenderCharacter(reinterpret_cast<std::int16_t*>(Header->lpData), character));
  ++SendPos;
  if (waveOut_.waveOutWrite(hWaveOut, Header, kHeaderSize) == MMSYSERR_NOERROR)
    ++queuedBuffers_;
  else
    StopRequested = true;  // the device refuses: nothing more will play
}

void TWavePlayer::StopDevice() {
  deviceStopped_ = true;
  // The order matters: the reset makes the driver give up its queued buffers, without which
  // unpreparing and closing would fail as still playing.
  waveOut_.waveOutReset(hWaveOut);
  waveOut_.waveOutUnprepareHeader(hWaveOut, p_wave_hdr1, kHeaderSize);
  waveOut_.waveOutUnprepareHeader(hWaveOut, p_wave_hdr2, kHeaderSize);
  waveOut_.waveOutClose(hWaveOut);
}

void TWavePlayer::StopIfIdle() {
  if (StopRequested && !deviceStopped_ && queuedBuffers_ == 0 && hWaveOut != nullptr) StopDevice();
}
