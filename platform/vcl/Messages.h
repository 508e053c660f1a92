#pragma once
// Dispatching waiting messages, for the waits that the program makes on the GUI thread
// (stopping a transmission, restoring the window's position).

// Handles every event that is waiting and returns when none is left; never waits.
void ProcessMessages();

// Sleeps until at least one event comes, then handles what is waiting. No busy waiting: the
// thread blocks in the event dispatcher.
void WaitAndProcessMessages();
