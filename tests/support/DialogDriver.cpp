/*
 * Answers modal message boxes from a timer that fires every 10 ms, because a box's own event loop
 * holds up the code that opened it but still runs timers. AnswerNextDialog therefore has to be
 * called before the code that opens the box. The counters and the last record are plain globals
 * shared by all polls, without locks, so everything belongs on the GUI thread.
 */
#include "DialogDriver.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>

namespace {
int seenCount = 0;
// A box that was answered may stay open a moment (a key press clicks after a short animation);
// the next answer must wait for a new box.
QPointer<QMessageBox> lastAnswered;
int pendingCount = 0;
SeenDialog last;

SeenDialog Record(const QMessageBox& box) {
  SeenDialog seen;
  seen.caption = box.windowTitle();
  seen.text = box.text();
  seen.icon = box.icon();
  QList<QAbstractButton*> buttons = box.buttons();
  // Positions are mapped to the box so that buttons with different parents still compare.
  std::sort(buttons.begin(), buttons.end(), [&box](QAbstractButton* a, QAbstractButton* b) {
    return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
  });
  for (QAbstractButton* b : buttons) seen.buttons << b->text();
  if (box.defaultButton()) seen.defaultButton = box.defaultButton()->text();
  if (box.escapeButton()) seen.escapeButton = box.escapeButton()->text();
  seen.applicationModal = box.windowModality() == Qt::ApplicationModal;
  return seen;
}
}  // namespace

void AnswerNextDialog(TDialogAnswer answer, int timeoutMs) {
  ++pendingCount;
  auto* poll = new QTimer(QApplication::instance());
  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  QObject::connect(poll, &QTimer::timeout, poll,
                   [poll, elapsed, timeoutMs, answer = std::move(answer)] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     if (box != nullptr && box->isVisible() && box != lastAnswered) {
                       // Stopped before answer runs, so that an event loop inside answer cannot
                       // fire this poll again; deleteLater because the timer is still emitting.
                       poll->stop();
                       poll->deleteLater();
                       --pendingCount;
                       last = Record(*box);
                       // The QPointer turns null when the box is destroyed, so a later box at the
                       // same address still counts as new.
                       lastAnswered = box;
                       ++seenCount;
                       answer(*box);
                     } else if (elapsed->elapsed() > timeoutMs) {
                       poll->stop();
                       poll->deleteLater();
                       --pendingCount;
                     }
                   });
  poll->start(10);
}

int DialogsSeen() { return seenCount; }
const SeenDialog& LastDialog() { return last; }
bool DialogAnswerPending() { return pendingCount > 0; }

TDialogAnswer ClickButton(const QString& text) {
  return [text](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons())
      if (b->text() == text) {
        b->click();
        return;
      }
    // The box is closed too, since its event loop would otherwise keep the test waiting.
    ADD_FAILURE() << "no button " << text.toStdString();
    box.close();
  };
}

TDialogAnswer PressKey(int key, Qt::KeyboardModifiers modifiers) {
  return [key, modifiers](QMessageBox& box) {
    // Focus outside the box, or none, sends the key to the box itself.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && box.isAncestorOf(focus) ? focus : &box, static_cast<Qt::Key>(key),
                    modifiers);
  };
}

TDialogAnswer CloseBox() {
  return [](QMessageBox& box) {
    // What the window manager's close button sends.
    QCloseEvent close;
    QApplication::sendEvent(&box, &close);
  };
}
