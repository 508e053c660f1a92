#pragma once
// A test linked with the beep counter has a MessageBeep that counts instead of sounding.

// How many times MessageBeep has been called in this process.
int BeepCount();
