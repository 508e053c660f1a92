#include "MainForm.h"

#include "CallList.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "ThemeMgr.h"
#include "Utils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kClientWidth = 536;
constexpr int kClientHeight = 256;
const char* const kCaption = "Keylark 1.2 by Brannoc";
const char* const kAboutLine =
    "Keylark 1.2, the Morse contest trainer by Brannoc - https://keylark.example.org";

// The program's icon: a straight key's knob above a dot and a dash, in the 16 basic colours.
QIcon KeylarkIcon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 128));
  p.drawRoundedRect(1, 1, 30, 30, 5, 5);
  p.setBrush(QColor(255, 255, 0));
  p.drawEllipse(4, 20, 7, 7);  // dot
  p.drawRect(14, 21, 15, 5);   // dash
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(6, 13, 22, 3);  // the key's lever
  p.setBrush(QColor(255, 0, 0));
  p.drawEllipse(20, 4, 9, 9);  // its knob
  return QIcon(picture);
}
}  // namespace

TMorseMain::TMorseMain(IRandom& Random, WaveOutApi& WaveOut, IClock& Clock)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      TWavePlayer(Random, WaveOut),
      clock_(Clock) {
  BuildControls();
  FormCreate();
}

TMorseMain::~TMorseMain() {
  FormDestroy();
  // The controls outlive this part of the window: a spin box that loses the focus as the window
  // goes corrects its text and raises its change event, and no handler may run on a window
  // whose sender memory is released.
  for (QObject* control : findChildren<QObject*>()) control->disconnect(this);
  qApp->disconnect(this);
}

