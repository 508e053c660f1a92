#include "BeepCounter.h"
#include "Forms.h"
#include "Spin.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <string>

namespace {
// A window with the spin box and a second control to move the focus to; it counts the keys that
// reach it and the presses of a Return shortcut, as the main window's default button would take.
class Window : public QWidget {
 public:
  Window() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&spin);
    layout->addWidget(&other);
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(enter, &QShortcut::activated, this, [this] { ++shortcuts; });
    connect(&spin, &TSpinEdit::Change, this, [this] { ++changes; });
  }
  void keyPressEvent(QKeyEvent* e) override {
    // A bare Ctrl press travels up from every control; it is no key the box takes.
    if (e->key() != Qt::Key_Control) ++keysReachingWindow;
    e->accept();
  }
  TSpinEdit spin;
  QLineEdit other;
  int changes = 0;
  int shortcuts = 0;
  int keysReachingWindow = 0;
};

class SpinEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    w.spin.setLocale(QLocale::c());
    w.spin.SetMinValue(12);
    w.spin.SetMaxValue(60);
    w.spin.SetIncrement(2);
    w.spin.SetValue(20);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.spin.setFocus();
    w.changes = 0;
    beepsBefore = BeepCount();
  }

  // Types a sequence: plain characters, or {Name} for a key: Enter, Back, Del, Up, Down, Home,
  // End, Left, PgUp, SelAll (Ctrl+A), Paste (Ctrl+V), Leave (the focus moves to the other control).
  void Type(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != '{') {
        QTest::keyClicks(&w.spin, QString(QChar(keys[i])));
        continue;
      }
      const std::size_t end = keys.find('}', i);
      const std::string name = keys.substr(i + 1, end - i - 1);
      i = end;
      if (name == "Leave") {
        w.other.setFocus();
        continue;
      }
      // clang-format off
      static const std::pair<const char*, Qt::Key> named[] = {
          {"Enter", Qt::Key_Return}, {"Back", Qt::Key_Backspace}, {"Del", Qt::Key_Delete}, {"Up", Qt::Key_Up},
          {"Down", Qt::Key_Down},    {"Home", Qt::Key_Home},       {"End", Qt::Key_End},    {"Left", Qt::Key_Left},
          {"PgUp", Qt::Key_PageUp}};
      // clang-format on
      if (name == "SelAll" || name == "Paste") {
        QTest::keyClick(&w.spin, name == "SelAll" ? Qt::Key_A : Qt::Key_V, Qt::ControlModifier);
        continue;
      }
      bool found = false;
      for (const auto& [n, key] : named)
        if (name == n) {
          QTest::keyClick(&w.spin, key);
          found = true;
        }
      ASSERT_TRUE(found) << name;
    }
  }

  std::string Text() const { return w.spin.text().toStdString(); }
  int Beeps() const { return BeepCount() - beepsBefore; }

  Window w;
  int beepsBefore = 0;
};

struct TypingCase {
  const char* keys;
  const char* text;
  int value;
  int beeps;
  int changes;
};

TEST_F(SpinEdit, TypedKeys) {
  // Range 12 to 60, increment 2, starting at 20.
  // clang-format off
  const TypingCase cases[] = {
      {"{SelAll}7", "7", 7, 0, 1},  // below the range: read as typed until the focus leaves
      {"{SelAll}7{Leave}", "12", 12, 0, 2},
      {"{SelAll}100", "100", 100, 0, 3},
      {"{SelAll}100{Leave}", "60", 60, 0, 4},
      {"{SelAll}45{Leave}", "45", 45, 0, 2},  // in range: left alone
      {"{SelAll}+5", "+5", 5, 0, 2},
      {"{SelAll}-3", "-3", -3, 0, 2},
      {"{SelAll}-3{Leave}", "12", 12, 0, 3},
      {"{SelAll}-", "-", 12, 0, 1},  // a lone sign reads as the minimum
      {"{SelAll}+", "+", 12, 0, 1},
      {"{SelAll}{Back}", "", 12, 0, 1},
      {"{SelAll}{Back}{Leave}", "12", 12, 0, 2},  // no number: the minimum on leaving
      {"{SelAll}1.5", "1.5", 12, 0, 3},           // the decimal separator is accepted, reads as no number
      {"{SelAll}1.5{Leave}", "12", 12, 0, 4},
      {"{SelAll}2x5", "25", 25, 1, 2},  // a letter is refused with a beep
      {"{SelAll}3 ,/a", "3", 3, 4, 1},  // and so are the space and marks other than the decimal separator
      {"{Enter}", "20", 20, 1, 0},
      {"{SelAll}99999999999", "99999999999", 12, 0, 11},  // too large for int: no whole number
      {"{SelAll}99999999999{Leave}", "60", 60, 0, 12},    // but still far above the range
      {"{End}{Back}{Back}4{Home}5", "54", 54, 0, 4},      // editing keys work
      {"{Left}{Del}", "2", 2, 0, 1},
      {"{Up}", "22", 22, 0, 1},
      {"{Down}{Down}", "16", 16, 0, 2},
      {"{Down}{Down}{Down}{Down}{Down}", "12", 12, 0, 4},  // stops at the minimum
      {"{SelAll}59{Up}", "60", 60, 0, 3},                  // from the value, then into the range
      {"{SelAll}59{Up}{Up}", "60", 60, 0, 3},
      {"{SelAll}7{Up}", "12", 12, 0, 2},      // 7 + 2 is brought up to 12
      {"{SelAll}100{Down}", "60", 60, 0, 4},  // 100 - 2 is brought down to 60
      {"{SelAll}{Back}{Up}", "14", 14, 0, 2},  // no number steps from the minimum
      {"{PgUp}", "20", 20, 0, 0},              // only the arrows step
  };
  // clang-format on
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.keys);
    w.spin.SetValue(20);
    w.spin.setFocus();
    w.changes = 0;
    beepsBefore = BeepCount();
    Type(c.keys);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(w.spin.Value(), c.value);
    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(w.changes, c.changes);
  }
  EXPECT_EQ(w.keysReachingWindow, 0);
  EXPECT_EQ(w.shortcuts, 0);
}

