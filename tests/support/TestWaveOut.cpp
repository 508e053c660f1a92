/*
 * Joins the facade, the driver and the log: driver and devices write to one shared state, and the
 * queries here read it. With no device open, Queued gives an empty list and FinishNext false.
 */
#include "TestWaveOut.h"

#include "TestWaveDevice.h"
#include "TestWaveDriver.h"

// Being a TestWaveLog, the state can be handed to the driver as its log, while the header needs
// only a forward declaration.
struct TestWaveOut::State : TestWaveLog {};

TestWaveOut::TestWaveOut()
    : state_(std::make_shared<State>()),
      api_(std::make_unique<WaveOutApi>(std::make_shared<TestWaveDriver>(state_))) {}

TestWaveOut::~TestWaveOut() = default;

WaveOutApi& TestWaveOut::Api() { return *api_; }

void TestWaveOut::RefuseOpen(MMRESULT code) { state_->refuseCode = code; }

// This is the live list: later calls add to it and ClearCalls empties it.
const std::vector<TestWaveOut::Call>& TestWaveOut::Calls() const { return state_->calls; }

void TestWaveOut::ClearCalls() { state_->calls.clear(); }

int TestWaveOut::OpenCount() const { return state_->openCount; }

bool TestWaveOut::IsOpen() const { return state_->openDevice != nullptr; }

std::vector<WAVEHDR*> TestWaveOut::Queued() const {
  return state_->openDevice ? state_->openDevice->QueuedHeaders() : std::vector<WAVEHDR*>{};
}

bool TestWaveOut::FinishNext() {
  return state_->openDevice != nullptr && state_->openDevice->FinishNext();
}
