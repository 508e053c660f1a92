// The main window: its first start, its controls and layout, the keyboard, the settings controls
// reaching the sender, and the stop of the sound when it closes.
#include "DialogDriver.h"
#include "MainFormFixture.h"
#include "ScriptedRandom.h"

#include "BeepCounter.h"
#include "Forms.h"
#include "Spin.h"
#include "ThemeMgr.h"
#include "Utils.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class MainFormTest : public MainFormFixture {
 protected:
  // Shows the window and waits until it has the keyboard, as the message loop's start does.
  void ShowActive() {
    // Showing alone does not give keyboard focus at once, and keys sent before the window is
    // active could miss the focus widget. A failed ASSERT here leaves only this helper; the
    // calling test still runs on.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Pump();
  }

  // Keys go to the window as the keyboard sends them, to its focus widget; while a list is open,
  // to the list's popup, which holds the keyboard grab on a desktop (the offscreen platform has
  // no grab, so the test sends there itself).
  static QWindow* KeyboardWindow(QWidget* window) {
    // The popup is looked up anew for each key, because the key before may have opened or closed a
    // list.
    QWidget* popup = QApplication::activePopupWidget();
    return (popup != nullptr ? popup : window)->windowHandle();
  }
  // The key goes to the window and not straight to a widget, so Tab moves, the default button and
  // the popup's own handling all take part. Pump() then lets queued events finish before the test
  // checks anything.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(KeyboardWindow(form.get()), key, modifiers);
    Pump();
  }
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      QTest::keyClick(KeyboardWindow(form.get()), *c);
      Pump();
    }
  }

  // The control that holds the focus (a spin box rather than its inner line edit).
  static QWidget* Focused() {
    QWidget* w = QApplication::focusWidget();
    if (w != nullptr && qobject_cast<TSpinEdit*>(w->parentWidget()) != nullptr)
      return w->parentWidget();
    return w;
  }

  // The draws of one Tune with the one-entry list "K1A" and serial numbers: pitch, speed, loudness,
  // call, CQ template, serial, report, answer.
  void ScriptOneTune() {
    // Eight draws are right only for this list and the serial number exchange: a three-character
    // call is left as it is and takes no letter draws, and a locator would need six draws where
    // the serial needs one.
    form->strCalls->SetStrings({"K1A"});
    random.Push({0, 0, 0, 0, 0, 0, 0, 0});
  }

  // Converts a length designed at 96 dpi to the form's dpi, rounding to the nearest pixel. At 120
  // dpi 75 becomes 93.75 and so 94, while 13 becomes 16.25 and so 16. Adding 0.5 and truncating
  // rounds properly only for values that are not negative.
  int Px(int v) const { return static_cast<int>(v * form->logicalDpiX() / 96.0 + 0.5); }

  // The device plays its buffers out one by one while the window waits for the stop, as a sound
  // card would; the stop is taken when the buffer under way has finished.
  void PlayWhile(const std::function<void()>& action) {
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [this] { waveOut.FinishNext(); });
    player.start(1);
    action();
    player.stop();
  }

  // Serves failure messages only, turning a widget pointer into a readable name; a null pointer,
  // meaning no focus, gets its own text.
  const char* Name(QWidget* w) const {
    // clang-format off
    const std::pair<QWidget*, const char*> names[] = {
        {form->Tune, "Tune"},       {form->edReply, "edReply"},   {form->lbLog, "lbLog"},
        {form->seSpeed, "seSpeed"}, {form->cbSpacing, "cbSpacing"}, {form->sePitch, "sePitch"},
        {form->cbExchange, "cbExchange"}, {form->tbVolume, "tbVolume"}, {form->edUrCall, "edUrCall"}};
    // clang-format on
    for (const auto& [widget, name] : names)
      if (widget == w) return name;
    return w == nullptr ? "(none)" : "(another widget)";
  }
};

