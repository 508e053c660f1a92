// The close of the window: the save question and the log file, through the real window with
// the in-process sound device, the test clock and scripted draws.
#include "DialogDriver.h"
#include "MainFormFixture.h"
#include "ScopedFileSizeLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

namespace {
const char* const kLogName = "200903070905.LOG";
const char* const kHeader = "Log for MYCALL on 7 Mar 2009 09:05";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class CloseTest : public MainFormFixture {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    // The regional settings of an English (US) user: "9:05 AM", "Mar" and ':'.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The program's main gives the application this title; the error box takes it as caption.
    QCoreApplication::setApplicationName(QStringLiteral("Keylark"));
    Start();
  }

  void Start() {
    Create();
    form->Timer->start(3600 * 1000);  // ticks come from the test unless it says otherwise
    form->show();
  }
  // A new run of the program, started at the same time as the first.
  void Restart() {
    Destroy();
    clock.Set(EncodeDateTime(2009, 3, 7, 9, 5, 0, 0));
    Start();
  }

  // Tune brings in Call with the locator JP42LR, CQ template 0, report 0 and answer 0.
  void TuneIn(const std::string& call) {
    form->cbExchange->setCurrentIndex(1);
    form->strCalls->SetStrings({call});
    random.Push({0, 0, 0, 0, 0, 9, 15, 4, 2, 11, 17, 0, 0});
    form->TuneClick();
    ASSERT_EQ(random.Remaining(), 0u);
  }

  void Tick(std::initializer_list<int> draws = {}) {
    random.Push(draws);
    form->TimerTimer();
    ASSERT_EQ(random.Remaining(), 0u);
  }

  // Works one whole contact per call, 30 seconds apart.
  void LogContacts(std::initializer_list<const char*> calls) {
    for (const char* call : calls) {
      TuneIn(call);
      form->edReply->setText(QString::fromLatin1(call));
      Tick();
      PlayToEnd();
      form->edReply->setText(QStringLiteral("JP42LR"));
      clock.AdvanceSeconds(30);
      Tick({0});
      PlayToEnd();
    }
  }

  // Closes the window as the user does, with the answer given to the question.
  bool CloseWith(TDialogAnswer answer) {
    AnswerNextDialog(std::move(answer));
    return form->close();
  }

  std::vector<std::string> ListLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form->lbLog->count(); ++i)
      lines.push_back(FromQString(form->lbLog->item(i)->text()));
    return lines;
  }

  // The test device finishes a buffer only when told; from here on it plays as a real device
  // does, so that a stop, which takes effect when a buffer comes back, can finish.
  void StartPlaying() {
    QObject::connect(&player, &QTimer::timeout, [this] { waveOut.FinishNext(); });
    player.start(1);
  }
  QTimer player;

  std::string LogPath() const { return folder + "/" + kLogName; }
  std::string Caption() const { return FromQString(form->windowTitle()); }
};

TEST_F(CloseTest, ThreeContactsMakeANineLineFile) {
  LogContacts({"K1A", "W1B", "G4C"});
  WriteFile(LogPath(), "an earlier run in the same minute\r\n");  // replaced
  const int dialogs = DialogsSeen();
  EXPECT_TRUE(CloseWith(ClickButton("&Yes")));
  EXPECT_FALSE(form->isVisible());

  ASSERT_EQ(DialogsSeen(), dialogs + 1);
  const SeenDialog& question = LastDialog();
  EXPECT_EQ(question.caption.toStdString(), "Confirm");
  EXPECT_EQ(question.text.toStdString(), "Contest over! Save log to file?");
  EXPECT_EQ(question.icon, QMessageBox::Question);
  EXPECT_EQ(question.buttons, (QStringList{"&Yes", "&No"}));
  EXPECT_EQ(question.defaultButton.toStdString(), "&Yes");
  EXPECT_EQ(question.escapeButton.toStdString(), "&No");

  ASSERT_EQ(Caption().rfind("Keylark 1.2", 0), 0u);
  const std::vector<std::string> lines = {
      Caption(),
      "",
      kHeader,
      "",
      "   1 9:05 AM K1A        599 599 JP42LR",
      "   2 9:06 AM W1B        599 599 JP42LR",
      "   3 9:06 AM G4C        599 599 JP42LR",
      "",
      "3 contacts. Rate: 120 contacts / hr. Time remaining: 59 mins.",
  };
  EXPECT_EQ(ListLines(), lines) << "the visible list holds the added lines";
  std::string expected;
  for (const auto& line : lines) expected += line + "\r\n";
  const std::string written = ReadFile(LogPath());
  EXPECT_EQ(written, expected);
  const std::size_t sum =
      std::accumulate(lines.begin(), lines.end(), std::size_t{0},
                      [](std::size_t n, const std::string& l) { return n + l.size(); });
  EXPECT_EQ(written.size(), sum + 18);
}

