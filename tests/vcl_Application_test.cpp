/*
 * Checks that an exception leaving a Qt event handler ends in an error box, that the event loop
 * carries on, and that boxes take the application's title. An open box blocks its caller, so an
 * answer is registered before the box can appear, and LastDialog is read once it has closed.
 */
#include "DialogDriver.h"
#include "Dialogs.h"
#include "Forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <stdexcept>

namespace {
// Throws from event() itself, so that the exception leaves through sendEvent and not through a
// signal's handler.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User)
      throw std::runtime_error("Cannot create file /nowhere/200903070905.LOG");
    return QObject::event(e);
  }
};

class Application : public ::testing::Test {
 protected:
  // The application object outlives the single test, so the title is set again for each one.
  void SetUp() override {
    ASSERT_NE(TApplication::Instance(), nullptr);
    TApplication::Instance()->SetTitle("Keylark");
  }
};

TEST_F(Application, TitleCaptionsTheBoxesButNotTheWindows) {
  EXPECT_EQ(TApplication::Instance()->Title(), "Keylark");
  EXPECT_EQ(ApplicationTitle(), "Keylark");
  // X11 adds an explicitly set display name to every window caption; with none set, the
  // display name keeps following the application's name.
  QCoreApplication::setApplicationName("probe");
  // Had SetTitle set a display name, this would still be Keylark.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
  TApplication::Instance()->SetTitle("Keylark");
  AnswerNextDialog(ClickButton("OK"));
  MessageBox("Failed to re-lock buffer p_wave_hdr2!");
  EXPECT_EQ(LastDialog().caption, "Keylark");
}

TEST_F(Application, AnExceptionLeftByATimerHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
  int ticksAfter = 0;
  QTimer failing;
  failing.setSingleShot(true);
  QObject::connect(&failing, &QTimer::timeout,
                   [] { throw std::runtime_error("Stream write error"); });
  // Even a 0 ms timer fires only when events are processed, so there is still time to register the
  // answer below.
  failing.start(0);
  AnswerNextDialog(PressKey(Qt::Key_Return));
  const int seen = DialogsSeen();
  while (DialogAnswerPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_EQ(DialogsSeen(), seen + 1);
  // The box adds the period that the exception's text lacks.
  EXPECT_EQ(LastDialog().text, "Stream write error.");
  EXPECT_EQ(LastDialog().caption, "Keylark");
  EXPECT_EQ(LastDialog().icon, QMessageBox::Critical);
  EXPECT_EQ(LastDialog().buttons, QStringList{"OK"});

  QTimer later;  // the event loop still runs
  QObject::connect(&later, &QTimer::timeout, [&ticksAfter] { ++ticksAfter; });
  later.start(1);
  while (ticksAfter < 3) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST_F(Application, AnExceptionFromAnEventHandlerIsReportedAndTheEventCountsAsNotHandled) {
  Thrower target;
  AnswerNextDialog(ClickButton("OK"));
  QEvent event(QEvent::User);
  // sendEvent runs the handler directly, so the box has been answered by the time it returns and
  // no events need pumping here.
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
  EXPECT_EQ(LastDialog().text, "Cannot create file /nowhere/200903070905.LOG.");
}

TEST_F(Application, AnythingThrownIsCaught) {
  QObject target;
  // An int carries no message, so the box shows a fixed text.
  QTimer::singleShot(0, &target, [] { throw 42; });
  AnswerNextDialog(ClickButton("OK"));
  while (DialogAnswerPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(LastDialog().text, "Unknown exception.");
}

TEST_F(Application, AnExceptionInsideAnOpenBoxIsReportedInASecondBox) {
  // A timer handler that fails while the save question is open; the question still answers.
  QTimer failing;
  failing.setSingleShot(true);
  QObject::connect(&failing, &QTimer::timeout, [] { throw std::runtime_error("inner"); });
  // This answer leaves the question open: it starts the failing timer and registers the answer for
  // the error box to come.
  AnswerNextDialog([&failing](QMessageBox&) {
    failing.start(0);
    AnswerNextDialog(ClickButton("OK"));  // the error box, on top of the question
  });
  const int seen = DialogsSeen();
  // By 300 ms the error box should be gone and the question be the active box again. Its escape
  // button is No, hence the mrNo below.
  QTimer::singleShot(300, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      box->escapeButton()->click();
  });
  EXPECT_EQ(MessageDlg("Contest over! Save log to file?", mtConfirmation, mbYes | mbNo, 0), mrNo);
  // One for the question and one for the error box, which opened last.
  EXPECT_EQ(DialogsSeen(), seen + 2);
  EXPECT_EQ(LastDialog().text, "inner.");
}
}  // namespace