TEST_F(MainFormTest, FirstStartWithNothingStored) {
  Create();
  EXPECT_EQ(random.Remaining(), 0u) << "two loudness draws";
  EXPECT_EQ(random.RandomizeCount(), 1);

  EXPECT_EQ(form->seSpeed->Value(), 20);
  EXPECT_EQ(form->cbSpacing->currentIndex(), 0);
  EXPECT_EQ(form->cbSpacing->currentText(), "Normal");
  EXPECT_EQ(form->sePitch->Value(), 700);
  EXPECT_EQ(form->cbExchange->currentIndex(), 0);
  EXPECT_EQ(form->cbExchange->currentText(), "Serial No.");
  EXPECT_EQ(form->tbVolume->value(), 0);
  EXPECT_EQ(form->edUrCall->text(), "MYCALL");

  // The sender follows the controls; volume 0 is a silent table.
  EXPECT_EQ(form->DotLength, 9600 / 20);
  EXPECT_EQ(form->ExtraSpacing, 0);
  EXPECT_EQ(form->Frequency, 700);
  EXPECT_TRUE(std::all_of(form->ToneTable.get(),
                          form->ToneTable.get() + TToneGenerator::kToneTableSize,
                          [](std::int16_t s) { return s == 0; }));
  EXPECT_NE(form->p_wave_hdr1, nullptr);
  EXPECT_NE(form->p_wave_hdr2, nullptr);
  EXPECT_NE(form->WaveBuffer1, nullptr);
  EXPECT_NE(form->WaveBuffer2, nullptr);
  EXPECT_EQ(form->BufferSize, 112000);
  EXPECT_EQ(form->hWaveOut, nullptr);
  EXPECT_FALSE(form->Sending);
  EXPECT_EQ(form->SendText, "");
  EXPECT_EQ(form->SendPos, 0);

  // The window: fixed size, no maximise button, the caption with its credit, the about line.
  EXPECT_EQ(form->logicalDpiX(), 96) << "the offscreen screen is taken at 96 dpi";
  EXPECT_EQ(form->size(), QSize(536, 256));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(form->windowTitle().startsWith("Keylark 1.2 ")) << form->windowTitle().toStdString();
  EXPECT_TRUE(QString::fromStdString(form->SimpleText()).startsWith("Keylark 1.2"))
      << form->SimpleText();
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(form->Timer->interval(), 1000);

  ShowActive();
  // The offscreen platform draws no frame: the outer frame and the client area both stand at the
  // window's built-in place.
  EXPECT_EQ(form->pos(), QPoint(2, 115));
  EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(2, 115));
  EXPECT_EQ(form->size(), QSize(536, 256)) << "showing does not resize";
  EXPECT_EQ(Focused(), form->edReply) << Name(Focused());
  ASSERT_NE(form->ThemeManager, nullptr);
  EXPECT_EQ(form->ThemeManager->objectName(), "ThemeManager");
  EXPECT_EQ(form->ThemeManager->parent(), form.get());
}

