/*
 * Ties a test to the device behind its facade through one shared log: the opener and the device
 * write to it, and the methods here read it or set the refusal code.
 */
#include "TestWaveDriver.h"

#include "TestWaveDevice.h"
#include "TestWaveOpener.h"

// Adds nothing to TestWaveLog; the header can name this type without including TestWaveLog.h,
// which itself includes that header.
struct TestWaveDriver::State : TestWaveLog {};

TestWaveDriver::TestWaveDriver()
    : state_(std::make_shared<State>()),
      api_(std::make_unique<WaveOutApi>(std::make_shared<TestWaveOpener>(state_))) {}

TestWaveDriver::~TestWaveDriver() = default;

WaveOutApi& TestWaveDriver::Api() { return *api_; }

void TestWaveDriver::RefuseOpen(MMRESULT code) { state_->refuseCode = code; }

const std::vector<TestWaveDriver::Call>& TestWaveDriver::Calls() const { return state_->calls; }

void TestWaveDriver::ClearCalls() { state_->calls.clear(); }

int TestWaveDriver::OpenCount() const { return state_->openCount; }

bool TestWaveDriver::IsOpen() const { return state_->openDevice != nullptr; }

std::vector<WAVEHDR*> TestWaveDriver::Queued() const {
  return state_->openDevice ? state_->openDevice->QueuedHeaders() : std::vector<WAVEHDR*>{};
}

bool TestWaveDriver::FinishNext() {
  return state_->openDevice != nullptr && state_->openDevice->FinishNext();
}
