// Keylark's main block: the application, its one window, the message loop.
#include "Forms.h"
#include "MainForm.h"
#include "Random.h"
#include "SysUtils.h"
#include "WaveOutFromEnvironment.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::fprintf(stderr,
                 "keylark: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    return 1;
  }
  TApplication Application(argc, argv);
  Application.SetTitle("Keylark");

  TRandom random;
  TSystemClock clock;
  auto waveOut = WaveOutFromEnvironment();
  {
    TMorseMain MorseMain(random, *waveOut, clock);
    MorseMain.show();
    Application.exec();
  }  // the window's destruction stores the settings and releases the sender's memory
  return 0;
}