TEST_F(MainFormTest, ControlsStoredPropertiesPositionsAndHints) {
  Create();
  ShowActive();
  QWidget* window = form.get();
  QWidget* group = form->GroupBox5;
  const struct {
    QWidget* control;
    QWidget* parent;
    int left, top, width, height;  // width -1: a label, as wide as its text
    int roomRight;                 // labels: where the next control (or the group's edge) begins
    const char* text;
    const char* hint;
    // clang-format off
  } table[] = {
      {form->lbLog, window, 8, 12, 360, 189, 0, "", ""},
      {form->Tune, window, 8, 208, 75, 25, 0, "Tune", "Click to tune in a new station"},
      {form->Label7, window, 96, 212, -1, 13, 136, "Reply:", ""},
      {form->edReply, window, 136, 208, 120, 21, 0, "",
       "Type the station's call or exchange sent to complete a contact"},
      {form->Label10, window, 264, 212, -1, 13, 376, "Type '?' for repeat", ""},
      {form->GroupBox5, window, 376, 8, 154, 225, 0, " Settings ", ""},
      {form->Label8, group, 8, 24, -1, 13, 64, "Speed:", ""},
      {form->seSpeed, group, 64, 22, 48, 22, 0, "", "Set the mean speed of the sending stations"},
      {form->Label5, group, 120, 24, -1, 13, 152, "wpm", ""},
      {form->Label1, group, 8, 56, -1, 13, 64, "Spacing:", ""},
      {form->cbSpacing, group, 64, 54, 80, 21, 0, "", "Specify additional inter-character spacing if desired"},
      {form->Label2, group, 8, 90, -1, 13, 64, "Pitch:", ""},
      {form->sePitch, group, 64, 86, 48, 22, 0, "", "Set the mean pitch of the stations received"},
      {form->Label6, group, 120, 90, -1, 13, 152, "Hz", ""},
      {form->Label3, group, 8, 124, -1, 13, 64, "Exchange:", ""},
      {form->cbExchange, group, 64, 122, 80, 21, 0, "", "Select the contest exchange information"},
      {form->Label4, group, 8, 162, -1, 13, 56, "Volume:", ""},
      {form->tbVolume, group, 56, 148, 92, 33, 0, "", "Set the volume level"},
      {form->Label9, group, 8, 196, -1, 13, 64, "Your call:", ""},
      {form->edUrCall, group, 64, 192, 80, 21, 0, "", "Enter your callsign so that stations can reply to you"},
      {form->StatusBar, window, 0, 237, 536, 19, 0, "", ""},
  };
  // clang-format on
  for (const auto& c : table) {
    SCOPED_TRACE(std::string("control with text/hint: ") + c.text + c.hint);
    EXPECT_EQ(c.control->parentWidget(), c.parent);
    EXPECT_EQ(c.control->toolTip(), c.hint);
    const QRect g = c.control->geometry();
    EXPECT_EQ(g.left(), Px(c.left));
    EXPECT_EQ(g.top(), Px(c.top));
    EXPECT_EQ(g.height(), Px(c.height));
    if (auto* label = qobject_cast<QLabel*>(c.control)) {
      EXPECT_EQ(label->text(), c.text);
      const QFontMetrics metrics(label->font());
      EXPECT_GE(g.width(), metrics.horizontalAdvance(label->text())) << "the text is not clipped";
      EXPECT_GE(g.height(), metrics.height()) << "nor cut at the foot";
      EXPECT_LE(g.right(), Px(c.roomRight) - 1) << "and it stops before the control beside it";
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    } else {
      EXPECT_EQ(g.width(), Px(c.width));
    }
  }
  EXPECT_EQ(form->Tune->text(), "Tune");
  EXPECT_TRUE(form->Tune->isDefault());
  EXPECT_EQ(form->GroupBox5->title(), " Settings ");
  EXPECT_EQ(form->GroupBox5->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->StatusBar->focusPolicy(), Qt::NoFocus);

  const struct {
    TSpinEdit* box;
    int min, max, increment;
  } spins[] = {{form->seSpeed, 12, 60, 2}, {form->sePitch, 600, 1000, 20}};
  for (const auto& s : spins) {
    EXPECT_EQ(s.box->MinValue(), s.min);
    EXPECT_EQ(s.box->MaxValue(), s.max);
    EXPECT_EQ(s.box->Increment(), s.increment);
    // The widest value must show whole in the box beside its buttons.
    auto* edit = s.box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->contentsRect().width() - 4,
              edit->fontMetrics().boundingRect(QString::number(s.max)).width());
  }
  const QStringList spacing = {"Normal", "Medium", "Long"};
  const QStringList exchange = {"Serial No.", "Locator"};
  ASSERT_EQ(form->cbSpacing->count(), 3);
  ASSERT_EQ(form->cbExchange->count(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form->cbSpacing->itemText(i), spacing[i]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(form->cbExchange->itemText(i), exchange[i]);
  EXPECT_FALSE(form->cbSpacing->isEditable());
  EXPECT_FALSE(form->cbExchange->isEditable());
  EXPECT_EQ(form->tbVolume->minimum(), 0);
  EXPECT_EQ(form->tbVolume->maximum(), 8);
  EXPECT_EQ(form->tbVolume->orientation(), Qt::Horizontal);
  EXPECT_NE(form->tbVolume->tickPosition(), QSlider::NoTicks);
  EXPECT_EQ(form->tbVolume->tickInterval(), 1);
}

TEST_F(MainFormTest, EnterPressesTuneExceptInTheSpinBoxesAndAnOpenList) {
  Create();
  ShowActive();
  // The spy counts real clicks of the button, so Enter is judged by what it presses and not by
  // what Tune leaves behind.
  QSignalSpy tunes(form->Tune, &QPushButton::clicked);
  const struct {
    QWidget* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool presses;
    // clang-format off
  } cases[] = {
      {form->edReply, Qt::Key_Return, Qt::NoModifier, true},
      {form->edReply, Qt::Key_Enter, Qt::KeypadModifier, true},
      {form->edReply, Qt::Key_Return, Qt::ShiftModifier, false},
      {form->edReply, Qt::Key_Return, Qt::ControlModifier, false},
      {form->Tune, Qt::Key_Return, Qt::NoModifier, true},
      {form->lbLog, Qt::Key_Return, Qt::NoModifier, true},
      {form->cbSpacing, Qt::Key_Return, Qt::NoModifier, true},  // its list closed
      {form->cbExchange, Qt::Key_Return, Qt::NoModifier, true},
      {form->tbVolume, Qt::Key_Return, Qt::NoModifier, true},
      {form->edUrCall, Qt::Key_Return, Qt::NoModifier, true},
      {form->seSpeed, Qt::Key_Return, Qt::NoModifier, false},
      {form->sePitch, Qt::Key_Return, Qt::NoModifier, false},
      {form->sePitch, Qt::Key_Enter, Qt::KeypadModifier, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.focus));
    c.focus->setFocus(Qt::OtherFocusReason);
    Pump();
    ASSERT_EQ(Focused(), c.focus);
    // Clicks and beeps add up over all cases, so each case compares against the counts it started
    // with.
    const int clicksBefore = static_cast<int>(tunes.count());
    const int beepsBefore = BeepCount();
    const bool spinBox = qobject_cast<TSpinEdit*>(c.focus) != nullptr;
    // Draws are scripted only where Tune is expected to run. In the other cases any left over
    // would fail the check on Remaining() and spill into the next case.
    if (c.presses) ScriptOneTune();
    random.ClearBounds();
    Key(c.key, c.modifiers);
    EXPECT_EQ(tunes.count() - clicksBefore, c.presses ? 1 : 0);
    EXPECT_EQ(random.Remaining(), 0u) << "Tune made its draws";
    // Eight bounds mean exactly one Tune ran, and none mean it did not run at all, even where no
    // draw was scripted.
    EXPECT_EQ(random.Bounds().size(), c.presses ? 8u : 0u);
    // Enter in a spin box is answered with one beep and goes no further, so it never reaches the
    // default button.
    EXPECT_EQ(BeepCount() - beepsBefore, spinBox ? 1 : 0);
    if (c.presses) {
      EXPECT_EQ(form->QsoState, qsAwaitCall);
    }
    if (spinBox) {
      EXPECT_EQ(Focused(), c.focus) << "the box keeps the focus";
    }
  }

  // An open list takes Enter to close itself, choosing the item under the cursor, and nothing more.
  for (QComboBox* list : {form->cbSpacing, form->cbExchange}) {
    // This comes after the cases above because it leaves cbExchange on Locator, for which the
    // eight draws of ScriptOneTune() would no longer do.
    list->setFocus(Qt::OtherFocusReason);
    list->showPopup();
    Pump();
    // If the list had not opened, the keys below would go to the main window and Enter would press
    // Tune.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    const int clicksBefore = static_cast<int>(tunes.count());
    random.ClearBounds();
    // Both lists start at item 0, so one step down and Enter must give index 1.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is closed";
    EXPECT_EQ(tunes.count(), clicksBefore) << "and Tune is not pressed";
    EXPECT_TRUE(random.Bounds().empty());
    EXPECT_EQ(list->currentIndex(), 1);
  }
  // Each step of the spacing list adds 3: Normal 0, Medium 3, Long 6.
  EXPECT_EQ(form->ExtraSpacing, 3) << "the spacing picked from the list reaches the sender";
}

