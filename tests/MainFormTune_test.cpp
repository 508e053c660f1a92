#include "MainFormFixture.h"
#include "Spin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {
class TuneTest : public MainFormFixture {
 protected:
  void SetUp() override { Create(); }

  // Runs Tune with a one-entry call list and the draws given; returns the bounds asked for.
  std::vector<int> TuneWith(const std::vector<std::string>& calls,
                            std::initializer_list<int> draws) {
    form->strCalls->SetStrings(calls);
    random.Push(draws);
    random.ClearBounds();
    form->TuneClick();
    EXPECT_EQ(random.Remaining(), 0u) << "every scripted draw is used";
    return random.Bounds();
  }
};

TEST_F(TuneTest, DrawsInOrderWithTheirBoundsForEachExchangeKind) {
  form->cbExchange->setCurrentIndex(0);
  clock.AdvanceSeconds(95);  // 9 whole ten-second periods
  EXPECT_EQ(TuneWith({"K1ABC"}, {49, 1, 0, 0, 0, 1, 2, 3, 4, 0, 0}),
            (std::vector<int>{100, 3, 8, 1, 26, 26, 26, 7, 9, 3, 7}));

  form->cbExchange->setCurrentIndex(1);
  EXPECT_EQ(TuneWith({"K1A"}, {49, 1, 0, 0, 3, 0, 1, 2, 3, 4, 5, 1, 6}),
            (std::vector<int>{100, 3, 8, 1, 7, 26, 26, 10, 10, 26, 26, 3, 7}));
  EXPECT_EQ(form->ExchangeText, "AB23EF");
  EXPECT_EQ(form->ReportText, " 5NN AB23EF");

  form->cbExchange->setCurrentIndex(-1);
  form->ExchangeText.clear();
  EXPECT_EQ(TuneWith({"K1A"}, {49, 1, 0, 0, 3, 0, 5}), (std::vector<int>{100, 3, 8, 1, 7, 3, 7}));
  EXPECT_EQ(form->ExchangeText, "");
  EXPECT_EQ(form->ReportText, " 599 ");
  // Answer form 5: the own call, the report twice and one space.
  EXPECT_EQ(form->AnswerText, "MYCALL 599  599  ");
}