TEST_F(CloseTest, TheHeaderTakesTheOwnCallAsTypedAndTheStartTime) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const struct {
    const char* ownCall;
    double savedAfterSeconds;
    QLocale locale;
    const char* header;
    const char* contactTime;
    // clang-format off
  } cases[] = {
      {"MYCALL", 0, english, kHeader, "9:05 AM"},
      {"", 0, english, "Log for  on 7 Mar 2009 09:05", "9:05 AM"},
      {"dl1abc", 0, english, "Log for dl1abc on 7 Mar 2009 09:05", "9:05 AM"},
      {" K1A ", 0, english, "Log for  K1A  on 7 Mar 2009 09:05", "9:05 AM"},
      // Saved the next day, long past the contest's hour: header and name keep the start.
      {"MYCALL", 26 * 3600, english, kHeader, "9:05 AM"},
      // The locale's month name, one byte a character.
      {"MYCALL", 0, QLocale(QLocale::German, QLocale::Germany), "Log for MYCALL on 7 M\xe4rz 2009 09:05", "09:05"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    QLocale::setDefault(c.locale);
    Restart();
    LogContacts({"K1A"});
    form->edUrCall->setText(QString::fromLatin1(c.ownCall));
    clock.AdvanceSeconds(c.savedAfterSeconds);
    std::filesystem::remove(LogPath());
    ASSERT_TRUE(CloseWith(ClickButton("&Yes")));
    EXPECT_EQ(ReadFile(LogPath()),
              Caption() + "\r\n\r\n" + c.header + "\r\n\r\n" + "   1 " + c.contactTime +
                  " K1A        599 599 JP42LR\r\n\r\n" +
                  "1 contacts. Rate: 120 contacts / hr. Time remaining: 60 mins.\r\n");
  }
}

