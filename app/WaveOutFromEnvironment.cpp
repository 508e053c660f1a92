/*
 * Turns the variable's text into one of three drivers, each handed to a new WaveOutApi. Every
 * match returns at once, so whatever reaches the end plays through the pulse driver.
 */
#include "WaveOutFromEnvironment.h"

#include "FileWaveDriver.h"
#include "NoneWaveDriver.h"
#include "PulseWaveDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

std::unique_ptr<WaveOutApi> WaveOutFromEnvironment() {
  const char* value = std::getenv("KEYLARK_AUDIO");
  const std::string_view audio = value ? value : "";
  constexpr std::string_view filePrefix = "file:";
  if (audio == "none") return std::make_unique<WaveOutApi>(std::make_shared<NoneWaveDriver>());
  // A bare "file:" names no path; it fails the size test and falls through to the warning.
  if (audio.starts_with(filePrefix) && audio.size() > filePrefix.size()) {
    return std::make_unique<WaveOutApi>(
        std::make_shared<FileWaveDriver>(std::string(audio.substr(filePrefix.size()))));
  }
  if (!audio.empty() && audio != "pulse") {
    std::fprintf(stderr, "keylark: KEYLARK_AUDIO=%s is not pulse, file:PATH or none; using pulse\n",
                 value);
  }
  return std::make_unique<WaveOutApi>(std::make_shared<PulseWaveDriver>());
}
