// Two runs of the program against one hive, each as the main block runs it: the window over the
// environment's sound device, the machine's clock and the real random generator, shown, driven
// from the keyboard, closed, the message loop ending by itself, then destroyed. The second run
// finds what the first one changed.
#include "MainForm.h"
#include "Random.h"
#include "Spin.h"
#include "SysUtils.h"
#include "TempSettingsFile.h"
#include "Utils.h"
#include "WaveOutFromEnvironment.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <string>

namespace {

const std::string kKey = TMorseMain::kRegistryKey;

// One run: what the main block does, with the user's part played by Drive, which must end by
// closing the window. Returns whether the message loop ended by itself.
bool RunProgram(const std::function<void(TMorseMain&)>& Drive) {
  TRandom random;
  TSystemClock clock;
  auto waveOut = WaveOutFromEnvironment();
  bool ended = false;
  {
    TMorseMain MorseMain(random, *waveOut, clock);
    MorseMain.show();
    QTimer::singleShot(0, &MorseMain, [&] {
      EXPECT_TRUE(QTest::qWaitForWindowActive(&MorseMain));
      Drive(MorseMain);
    });
    // A run that does not end within the limit fails the test rather than hang it.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QApplication::exit(1); });
    limit.start(20000);
    ended = QApplication::exec() == 0;
  }  // the window's destruction stores the settings
  return ended;
}

void Keys(TMorseMain& Window, std::initializer_list<Qt::Key> keys) {
  for (Qt::Key key : keys) {
    QTest::keyClick(Window.windowHandle(), key);
    QCoreApplication::processEvents();
  }
}

TEST(KeylarkRestart, TheSecondRunFindsTheSettingsAndPositionOfTheFirst) {
  const TempSettingsFile settings("keylark-restart");
  ASSERT_TRUE(QApplication::quitOnLastWindowClosed());

  ASSERT_TRUE(RunProgram([](TMorseMain& w) {
    EXPECT_EQ(QApplication::focusWidget(), w.edReply);
    Keys(w, {Qt::Key_Tab, Qt::Key_Tab});                         // the log list, the speed box
    Keys(w, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Tab});  // 26 wpm
    Keys(w, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab});          // spacing "Long"
    Keys(w, {Qt::Key_Down, Qt::Key_Tab});                        // 680 Hz
    Keys(w, {Qt::Key_Down, Qt::Key_Tab});                        // "Locator"
    Keys(w, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Tab});  // volume 3
    ASSERT_EQ(QApplication::focusWidget(), w.edUrCall);
    w.edUrCall->selectAll();
    QTest::keyClicks(w.edUrCall, "DL1ABC");
    w.move(210, 160);
    QCoreApplication::processEvents();
    w.close();
  }));
  EXPECT_EQ(ReadRegInteger(kKey, "Speed", 0), 26);

  ASSERT_TRUE(RunProgram([](TMorseMain& w) {
    EXPECT_EQ(w.seSpeed->Value(), 26);
    EXPECT_EQ(w.cbSpacing->currentText(), "Long");
    EXPECT_EQ(w.sePitch->Value(), 680);
    EXPECT_EQ(w.cbExchange->currentText(), "Locator");
    EXPECT_EQ(w.tbVolume->value(), 3);
    EXPECT_EQ(w.edUrCall->text(), "DL1ABC");
    EXPECT_EQ(w.DotLength, 9600 / 26);
    EXPECT_EQ(w.ExtraSpacing, 6);
    EXPECT_EQ(w.Frequency, 680);
    EXPECT_GT(w.VolumeFactor, 0);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(210, 160));
    EXPECT_EQ(w.size(), QSize(536, 256));
    EXPECT_EQ(QApplication::focusWidget(), w.edReply);
    w.close();
  }));
  // The second run changed nothing, and stored it all again.
  EXPECT_EQ(ReadRegInteger(kKey, "Speed", 0), 26);
  EXPECT_EQ(ReadRegInteger(kKey, "Spacing", -9), 2);
  EXPECT_EQ(ReadRegInteger(kKey, "Exchange", -9), 1);
  EXPECT_EQ(ReadRegInteger(kKey, "Pitch", 0), 680);
  EXPECT_EQ(ReadRegInteger(kKey, "Volume", 0), 3);
  EXPECT_EQ(ReadRegString(kKey, "Call", ""), "DL1ABC");
  TWindowPosRec record{};
  ReadRegBinary(kKey, "WindowPos", &record, sizeof record);
  EXPECT_EQ(record.Left, 210);
  EXPECT_EQ(record.Top, 160);
}

}  // namespace
