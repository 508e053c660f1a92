#pragma once
// TMorseMain: the main window, its controls and handlers, and the contest simulator.
// The sender half of the class (tone generator, keyer, waveform player) is its base TWavePlayer.
// Everything runs on the GUI thread.
#include "StrUtils.h"
#include "Stringhl.h"
#include "SysUtils.h"
#include "WavePlayer.h"

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;
class TSpinEdit;
class TThemeManager;

// Whether the close of the window goes on (caHide) or is abandoned (caNone).
enum TCloseAction { caNone, caHide };

// A random character from Lo to Hi inclusive: one draw.
char RandomChar(IRandom& Random, char Lo, char Hi);

class TMorseMain : public QWidget, public TWavePlayer {
 public:
  static constexpr const char* kRegistryKey = "Software\\Brannoc\\Keylark";

  // The random generator, the sound device and the clock come from outside, so that tests
  // replace each of them.
  TMorseMain(IRandom& Random, WaveOutApi& WaveOut, IClock& Clock);
  ~TMorseMain() override;

  // The controls, under the names the handlers use.
  QListWidget* lbLog;
  QGroupBox* GroupBox5;
  QLabel* Label8;
  TSpinEdit* seSpeed;
  QLabel* Label1;
  QComboBox* cbSpacing;
  QLabel* Label2;
  TSpinEdit* sePitch;
  QLabel* Label3;
  QComboBox* cbExchange;
  QLabel* Label4;
  QSlider* tbVolume;
  QLabel* Label5;
  QLabel* Label6;
  QPushButton* Tune;
  QLabel* Label7;
  QLineEdit* edReply;
  TStringHolder* strCalls;
  QTimer* Timer;
  QLabel* Label9;
  QLineEdit* edUrCall;
  QLabel* Label10;
  QStatusBar* StatusBar;
  TThemeManager* ThemeManager = nullptr;

  // The handlers.
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& CanClose);
  void FormClose(TCloseAction& Action);
  void FormDestroy();
  void TuneClick();
  void TimerTimer();

  // The status bar's one simple panel.
  std::string SimpleText() const;
  void SetSimpleText(const std::string& Text);

  // The station's texts, drawn by Tune.
  std::string StationCall;
  std::string CQText;
  std::string ExchangeText;
  std::string ReportText;
  std::string AnswerText;

  TDateTime StartTime = 0;
  std::vector<std::string> WorkedCalls;
  // The folder the log file goes to: the program's own, ending in '/'.
  std::string ProgramFolder;

 protected:
  bool event(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

  int VolumePosition() const override;
  int SpeedValue() const override;
  int SpacingIndex() const override;
  int PitchValue() const override;
  HWND WindowHandle() override { return this; }
  void ShowWarning(const std::string& Text) override;
  void ShowMessageBox(const std::string& Text) override;

 private:
  void BuildControls();
  void ReadSettings();
  void WriteSettings();
  void LogContact();
  std::string ReplyText() const;
  std::string OwnCall() const;
  void RemoveFirstQuestionMark();
  void SaveLog();

  IClock& clock_;
  bool shown_ = false;
};