TEST_F(MainFormTest, TabOrder) {
  Create();
  ShowActive();
  form->Tune->setFocus(Qt::OtherFocusReason);
  Pump();
  // clang-format off
  QWidget* const expected[] = {form->edReply,  form->lbLog,      form->seSpeed,  form->cbSpacing, form->sePitch,
                               form->cbExchange, form->tbVolume, form->edUrCall, form->Tune};
  // clang-format on
  for (QWidget* next : expected) {
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), next) << "expected " << Name(next) << ", got " << Name(Focused());
  }
  // Shift+Tab walks back the same way.
  for (int i = static_cast<int>(std::size(expected)) - 2; i >= 0; --i) {
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), expected[i])
        << "expected " << Name(expected[i]) << ", got " << Name(Focused());
  }
}

// The desktop's style may mark the default button and the focused one alike, and an empty list has
// no line to mark: Tune and the log show the focus all the same when Tab brings it there.
TEST_F(MainFormTest, TuneAndTheEmptyLogShowTheFocus) {
  Create();
  ShowActive();
  ASSERT_EQ(Focused(), form->edReply);
  const QImage tune = form->Tune->grab().toImage();
  const QImage log = form->lbLog->grab().toImage();
  Key(Qt::Key_Tab);
  ASSERT_EQ(Focused(), form->lbLog);
  EXPECT_NE(form->lbLog->grab().toImage(), log);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(Focused(), form->Tune);
  EXPECT_NE(form->Tune->grab().toImage(), tune);
  EXPECT_EQ(form->lbLog->grab().toImage(), log) << "the mark goes with the focus";
}

