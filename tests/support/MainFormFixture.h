#pragma once
// A main window under the offscreen platform with the in-process sound device, a test clock, a
// scripted random generator and a registry file of its own.
#include "MainForm.h"
#include "Random.h"
#include "ScriptedRandom.h"
#include "SysUtils.h"
#include "TempSettingsFile.h"
#include "TestClock.h"
#include "TestWaveOut.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <string>

class MainFormFixture : public ::testing::Test {
 protected:
  MainFormFixture() { clock.Set(EncodeDateTime(2009, 3, 7, 9, 5, 0, 0)); }
  ~MainFormFixture() override { Destroy(); }

  // Creates the window; start-up draws twice for the loudness (the stored-form table and the
  // volume handler), plus once more when a stored volume differs from 0.
  void Create(std::initializer_list<int> startupDraws = {0, 0}) {
    random.Push(startupDraws);
    form = std::make_unique<TMorseMain>(random, waveOut.Api(), clock);
    form->ProgramFolder = folder + "/";
    random.ClearBounds();
  }

  // Destroys the window as the end of the program does; a transmission still running is
  // played out by the device so that the stop can finish.
  void Destroy() {
    if (!form) return;
    QTimer finisher;
    QObject::connect(&finisher, &QTimer::timeout, [this] { waveOut.FinishNext(); });
    finisher.start(1);
    form.reset();
  }

  static void Pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // The device plays the transmission to its end.
  void PlayToEnd() {
    Pump();
    for (int guard = 0; waveOut.IsOpen() && guard < 10000; ++guard) {
      waveOut.FinishNext();
      Pump();
    }
  }

  TempSettingsFile settings{"keylark-form"};
  const std::string folder = settings.Folder().string();
  TestWaveOut waveOut;
  ScriptedRandom random;
  TestClock clock;
  std::unique_ptr<TMorseMain> form;
};