TEST_F(TuneTest, CallRules) {
  form->cbExchange->setCurrentIndex(1);
  const std::vector<int> locator = {0, 0, 0, 0, 0, 0};
  const struct {
    const char* entry;
    std::vector<int> letters;  // draws for the letters among the last three positions
    const char* call;
    // clang-format off
  } cases[] = {
      {"K1A", {}, "K1A"},              // three characters: unchanged
      {"G4FO", {25, 24}, "G4YZ"},       // letter digit letter letter: fourth then third redrawn
      {"DL1234", {}, "DL1234"},         // a tail of digits: nothing drawn
      {"DL1AB/P", {}, "DL1AB/P"},       // one character after '/'
      {"K1ABC/QRP", {}, "K1ABC/QRP"},   // three characters after '/'
      {"F/DL6BBT", {0, 1, 2}, "F/DL6CBA"},  // four or more after '/': the last three
      {"OK1ABC", {0, 1, 2}, "OK1CBA"},
      {"W1AW", {0, 22}, "W1WA"},        // a letter may come out as itself
      {"", {}, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<int> draws = {0, 0, 0, 0};
    draws.insert(draws.end(), c.letters.begin(), c.letters.end());
    draws.push_back(0);  // CQ template
    draws.insert(draws.end(), locator.begin(), locator.end());
    draws.insert(draws.end(), {0, 0});
    form->strCalls->SetStrings({c.entry});
    for (int d : draws) random.Push(d);
    form->TuneClick();
    EXPECT_EQ(form->StationCall, c.call) << c.entry;
    EXPECT_EQ(random.Remaining(), 0u) << c.entry;
  }
}

TEST_F(TuneTest, TheOwnCallIsNeverTheStationsCall) {
  form->cbExchange->setCurrentIndex(1);
  const std::vector<int> rest = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // template, locator, report, answer
  const struct {
    std::vector<std::string> list;
    const char* own;
    std::vector<int> callDraws;
    const char* call;
    // clang-format off
  } cases[] = {
      // An empty entry with an empty own call is drawn again.
      {{"", "K1A"}, "", {0, 1}, "K1A"},
      {{"", "K1A"}, "MYCALL", {0}, ""},
      // An entry equal to the own call that qualifies stands once its letters differ.
      {{"DL1ABC"}, "dl1abc", {0, 2, 1, 0, 0, 25, 1, 0}, "DL1ABZ"},
      // One that does not qualify is drawn again every time.
      {{"K1A", "W1X"}, "k1a", {0, 0, 1}, "W1X"},
      // A trailing space in the own call makes it differ.
      {{"K1A"}, "K1A ", {0}, "K1A"},
  };
  // clang-format on
  for (const auto& c : cases) {
    form->strCalls->SetStrings(c.list);
    form->edUrCall->setText(QString::fromLatin1(c.own));
    random.Push({0, 0, 0});
    for (int d : c.callDraws) random.Push(d);
    for (int d : rest) random.Push(d);
    form->TuneClick();
    EXPECT_EQ(form->StationCall, c.call) << c.own;
    EXPECT_EQ(random.Remaining(), 0u) << c.own;
    EXPECT_EQ(form->AnswerText.substr(0, std::string(c.own).size()), c.own)
        << "the own call as typed";
  }
}

TEST_F(TuneTest, AListThatCannotGiveAnotherCallDoesNotHang) {
  form->strCalls->SetStrings({"K1A"});
  form->edUrCall->setText("K1A");
  form->cbExchange->setCurrentIndex(-1);
  random.Push({0, 0, 0});
  for (int i = 0; i < 1000; ++i) random.Push(0);
  random.Push({0, 0, 0});
  form->TuneClick();
  EXPECT_EQ(form->StationCall, "K1A");
  EXPECT_EQ(random.Remaining(), 0u);
  EXPECT_EQ(form->QsoState, qsAwaitCall);
}

TEST_F(TuneTest, SerialNumbers) {
  form->cbExchange->setCurrentIndex(0);
  const struct {
    double secondsAfterStart;
    int bound;
    int draw;
    int report;
    const char* exchange;
    const char* reportText;
    // clang-format off
  } cases[] = {
      {0, 0, 0, 0, "001", " 599 001"},
      {19.999, 1, 0, 1, "001", " 5NN 001"},
      {20, 2, 1, 0, "002", " 599 002"},
      {3600, 360, 359, 0, "360", " 599 360"},  // minute 60
      {3600, 360, 89, 2, "090", " 5NN TNT"},      // the cut numbers; the exchange keeps its digits
      {3600, 360, 98, 2, "099", " 5NN TNN"},
      {10005, 1000, 999, 0, "000", " 599 000"},   // after 10,000 s: the last three digits of 2000
      {25 * 3600 + 5, 9000, 8999, 2, "0000", " 5NN TTT0"},  // four digits; only three are cut
      {-3600, 0, 0, 0, "001", " 599 001"},        // a clock set back counts as the start
  };
  // clang-format on
  for (const auto& c : cases) {
    clock.Set(form->StartTime + c.secondsAfterStart / 86400.0);
    random.Push({0, 0, 0, 0, 0, c.draw, c.report, 0});
    random.ClearBounds();
    form->strCalls->SetStrings({"K1A"});
    form->TuneClick();
    EXPECT_EQ(random.Bounds()[5], c.bound) << c.secondsAfterStart;
    EXPECT_EQ(form->ExchangeText, c.exchange) << c.secondsAfterStart;
    EXPECT_EQ(form->ReportText, c.reportText) << c.secondsAfterStart;
  }
}

// Only serial numbers are cut: a locator's digit 0 or 9 under the "5NN" report stays as it is.
TEST_F(TuneTest, ALocatorUnderTheCutReportKeepsItsDigits) {
  form->cbExchange->setCurrentIndex(1);
  const struct {
    std::initializer_list<int> locator;
    const char* reportText;
    // clang-format off
  } cases[] = {
      {{9, 9, 0, 9, 0, 0}, " 5NN JJ09AA"},
      {{9, 9, 9, 0, 0, 0}, " 5NN JJ90AA"},
  };
  // clang-format on
  for (const auto& c : cases) {
    random.Push({0, 0, 0, 0, 0});  // pitch, speed, loudness, list entry, CQ template
    random.Push(c.locator);
    random.Push({2, 0});  // the "5NN" report, answer 0
    form->strCalls->SetStrings({"K1A"});
    form->TuneClick();
    EXPECT_EQ(form->ReportText, c.reportText);
  }
}

// A new station is never brought in over one still sending: Tune stops it first, and does not
// wait for it to play out.
TEST_F(TuneTest, TuneStopsTheTransmissionUnderWay) {
  form->cbExchange->setCurrentIndex(1);
  form->strCalls->SetStrings({"K1A"});
  random.Push({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  form->TuneClick();
  form->TimerTimer();  // the station calls CQ
  Pump();
  ASSERT_TRUE(waveOut.IsOpen());
  ASSERT_TRUE(form->Sending);

  waveOut.ClearCalls();
  QTimer player;  // the device hands back its buffers as a sound card does
  QObject::connect(&player, &QTimer::timeout, [this] { waveOut.FinishNext(); });
  player.start(1);
  random.Push({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  form->TuneClick();
  player.stop();
  EXPECT_FALSE(waveOut.IsOpen());
  EXPECT_FALSE(form->Sending);
  const auto& calls = waveOut.Calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto& call) {
    return call.kind == TestWaveOut::CallKind::Reset;
  })) << "stopped, not played out";
}

TEST_F(TuneTest, WorkedExampleAndTheTexts) {
  form->cbExchange->setCurrentIndex(0);
  form->strCalls->SetStrings({"K1A"});
  // template 3, serial 001, report 0, answer 0
  random.Push({0, 0, 0, 0, 3, 0, 0, 0});
  form->TuneClick();
  EXPECT_EQ(form->CQText, "TEST DE K1A K1A # ");
  EXPECT_EQ(form->ReportText, " 599 001");
  EXPECT_EQ(form->AnswerText, "MYCALL RR 599 001 599 001 BK ");
  EXPECT_EQ(form->QsoState, qsAwaitCall);
  EXPECT_EQ(form->ReplyTimeout, 0);

  const char* templates[7] = {"TEST TEST DE K1A K1A ",
                              "CQ TEST CQ TEST K1A K1A K ",
                              "K1A K1A TEST ",
                              "TEST DE K1A K1A # ",
                              "CQ TEST K1A ",
                              "TEST K1A K1A TEST ",
                              "CQ CQ TEST DE K1A K1A # "};
  const char* answers[7] = {"MYCALL RR 599 001 599 001 BK ",  "MYCALL TU 599 001 599 001 ",
                            "MYCALL RR 599 001 599 001 ",     "MYCALL TU 599 001 599 001 QSL? ",
                            "MYCALL RR 599 001 599 001 OK? ", "MYCALL 599 001 599 001 ",
                            "MYCALL 599 001 599 001 #"};
  for (int i = 0; i < 7; ++i) {
    random.Push({0, 0, 0, 0, i, 0, 0, i});
    form->TuneClick();
    EXPECT_EQ(form->CQText, templates[i]);
    EXPECT_EQ(form->AnswerText, answers[i]);
  }
  // An empty call leaves only the template's words and spaces.
  form->strCalls->SetStrings({""});
  random.Push({0, 0, 0, 0, 0, 0, 0, 0});
  form->TuneClick();
  EXPECT_EQ(form->CQText, "TEST TEST DE   ");
}

TEST_F(TuneTest, StationSpeedAndPitchLieAroundTheSettings) {
  form->cbExchange->setCurrentIndex(1);
  form->strCalls->SetStrings({"K1A"});
  const struct {
    int speed, speedDraw, dotLength;
    int pitch, pitchDraw;
    double frequency;
    // clang-format off
  } cases[] = {
      {12, 0, 872, 600, 0, 551},   {12, 1, 800, 600, 99, 650}, {12, 2, 738, 1000, 0, 951},
      {60, 0, 162, 1000, 99, 1050}, {60, 1, 160, 700, 49, 700}, {60, 2, 157, 700, 50, 701},
  };
  // clang-format on
  for (const auto& c : cases) {
    form->seSpeed->SetValue(c.speed);
    form->sePitch->SetValue(c.pitch);
    random.Push({c.pitchDraw, c.speedDraw, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    form->TuneClick();
    EXPECT_EQ(form->DotLength, c.dotLength) << c.speed;
    EXPECT_EQ(form->Frequency, c.frequency) << c.pitch;
  }
}

TEST_F(TuneTest, ASpeedBoxBelowSixWhileTypingStillGivesAKeyableSpeed) {
  form->cbExchange->setCurrentIndex(1);
  form->strCalls->SetStrings({"K1A"});
  form->seSpeed->findChild<QLineEdit*>()->setText(
      "1");  // the box reads 1 until the focus leaves it
  ASSERT_EQ(form->seSpeed->Value(), 1);
  random.Push({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  form->TuneClick();
  EXPECT_EQ(form->DotLength, 9600 / 5);
}

TEST_F(TuneTest, TuneKeepsTheReplyBoxAndTakesTheFocus) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->edUrCall->setFocus();
  form->edReply->setText("k1a");
  form->cbExchange->setCurrentIndex(1);
  form->strCalls->SetStrings({"K1A"});
  random.Push({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  form->TuneClick();
  EXPECT_EQ(form->edReply->text(), "k1a");
  EXPECT_TRUE(form->edReply->hasFocus());
}
}  // namespace