TEST_F(MainFormTest, TypingIntoTheSpeedBox) {
  Create();
  ShowActive();
  form->seSpeed->setFocus(Qt::TabFocusReason);
  Pump();
  QSignalSpy changes(form->seSpeed, &TSpinEdit::Change);
  // The steps build on one another: each starts from the text the one before left, so their order
  // matters. "4" typed after "1" gives 14 and a dot of 9600 / 14 = 685 samples. At 9999 the
  // division gives 0, so the dot of 9600 / 999 = 9 samples stays until the final Tab brings the
  // box to 60 and the dot to 160.
  const struct {
    bool replace;  // select the whole text first
    const char* typed;
    Qt::Key key;  // when nothing is typed
    const char* text;
    int value;
    int dotLength;
    int beeps;
    // clang-format off
  } steps[] = {
      {true, "1", Qt::Key_unknown, "1", 1, 480, 0},  // below 5 wpm: the sender keeps 20 wpm
      {false, "4", Qt::Key_unknown, "14", 14, 9600 / 14, 0},
      {true, "0", Qt::Key_unknown, "0", 0, 9600 / 14, 0},
      {false, "", Qt::Key_Backspace, "", 12, 9600 / 12, 0},  // no number: the minimum
      {false, "-", Qt::Key_unknown, "-", 12, 9600 / 12, 0},
      {true, "x", Qt::Key_unknown, "-", 12, 9600 / 12, 1},  // refused with a beep; the text stays
      {true, "9", Qt::Key_unknown, "9", 9, 9600 / 9, 0},
      {false, "9", Qt::Key_unknown, "99", 99, 9600 / 99, 0},
      {false, "9", Qt::Key_unknown, "999", 999, 9600 / 999, 0},
      {false, "9", Qt::Key_unknown, "9999", 9999, 9600 / 999, 0},  // a dot of no samples: kept
      {false, "9", Qt::Key_unknown, "99999", 99999, 9600 / 999, 0},
      {false, "", Qt::Key_Tab, "60", 60, 9600 / 60, 0},  // the focus leaves: into the range
  };
  // clang-format on
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string("text ") + s.text);
    // With the whole text selected, the next character replaces it instead of being added at the
    // end.
    if (s.replace) form->seSpeed->selectAll();
    const int beepsBefore = BeepCount();
    const auto changesBefore = changes.count();
    if (*s.typed != '\0')
      Type(s.typed);
    else
      Key(s.key);
    EXPECT_EQ(form->seSpeed->text(), s.text);
    EXPECT_EQ(form->seSpeed->Value(), s.value);
    EXPECT_EQ(form->DotLength, s.dotLength);
    EXPECT_EQ(BeepCount() - beepsBefore, s.beeps);
    if (s.beeps == 0) {
      // The report follows the text and not the value: "-" typed into the empty box leaves the
      // value at 12 and still has to be reported.
      EXPECT_GT(changes.count(), changesBefore) << "every change of the text is reported";
    }
  }
  // The last step's Tab did more than bring 99999 into the range; it moved on to the next control
  // in the tab order.
  EXPECT_EQ(Focused(), form->cbSpacing);

  // Leaving an empty box gives the minimum; leaving one in the range changes nothing.
  form->sePitch->setFocus(Qt::TabFocusReason);
  // The emptied box already counts as its minimum, 600, and the sender follows at once. The text
  // "600" is only looked for after Tab.
  form->sePitch->selectAll();
  Key(Qt::Key_Backspace);
  EXPECT_EQ(form->sePitch->Value(), 600);
  EXPECT_EQ(form->Frequency, 600);
  Key(Qt::Key_Tab);
  EXPECT_EQ(form->sePitch->text(), "600");
  form->sePitch->setFocus(Qt::TabFocusReason);
  form->sePitch->selectAll();
  Type("710");
  Key(Qt::Key_Tab);
  // Steps of 20 from 600 reach 700 and 720 but not 710. Leaving the box brings a value into the
  // range and does not round it to a step.
  EXPECT_EQ(form->sePitch->text(), "710") << "a value off the steps stays";
  EXPECT_EQ(form->Frequency, 710);
}