// Builds the window and its controls with their places, texts and initial values, then binds
// the handlers; setting those initial values raises no handler.
void TMorseMain::BuildControls() {
  const double scale = logicalDpiX() / 96.0;
  auto px = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
  auto place = [&](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
  };
  auto label = [&](QWidget* parent, const char* text, int left, int top) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->move(px(left), px(top));
    l->adjustSize();  // labels size themselves to their text
    return l;
  };
  auto spinBox = [&](int top, int minValue, int maxValue, int increment, int value,
                     const char* hint) {
    auto* box = new TSpinEdit(GroupBox5);
    place(box, 64, top, 48, 22);
    box->SetMinValue(minValue);
    box->SetMaxValue(maxValue);
    box->SetIncrement(increment);
    box->SetValue(value);
    box->setToolTip(QString::fromLatin1(hint));
    return box;
  };
  // Both lists start without a selection; the settings give them one.
  auto dropDownList = [&](int top, std::initializer_list<const char*> items, const char* hint) {
    auto* list = new QComboBox(GroupBox5);
    place(list, 64, top, 80, 21);
    for (const char* item : items) list->addItem(QString::fromLatin1(item));
    list->setCurrentIndex(-1);
    list->setToolTip(QString::fromLatin1(hint));
    return list;
  };

  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowIcon(KeylarkIcon());
  QFont windowFont = MakeFont("MS Sans Serif", px(11));
  // The label widths of the layout leave "Exchange:" no room in the desktop's usual faces: their
  // semi-condensed face (DejaVu Sans Condensed) fits them at the same pixel size.
  windowFont.setStretch(QFont::SemiCondensed);
  setFont(windowFont);
  setFixedSize(px(kClientWidth), px(kClientHeight));
  move(2, 115);

  lbLog = new TListBox(this);
  place(lbLog, 8, 12, 360, 189);
  lbLog->setFont(MakeFont("Courier New", px(12)));
  lbLog->setSortingEnabled(false);
  lbLog->setUniformItemSizes(true);

  GroupBox5 = new QGroupBox(QStringLiteral(" Settings "), this);
  place(GroupBox5, 376, 8, 154, 225);
  GroupBox5->setFocusPolicy(Qt::NoFocus);

  Label8 = label(GroupBox5, "Speed:", 8, 24);
  seSpeed = spinBox(22, 12, 60, 2, 20, "Set the mean speed of the sending stations");
  Label5 = label(GroupBox5, "wpm", 120, 24);

  Label1 = label(GroupBox5, "Spacing:", 8, 56);
  cbSpacing = dropDownList(54, {"Normal", "Medium", "Long"},
                           "Specify additional inter-character spacing if desired");

  Label2 = label(GroupBox5, "Pitch:", 8, 90);
  sePitch = spinBox(86, 600, 1000, 20, 700, "Set the mean pitch of the stations received");
  Label6 = label(GroupBox5, "Hz", 120, 90);

  Label3 = label(GroupBox5, "Exchange:", 8, 124);
  cbExchange =
      dropDownList(122, {"Serial No.", "Locator"}, "Select the contest exchange information");

  Label4 = label(GroupBox5, "Volume:", 8, 162);
  tbVolume = new QSlider(Qt::Horizontal, GroupBox5);
  place(tbVolume, 56, 148, 92, 33);
  tbVolume->setRange(0, 8);
  tbVolume->setValue(0);
  tbVolume->setTickPosition(QSlider::TicksAbove);
  tbVolume->setTickInterval(1);
  tbVolume->setSingleStep(1);
  tbVolume->setPageStep(1);
  tbVolume->setToolTip(QStringLiteral("Set the volume level"));

  Label9 = label(GroupBox5, "Your call:", 8, 196);
  edUrCall = new QLineEdit(GroupBox5);
  place(edUrCall, 64, 192, 80, 21);
  edUrCall->setToolTip(QStringLiteral("Enter your callsign so that stations can reply to you"));

  Tune = new TButton(QStringLiteral("Tune"), this);
  place(Tune, 8, 208, 75, 25);
  QFont bold = Tune->font();
  bold.setBold(true);
  Tune->setFont(bold);
  Tune->setDefault(true);
  Tune->setToolTip(QStringLiteral("Click to tune in a new station"));

  Label7 = label(this, "Reply:", 96, 212);
  edReply = new QLineEdit(this);
  place(edReply, 136, 208, 120, 21);
  edReply->setToolTip(
      QStringLiteral("Type the station's call or exchange sent to complete a contact"));
  Label10 = label(this, "Type '?' for repeat", 264, 212);

  StatusBar = new QStatusBar(this);
  place(StatusBar, 0, 237, 536, 19);
  StatusBar->setSizeGripEnabled(false);
  auto* simplePanel = new QLabel(QString::fromLatin1(kAboutLine), StatusBar);
  simplePanel->setObjectName(QStringLiteral("SimplePanel"));
  StatusBar->addWidget(simplePanel, 1);

  strCalls = new TStringHolder(this);
  LoadBuiltInCalls(*strCalls);

  for (QLineEdit* edit : {edReply, edUrCall}) edit->setMaxLength(32767);
  for (QWidget* w :
       std::initializer_list<QWidget*>{GroupBox5, Label1, Label2, Label3, Label4, Label5, Label6,
                                       Label7, Label8, Label9, Label10, StatusBar})
    w->setFocusPolicy(Qt::NoFocus);
  setTabOrder(Tune, edReply);
  setTabOrder(edReply, lbLog);
  setTabOrder(lbLog, seSpeed);
  setTabOrder(seSpeed, cbSpacing);
  setTabOrder(cbSpacing, sePitch);
  setTabOrder(sePitch, cbExchange);
  setTabOrder(cbExchange, tbVolume);
  setTabOrder(tbVolume, edUrCall);

  Timer = new QTimer(this);
  Timer->setInterval(1000);
  Timer->start();

  connect(seSpeed, &TSpinEdit::Change, this, [this] { SpeedChange(); });
  connect(cbSpacing, &QComboBox::activated, this, [this] { SpacingChange(); });
  connect(sePitch, &TSpinEdit::Change, this, [this] { PitchChange(); });
  connect(tbVolume, &QSlider::valueChanged, this, [this] { VolumeChange(); });
  connect(Tune, &QPushButton::clicked, this, [this] { TuneClick(); });
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  // At the end of the desktop session the close query runs, but no close: nothing is asked.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
    bool canClose = true;
    FormCloseQuery(canClose);
  });

  ProgramFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
}

void TMorseMain::FormCreate() {
  RestoreWindowPos(kRegistryKey, "WindowPos", this, false);
  // Without these blocks the program runs on without sound: every opening then warns.
  AllocateSenderMemory();
  BuildToneTable();  // the volume is still 0 here: a silent table
  StopRequested = false;
  Sending = false;
  Frequency = 1000;
  rng_.Randomize();
  ReadSettings();
  SpeedChange();
  SpacingChange();
  PitchChange();
  VolumeChange();
  SendText.clear();
  SendPos = 0;
  StartTime = clock_.Now();
}

