#pragma once
// The application object: its title and the error box for a failure that an event handler
// leaves unhandled.
#include <QApplication>
#include <string>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  // The current TApplication, or nullptr when the running application is none (a plain
  // QApplication in a test).
  static TApplication* Instance();

  // The caption of plain message boxes and error boxes, and the program's name for the desktop
  // (the window class, which task bars group and label by). It is not added to window captions:
  // Qt's applicationDisplayName would be, on X11, so the title is kept apart from it.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Title);

  // Every event goes through here. An exception that its handler leaves unhandled is shown in the
  // error box and the event counts as not handled; the program goes on.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::string title_;
};

// The title of the running TApplication, or the application's name under any other application.
std::string ApplicationTitle();

// The desktop's default sound. Defined alone in Beep.cpp, so that a test can link its own.
void MessageBeep();
