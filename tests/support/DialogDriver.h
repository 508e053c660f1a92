#pragma once
// For window tests: answers the next modal message box from inside its own event loop, and keeps
// what that box showed.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

using TDialogAnswer = std::function<void(QMessageBox&)>;

// What a message box showed when it was answered. Buttons are in the order they stand on screen,
// with their texts as set ("&Yes").
struct SeenDialog {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
  bool applicationModal = false;
};

// Once the next modal QMessageBox appears (polled from a short timer, for up to timeoutMs),
// records it and calls answer with it; the answer should close the box. A box that does not
// appear in time leaves DialogsSeen unchanged and the poll stops.
void AnswerNextDialog(TDialogAnswer answer, int timeoutMs = 5000);

// How many boxes AnswerNextDialog has answered, and the last of them.
int DialogsSeen();
const SeenDialog& LastDialog();
// True while an AnswerNextDialog is still waiting for its box.
bool DialogAnswerPending();

// Ready-made answers.
TDialogAnswer ClickButton(const QString& text);  // the button with that text, "&Yes"
TDialogAnswer PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
TDialogAnswer CloseBox();  // the title bar's close button
