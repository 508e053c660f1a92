/*
 * Both hand control to the calling thread's event dispatcher, so event handlers may run before
 * they return.
 */
#include "Messages.h"

#include <QCoreApplication>
#include <QEventLoop>

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitAndProcessMessages() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
