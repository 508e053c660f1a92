#include "Forms.h"

#include "Dialogs.h"
#include "SysUtils.h"

#include <QThread>
#include <stdexcept>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication* TApplication::Instance() {
  return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::SetTitle(const std::string& Title) {
  title_ = Title;
  if (!Title.empty()) setApplicationName(ToQString(Title));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  std::string message;
  // A box can only be shown on the GUI thread; elsewhere the exception goes on as it would.
  const bool guiThread = QThread::currentThread() == thread();
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (!guiThread) throw;
    message = e.what();
  } catch (...) {
    if (!guiThread) throw;
    message = "Unknown exception";
  }
  // The box runs its own event loop: shown outside the handler, so that no exception is still
  // active while further events are handled.
  ShowException(std::runtime_error(message));
  return false;
}

std::string ApplicationTitle() {
  if (const TApplication* app = TApplication::Instance()) return app->Title();
  return FromQString(QCoreApplication::applicationName());
}