TEST_F(MainFormTest, EachSettingsControlReachesTheSender) {
  Create();
  ShowActive();
  random.ClearBounds();

  form->seSpeed->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Up);
  EXPECT_EQ(form->seSpeed->Value(), 22);
  EXPECT_EQ(form->DotLength, 9600 / 22);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(form->DotLength, 9600 / 18);

  form->cbSpacing->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Down);
  EXPECT_EQ(form->ExtraSpacing, 3);
  Key(Qt::Key_Down);
  EXPECT_EQ(form->cbSpacing->currentText(), "Long");
  EXPECT_EQ(form->ExtraSpacing, 6);

  form->sePitch->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Up);
  EXPECT_EQ(form->Frequency, 720);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(form->Frequency, 680);
  EXPECT_TRUE(random.Bounds().empty()) << "only the volume draws";

  // Each step of the volume builds a new tone table with one loudness draw.
  form->tbVolume->setFocus(Qt::TabFocusReason);
  random.Push(3);
  Key(Qt::Key_Right);
  EXPECT_EQ(form->tbVolume->value(), 1);
  EXPECT_EQ(random.Bounds(), std::vector<int>{8});
  EXPECT_EQ(random.Remaining(), 0u);
  EXPECT_DOUBLE_EQ(form->VolumeFactor, 1.0 / 11);
  const auto peak = *std::max_element(form->ToneTable.get(),
                                      form->ToneTable.get() + TToneGenerator::kToneTableSize);
  EXPECT_NEAR(peak, 32767.0 / 11, 1.0);

  random.Push(0);
  Key(Qt::Key_End);
  EXPECT_EQ(form->tbVolume->value(), 8);
  EXPECT_EQ(random.Bounds().size(), 2u);
  EXPECT_DOUBLE_EQ(form->VolumeFactor, 1.0);
}

TEST_F(MainFormTest, AStoredVolumeRunsTheVolumeHandlerTwiceAtStartUp) {
  // The value has to be stored before Create(), since it is start-up that reads it.
  WriteRegInteger(TMorseMain::kRegistryKey, "Volume", 5);
  // The three draws differ so that the factor shows which one was used last: 2 gives 5 / 10, while
  // 7 would give 5 / 15.
  Create({6, 7, 2});  // the silent stored-form table, the track bar's change, the fourth handler
  EXPECT_EQ(random.Remaining(), 0u);
  EXPECT_EQ(form->tbVolume->value(), 5);
  EXPECT_DOUBLE_EQ(form->VolumeFactor, 5.0 / (2 + 8)) << "the last draw stands";
}

