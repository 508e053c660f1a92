#include "SoundLog.h"

// Only warnings are shown unless the user asks for more: the device's reports are info.
Q_LOGGING_CATEGORY(lcSound, "keylark.sound", QtWarningMsg)