TEST_F(CloseTest, OnlyYesSaves) {
  const struct {
    const char* what;
    TDialogAnswer answer;
    bool saves;
    // clang-format off
  } cases[] = {
      {"Yes", ClickButton("&Yes"), true},
      {"Enter", PressKey(Qt::Key_Return), true},
      {"No", ClickButton("&No"), false},
      {"Esc", PressKey(Qt::Key_Escape), false},
      {"the close box", CloseBox(), false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    LogContacts({"K1A"});
    std::filesystem::remove(LogPath());
    const std::vector<std::string> before = ListLines();
    const int dialogs = DialogsSeen();
    EXPECT_TRUE(CloseWith(c.answer)) << "the window closes";
    EXPECT_EQ(DialogsSeen(), dialogs + 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(std::filesystem::exists(LogPath()), c.saves);
    EXPECT_EQ(ListLines().size(), before.size() + (c.saves ? 6 : 0));
    if (!c.saves) {
      EXPECT_EQ(ListLines(), before);
    }
  }
}

TEST_F(CloseTest, AnEmptyLogClosesWithoutAQuestion) {
  const int dialogs = DialogsSeen();
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(DialogsSeen(), dialogs);
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

// A close accepted with the contest over and the last exchange already typed: a tick after it
// would log the contact, reach the contest's end and ask about the log over a window that is gone.
TEST_F(CloseTest, NoTickRunsOnceTheCloseIsAccepted) {
  TuneIn("K1A");
  form->QsoState = qsAwaitExchange;
  form->edReply->setText(QStringLiteral("JP42LR"));
  clock.AdvanceSeconds(61 * 60);
  form->Timer->start(1);
  const int dialogs = DialogsSeen();
  EXPECT_TRUE(form->close()) << "an empty log: no question";
  EXPECT_FALSE(form->Timer->isActive());

  // Were the timer still running, its next tick would come within these few milliseconds.
  AnswerNextDialog(ClickButton("&No"), 200);
  while (DialogAnswerPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(DialogsSeen(), dialogs);
  EXPECT_EQ(form->lbLog->count(), 0);
}

TEST_F(CloseTest, AFileThatCannotBeCreatedKeepsTheWindowOpen) {
  LogContacts({"K1A"});
  form->ProgramFolder = folder + "/missing/";
  const std::string path = folder + "/missing/" + kLogName;
  std::vector<std::string> seen;
  auto yesThenRecordTheError = [&seen](QMessageBox& box) {
    AnswerNextDialog([&seen](QMessageBox& error) {
      seen.push_back(LastDialog().caption.toStdString() + "|" + LastDialog().text.toStdString() +
                     "|" + LastDialog().buttons.join(",").toStdString());
      EXPECT_EQ(LastDialog().icon, QMessageBox::Critical);
      ClickButton("OK")(error);
    });
    ClickButton("&Yes")(box);
  };
  const std::string contact = "   1 9:05 AM K1A        599 599 JP42LR";
  const std::string status = "1 contacts. Rate: 120 contacts / hr. Time remaining: 60 mins.";

  EXPECT_FALSE(CloseWith(yesThenRecordTheError));
  EXPECT_TRUE(form->isVisible()) << "the close is abandoned";
  EXPECT_EQ(ListLines(),
            (std::vector<std::string>{Caption(), "", kHeader, "", contact, "", status}));

  // A second Yes doubles the added lines and fails the same way.
  EXPECT_FALSE(CloseWith(yesThenRecordTheError));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ListLines(), (std::vector<std::string>{Caption(), "", kHeader, "", Caption(), "",
                                                   kHeader, "", contact, "", status, "", status}));
  EXPECT_EQ(seen, std::vector<std::string>(2, "Keylark|Cannot create file " + path + ".|OK"));
  EXPECT_TRUE(form->Timer->isActive()) << "the contest goes on";
}

// The program's folder is named in the file system's encoding, UTF-8; the box shows it so.
TEST_F(CloseTest, TheErrorNamesAFolderOutsideAsciiAsItIsNamed) {
  LogContacts({"K1A"});
  form->ProgramFolder = folder +
                        "/\xc3\x9c"
                        "bungen/";  // "Übungen", not there
  QString error;
  AnswerNextDialog([&error](QMessageBox& box) {
    AnswerNextDialog([&error](QMessageBox& errorBox) {
      error = LastDialog().text;
      ClickButton("OK")(errorBox);
    });
    ClickButton("&Yes")(box);
  });
  EXPECT_FALSE(form->close());
  const QString expected = QString::fromLatin1("Cannot create file " + folder + "/") + QChar(0xDC) +
                           "bungen/" + kLogName + ".";
  EXPECT_EQ(error.toStdString(), expected.toStdString());
}

TEST_F(CloseTest, AFailedWriteKeepsTheEarlierFile) {
  LogContacts({"K1A"});
  WriteFile(LogPath(), "a good log\r\n");
  std::string error;
  auto yesThenRecordTheError = [&error](QMessageBox& box) {
    AnswerNextDialog([&error](QMessageBox& box) {
      error = LastDialog().caption.toStdString() + "|" + LastDialog().text.toStdString();
      ClickButton("OK")(box);
    });
    ClickButton("&Yes")(box);
  };
  // A file size limit makes the write fail part way, as a full disk does.
  bool closed;
  {
    const ScopedFileSizeLimit limit(64);
    ASSERT_TRUE(limit.Applied());
    closed = CloseWith(yesThenRecordTheError);
  }

  EXPECT_FALSE(closed);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(error, "Keylark|Stream write error.");
  EXPECT_EQ(ReadFile(LogPath()), "a good log\r\n");
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    entries.push_back(e.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, std::vector<std::string>{kLogName}) << "no partial file left";
  EXPECT_EQ(ListLines().size(), 7u);
}

TEST_F(CloseTest, TheSoundStopsBeforeTheQuestion) {
  LogContacts({"K1A"});
  TuneIn("W1B");
  Tick();  // its CQ
  Pump();
  ASSERT_TRUE(waveOut.IsOpen());
  waveOut.ClearCalls();
  StartPlaying();
  bool openAtQuestion = true;
  bool resetBeforeQuestion = false;
  EXPECT_TRUE(CloseWith([&](QMessageBox& box) {
    openAtQuestion = waveOut.IsOpen();
    for (const auto& call : waveOut.Calls())
      resetBeforeQuestion |= call.kind == TestWaveOut::CallKind::Reset;
    ClickButton("&No")(box);
  }));
  EXPECT_FALSE(openAtQuestion);
  EXPECT_TRUE(resetBeforeQuestion) << "stopped, not played out";
  EXPECT_FALSE(form->Sending);
}

// The timer runs on while the question is open, so a tick may start a transmission then; the
// window's destruction stops it before the sender's buffers are released.
TEST_F(CloseTest, ATransmissionStartedDuringTheQuestionEndsBeforeDestruction) {
  LogContacts({"K1A"});
  TuneIn("W1B");  // state 3 with no time left: the next tick calls CQ, with no draw
  form->Timer->start(1);
  bool openDuringQuestion = false;
  EXPECT_TRUE(CloseWith([&](QMessageBox& box) {
    QElapsedTimer waited;
    waited.start();
    while (!waveOut.IsOpen() && waited.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Pump();  // its first buffers go out
    openDuringQuestion = waveOut.IsOpen() && !waveOut.Queued().empty();
    ClickButton("&No")(box);
  }));
  EXPECT_TRUE(openDuringQuestion);
  ASSERT_TRUE(waveOut.IsOpen()) << "the close itself leaves it running";

  waveOut.ClearCalls();
  StartPlaying();  // a real device plays on, so that the stop can finish
  form.reset();
  EXPECT_FALSE(waveOut.IsOpen()) << "closed before destruction ended";
  const auto& calls = waveOut.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, TestWaveOut::CallKind::Close);
  std::size_t reset = calls.size();
  for (std::size_t i = 0; i < calls.size() && reset == calls.size(); ++i)
    if (calls[i].kind == TestWaveOut::CallKind::Reset) reset = i;
  ASSERT_LT(reset, calls.size()) << "stopped, not played out";
  for (std::size_t i = reset; i < calls.size(); ++i)
    EXPECT_NE(calls[i].kind, TestWaveOut::CallKind::Write) << "no write after the stop";
  const std::size_t count = calls.size();
  Pump();
  EXPECT_EQ(waveOut.Calls().size(), count) << "nothing reaches the device after destruction";
}
}  // namespace