void TMorseMain::ReadSettings() {
  // A list takes only the index of one of its items; any other leaves it without a selection.
  auto selectIndex = [](QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
  };
  seSpeed->SetValue(ReadRegInteger(kRegistryKey, "Speed", 20));
  selectIndex(cbSpacing, ReadRegInteger(kRegistryKey, "Spacing", 0));
  selectIndex(cbExchange, ReadRegInteger(kRegistryKey, "Exchange", 0));
  sePitch->SetValue(ReadRegInteger(kRegistryKey, "Pitch", 700));
  tbVolume->setValue(ReadRegInteger(kRegistryKey, "Volume", 0));
  edUrCall->setText(ToQString(ReadRegString(kRegistryKey, "Call", "MYCALL")));
}

void TMorseMain::WriteSettings() {
  // Minimising the window minimises the program while the window's own state stays normal, so a
  // window closed while minimised stores where it stood. Only the widget's record of its state
  // changes: the window on screen is left as it is.
  if (windowState() & Qt::WindowMinimized)
    overrideWindowState(windowState() & ~Qt::WindowMinimized);
  SaveWindowPos(kRegistryKey, "WindowPos", this);
  WriteRegInteger(kRegistryKey, "Speed", seSpeed->Value());
  WriteRegInteger(kRegistryKey, "Spacing", cbSpacing->currentIndex());
  WriteRegInteger(kRegistryKey, "Exchange", cbExchange->currentIndex());
  WriteRegInteger(kRegistryKey, "Pitch", sePitch->Value());
  WriteRegInteger(kRegistryKey, "Volume", tbVolume->value());
  WriteRegString(kRegistryKey, "Call", OwnCall());
}

void TMorseMain::FormShow() {
  ThemeManager = new TThemeManager(this);
  ThemeManager->setObjectName(QStringLiteral("ThemeManager"));
  ThemeManager->CollectForms();
  edReply->setFocus();
}

void TMorseMain::FormCloseQuery(bool& CanClose) {
  StopSending();
  CanClose = true;
}

void TMorseMain::FormDestroy() {
  WriteSettings();
  StopRequested = true;
  // A tick may have started a transmission while the save question was open: no device may
  // still hold the buffers when they are released.
  Timer->stop();
  StopSending();
  WaitForDeviceClosed();
  ReleaseSenderMemory();
}

std::string TMorseMain::SimpleText() const {
  return FromQString(StatusBar->findChild<QLabel*>(QStringLiteral("SimplePanel"))->text());
}

void TMorseMain::SetSimpleText(const std::string& Text) {
  StatusBar->findChild<QLabel*>(QStringLiteral("SimplePanel"))->setText(ToQString(Text));
}

std::string TMorseMain::ReplyText() const { return FromQString(edReply->text()); }
std::string TMorseMain::OwnCall() const { return FromQString(edUrCall->text()); }

bool TMorseMain::event(QEvent* Event) {
  if (DispatchWaveMessage(Event)) return true;
  return QWidget::event(Event);
}

void TMorseMain::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TMorseMain::closeEvent(QCloseEvent* Event) {
  Event->ignore();
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  try {
    FormClose(action);
  } catch (const std::exception& e) {
    ShowException(e);  // the close is abandoned: the window stays open
    return;
  }
  if (action == caNone) return;
  // The close goes on: a tick from here could still log a contact and ask about the log over a
  // window that is gone.
  Timer->stop();
  Event->accept();
}

// Enter presses Tune wherever the focus stands; the spin boxes and an open drop-down list take
// the key themselves before it reaches the window.
void TMorseMain::keyPressEvent(QKeyEvent* Event) {
  const auto modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier) {
    Tune->click();
    return;
  }
  QWidget::keyPressEvent(Event);
}

int TMorseMain::VolumePosition() const { return tbVolume->value(); }
int TMorseMain::SpeedValue() const { return seSpeed->Value(); }
int TMorseMain::SpacingIndex() const { return cbSpacing->currentIndex(); }
int TMorseMain::PitchValue() const { return sePitch->Value(); }

void TMorseMain::ShowWarning(const std::string& Text) {
  MessageDlg(Text, mtWarning, TMsgDlgButtons(mbOK), 0);
}

void TMorseMain::ShowMessageBox(const std::string& Text) { MessageBox(Text); }
