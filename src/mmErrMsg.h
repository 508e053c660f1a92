#pragma once
#include <cstdint>

// The fixed English text for a result code of the multimedia services; never null or empty.
const char* TranslateMMError(std::uint16_t code);