TEST_F(SpinEdit, EnterIsRefusedAndNeverReachesTheWindow) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(&w.spin, key);
    QTest::keyClick(&w.spin, key, Qt::KeypadModifier);
  }
  EXPECT_EQ(Beeps(), 4);
  EXPECT_EQ(w.keysReachingWindow, 0);
  EXPECT_EQ(w.shortcuts, 0);
  // The shortcut itself works from the other control, so the test would see a leak.
  w.other.setFocus();
  QTest::keyClick(&w.other, Qt::Key_Return);
  EXPECT_EQ(w.shortcuts, 1);
}

TEST_F(SpinEdit, TheLocalesDecimalSeparatorIsAccepted) {
  w.spin.setLocale(QLocale(QLocale::German, QLocale::Germany));
  Type("{SelAll}1,5.");
  EXPECT_EQ(Text(), "1,5");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(w.spin.Value(), 12);
}

TEST_F(SpinEdit, SetValueIsBroughtIntoTheRangeAtOnce) {
  w.spin.SetValue(8);
  EXPECT_EQ(Text(), "12");
  EXPECT_EQ(w.changes, 1);
  w.spin.SetValue(12);  // same text: no change event
  EXPECT_EQ(w.changes, 1);
  w.spin.SetValue(1000);
  EXPECT_EQ(w.spin.Value(), 60);
  EXPECT_EQ(w.changes, 2);
}

TEST_F(SpinEdit, PastedTextIsHeldToTheTypeableCharacters) {
  QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
  Type("{SelAll}{Paste}");
  EXPECT_EQ(Text(), "20");
  QGuiApplication::clipboard()->setText(QStringLiteral("75"));
  Type("{SelAll}{Paste}");
  EXPECT_EQ(w.spin.Value(), 75);
}

TEST_F(SpinEdit, TheButtonsStepByTheIncrementWithinTheRange) {
  QStyleOptionSpinBox option;
  option.initFrom(&w.spin);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  option.frame = true;
  const QPoint up = w.spin.style()
                        ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &w.spin)
                        .center();
  const QPoint down =
      w.spin.style()
          ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &w.spin)
          .center();
  QTest::mouseClick(&w.spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(w.spin.Value(), 22);
  QTest::mouseClick(&w.spin, Qt::LeftButton, {}, down);
  QTest::mouseClick(&w.spin, Qt::LeftButton, {}, down);
  EXPECT_EQ(w.spin.Value(), 18);
  EXPECT_EQ(w.changes, 3);
}

TEST(SpinEditRange, EqualEndsMeanNoRange) {
  TSpinEdit spin;
  EXPECT_EQ(spin.Value(), 0);
  spin.SetValue(-5000);
  EXPECT_EQ(spin.Value(), -5000);
  spin.stepBy(-1);
  EXPECT_EQ(spin.Value(), -5001);
  spin.SetMinValue(10);
  spin.SetMaxValue(20);
  EXPECT_EQ(spin.Value(), -5001);  // a new range leaves the text until it is stepped or left
  spin.stepBy(1);
  EXPECT_EQ(spin.Value(), 10);
}
}  // namespace
