#pragma once
// The sound device the program plays through, chosen at its start by the environment variable
// KEYLARK_AUDIO: "pulse" (the default, also when unset or empty), "file:PATH" or "none". An
// unknown value is reported on stderr in one line and the default is used.
#include "WaveOutApi.h"

#include <memory>

std::unique_ptr<WaveOutApi> WaveOutFromEnvironment();
