/*
 * Hands the beep to QApplication, which plays the platform's alert sound.
 */
#include "Forms.h"

void MessageBeep() { QApplication::beep(); }
