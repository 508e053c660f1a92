/*
 * Checks message boxes as the user meets them: caption, icon, buttons, place on the screen, and
 * the result of each key or click. Each test registers an answer with AnswerNextDialog before it
 * opens a box, because the call returns only when the box is closed. The answer runs while the box
 * is up; what LastDialog recorded is compared afterwards.
 */
#include "DialogDriver.h"
#include "Dialogs.h"
#include "Forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

namespace {
// Expected on error boxes and on plain boxes that are given no caption of their own.
QString Title() { return QString::fromStdString(ApplicationTitle()); }

TEST(Dialogs, CaptionsIconsAndButtons) {
  // Here show opens the box and blocks until it is answered; the fields after it are what
  // LastDialog must then report.
  struct Case {
    const char* name;
    std::function<int()> show;
    QString caption;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultButton, escapeButton;
    // The text as the box holds it: \r\n has become \n, while the tags in <b>i</b> are kept.
    QString text;
    // clang-format off
  } cases[] = {
      {"warning", [] { return MessageDlg("Error opening waveform audio!\r\nNo device.", mtWarning, mbOK, 0); },
       "Warning", QMessageBox::Warning, {"OK"}, "OK", "OK", "Error opening waveform audio!\nNo device."},
      {"confirmation", [] { return MessageDlg("Contest over! Save log to file?", mtConfirmation, mbYes | mbNo, 0); },
       "Confirm", QMessageBox::Question, {"&Yes", "&No"}, "&Yes", "&No", "Contest over! Save log to file?"},
      {"error", [] { return MessageDlg("x", mtError, mbOK | mbCancel, 0); }, "Error", QMessageBox::Critical,
       {"OK", "Cancel"}, "OK", "Cancel", "x"},
      {"information", [] { return MessageDlg("<b>i</b>", mtInformation, {}, 0); }, "Information",
       QMessageBox::Information, {"OK"}, "OK", "OK", "<b>i</b>"},
      {"plain box", [] { return MessageBox("Failed to re-lock buffer p_wave_hdr1!"); }, Title(), QMessageBox::NoIcon,
       {"OK"}, "OK", "OK", "Failed to re-lock buffer p_wave_hdr1!"},
      {"plain box with caption", [] { return MessageBox("t", "Own"); }, "Own", QMessageBox::NoIcon, {"OK"}, "OK", "OK",
       "t"},
      {"error box",
       [] {
         // This message has no final period and gains one; the one in the next row already has it
         // and gets no second.
         ShowException(std::runtime_error("Cannot create file /tmp/x/200903070905.LOG"));
         // Only supplies the int that show has to return.
         return mrOk;
       },
       Title(), QMessageBox::Critical, {"OK"}, "OK", "OK", "Cannot create file /tmp/x/200903070905.LOG."},
      {"error box ending in a period",
       [] {
         ShowException(std::runtime_error("Stream write error."));
         return mrOk;
       },
       Title(), QMessageBox::Critical, {"OK"}, "OK", "OK", "Stream write error."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int seen = DialogsSeen();
    bool centred = false;
    AnswerNextDialog([&centred](QMessageBox& box) {
      // The position has to be measured now, before the click below closes the box.
      const QPoint offset =
          box.frameGeometry().center() - box.screen()->availableGeometry().center();
      // manhattanLength adds the distances in x and y: an offset of (1, -2) counts 3 and passes,
      // (3, 2) counts 5 and fails.
      centred = offset.manhattanLength() <= 4;
      // A box with a single OK has that as its escape button, so this closes the box of every row.
      box.escapeButton()->click();
    });
    c.show();
    // Without a new box LastDialog would still describe the previous row's, so the test stops
    // here.
    ASSERT_EQ(DialogsSeen(), seen + 1);
    const SeenDialog& box = LastDialog();
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(box.defaultButton, c.defaultButton);
    EXPECT_EQ(box.escapeButton, c.escapeButton);
    EXPECT_EQ(box.text, c.text);
    EXPECT_TRUE(box.applicationModal);
    EXPECT_TRUE(centred);
  }
}

// Enter takes the default button, Yes; Esc and closing the window take the escape button, No. The
// letters work through the & marks in the captions, with or without Alt.
TEST(Dialogs, ConfirmationAnswers) {
  struct Case {
    const char* name;
    TDialogAnswer answer;
    int result;
    // clang-format off
  } cases[] = {
      {"Enter", PressKey(Qt::Key_Return), mrYes},
      {"Esc", PressKey(Qt::Key_Escape), mrNo},
      {"closing", CloseBox(), mrNo},
      {"Yes", ClickButton("&Yes"), mrYes},
      {"No", ClickButton("&No"), mrNo},
      {"Y", PressKey(Qt::Key_Y), mrYes},
      {"N", PressKey(Qt::Key_N), mrNo},
      {"Alt+N", PressKey(Qt::Key_N, Qt::AltModifier), mrNo},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerNextDialog(c.answer);
    EXPECT_EQ(MessageDlg("Contest over! Save log to file?", mtConfirmation, mbYes | mbNo, 0),
              c.result);
  }
  // A lone OK is both default and escape button, so all three ways give mrOk.
  for (TDialogAnswer answer : {PressKey(Qt::Key_Return), PressKey(Qt::Key_Escape), CloseBox()}) {
    AnswerNextDialog(answer);
    EXPECT_EQ(MessageDlg("w", mtWarning, mbOK, 0), mrOk);
  }
}

TEST(Dialogs, TimersRunWhileABoxIsOpen) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  AnswerNextDialog([](QMessageBox& box) {
    // With the box as its context, the pending click is dropped if the box is destroyed first.
    QTimer::singleShot(100, &box, [&box] { box.escapeButton()->click(); });
  });
  MessageDlg("w", mtWarning, mbOK, 0);
  // 100 ms has room for about 20 ticks of 5 ms; asking for only 5 leaves slack for a slow machine.
  EXPECT_GE(ticks, 5);
}
}  // namespace