TEST_F(MainFormTest, ClosingWhileTheStationSendsStopsTheSoundBeforeTheQuestion) {
  Create();
  ShowActive();
  form->Timer->stop();  // no tick may start another transmission here
  form->lbLog->addItem("   1 09:06 K1A        599 599 001");
  form->SendText = "TEST TEST";
  form->SendPos = 1;
  form->QsoState = qsSending;
  form->StartSending();
  Pump();
  ASSERT_TRUE(waveOut.IsOpen());

  bool openAtQuestion = true;
  const int seenBefore = DialogsSeen();
  AnswerNextDialog([&](QMessageBox& box) {
    openAtQuestion = waveOut.IsOpen();
    ClickButton("&No")(box);
  });
  PlayWhile([this] { form->close(); });
  Pump();
  ASSERT_EQ(DialogsSeen(), seenBefore + 1);
  EXPECT_EQ(LastDialog().text, "Contest over! Save log to file?");
  EXPECT_FALSE(openAtQuestion) << "the device is closed before the question";
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Sending);
}

TEST_F(MainFormTest, ClosingWithAnEmptyLogStopsTheSoundAsksNothingAndStoresTheSettings) {
  Create();
  ShowActive();
  form->Timer->stop();
  form->SendText = "CQ TEST";
  form->SendPos = 1;
  form->QsoState = qsSending;
  form->StartSending();
  Pump();
  ASSERT_TRUE(waveOut.IsOpen());

  // Whether the device is still open when the window goes away.
  struct HideWatcher : QObject {
    TestWaveOut* waveOut;
    bool hidden = false;
    bool openAtHide = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide && !hidden) {
        hidden = true;
        openAtHide = waveOut->IsOpen();
      }
      return false;
    }
  } watcher;
  watcher.waveOut = &waveOut;
  form->installEventFilter(&watcher);

  const int seenBefore = DialogsSeen();
  form->seSpeed->SetValue(30);
  PlayWhile([this] { form->close(); });
  Pump();
  form->removeEventFilter(&watcher);
  EXPECT_EQ(DialogsSeen(), seenBefore);
  EXPECT_TRUE(watcher.hidden);
  EXPECT_FALSE(watcher.openAtHide);
  Destroy();
  EXPECT_EQ(ReadRegInteger(TMorseMain::kRegistryKey, "Speed", 0), 30);
  EXPECT_EQ(ReadRegString(TMorseMain::kRegistryKey, "Call", ""), "MYCALL");
}

// A clock that notes how far start-up had come when it was read.
class WatchingClock : public IClock {
 public:
  WatchingClock(TDateTime now, const ScriptedRandom& random) : now_(now), random_(random) {}
  TDateTime Now() override {
    ++reads;
    drawsLeftAtFirstRead =
        reads == 1 ? static_cast<int>(random_.Remaining()) : drawsLeftAtFirstRead;
    randomizedAtFirstRead = reads == 1 ? random_.RandomizeCount() : randomizedAtFirstRead;
    return now_;
  }
  void AdvanceSeconds(double seconds) { now_ += seconds / SecsPerDay; }
  int reads = 0;
  int drawsLeftAtFirstRead = -1;
  int randomizedAtFirstRead = -1;

 private:
  TDateTime now_;
  const ScriptedRandom& random_;
};

TEST_F(MainFormTest, TheContestStartsAtTheEndOfStartUpAndIsNotRestarted) {
  const TDateTime start = EncodeDateTime(2009, 3, 7, 9, 5, 30, 250);
  WatchingClock watching(start, random);
  WriteRegInteger(TMorseMain::kRegistryKey, "Volume", 4);
  random.Push({0, 0, 0});
  form = std::make_unique<TMorseMain>(random, waveOut.Api(), watching);
  EXPECT_EQ(form->StartTime, start);
  EXPECT_EQ(watching.reads, 1);
  EXPECT_EQ(watching.drawsLeftAtFirstRead, 0) << "read after the volume handler's last draw";
  EXPECT_EQ(watching.randomizedAtFirstRead, 1);

  // Ticks with nothing to do leave the start where it is.
  watching.AdvanceSeconds(120);
  for (int i = 0; i < 3; ++i) form->TimerTimer();
  EXPECT_EQ(form->StartTime, start);
  Destroy();  // before the clock goes away
}

}  // namespace
