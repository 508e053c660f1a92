#pragma once
// Test helper: the callback object of waveOutOpen. It keeps every WaveOutMessage it receives and
// can wait, in an event loop bounded by a timeout, until a condition holds.
#include "SampleFormat.h"
#include "WaveOutMessage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class MessageLog : public QObject {
 public:
  struct Message {
    UINT msg;
    HWAVEOUT device;
    WAVEHDR* header;
    std::chrono::steady_clock::time_point at;
  };

  std::vector<Message> messages;
  // Runs for each message as it is handled, after it has been recorded (as the player's handlers).
  std::function<void(const Message&)> onMessage;

  int Count(UINT msg) const {
    int n = 0;
    for (const Message& m : messages) n += m.msg == msg;
    return n;
  }

  // Runs the event loop until done() holds or timeoutMs has passed; returns done().
  bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    check_ = [&] {
      if (done()) loop.quit();
    };
    loop.exec();
    check_ = nullptr;
    return done();
  }

  // Delivers what has been posted so far.
  void Deliver() { QCoreApplication::sendPostedEvents(this); }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != WaveOutMessage::EventType()) return QObject::event(e);
    const auto* m = static_cast<WaveOutMessage*>(e);
    messages.push_back({m->msg, m->device, m->header, std::chrono::steady_clock::now()});
    if (onMessage) onMessage(messages.back());
    if (check_) check_();
    return true;
  }

 private:
  std::function<void()> check_;
};

inline WAVEFORMATEX MorseFormat() {
  return {WAVE_FORMAT_PCM,
          kChannelCount,
          kSampleRateHz,
          kBytesPerSecond,
          kBytesPerSample,
          kBitsPerSample,
          0};
}
