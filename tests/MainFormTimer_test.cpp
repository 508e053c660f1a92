// The contest timer's tick: whole contacts through the real window, with the in-process sound
// device, the test clock and scripted draws.
#include "DialogDriver.h"
#include "MainFormFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {
// The texts Tune prepares for K1A with CQ template 0, report 0 and answer 0.
const char* const kCQ = "TEST TEST DE K1A K1A ";
const char* const kLocator = "JP42LR";
// The two leading blanks are not part of what Tune prepares, whose answer text begins with the own
// call. They are added when the answer is sent, so this constant matches SendText, not AnswerText.
const char* const kAnswer = "  MYCALL RR 599 JP42LR 599 JP42LR BK ";
const char* const kSerialAnswer = "  MYCALL RR 599 001 599 001 BK ";

// Drives the window one tick at a time. TuneIn scripts a known station, Reply fills the box, Tick
// calls the timer handler with scripted draws, and PlayToEnd moves the QSO state on once the text
// has been sent. Draws are used in the order pushed, so a script must follow the order in which
// the form asks for them.
class TimerTest : public MainFormFixture {
 protected:
  void SetUp() override {
    // One test closes the window from inside a tick. With Qt's default, closing the last window
    // would ask the application to quit while later tests still need it. The setting is
    // process-wide and is not restored.
    QApplication::setQuitOnLastWindowClosed(false);
    // The regional settings of an English (US) user: "9:05 AM", "Mar" and ':'.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Create comes after the locale is set because a new default reaches only QLocale objects
    // constructed later. The log times expected below, such as "9:05 AM", depend on it.
    Create();
    // Ticks come from the test alone; the timer stays enabled so that its stop can be seen.
    form->Timer->start(3600 * 1000);
  }

  // Tune brings in Call: CQ template 0; the locator JP42LR (kind 1), or serial 001 at the start
  // (kind 0), or no exchange (kind -1); report 0 and answer 0.
  void TuneIn(int kind = 1, const std::string& call = "K1A",
              std::initializer_list<int> callDraws = {}) {
    // The kind must be chosen before TuneClick, which prepares the exchange from it. An index of
    // -1 deselects the combo box, which gives the "no exchange" case.
    form->cbExchange->setCurrentIndex(kind);
    form->strCalls->SetStrings({call});
    random.Push({0, 0, 0, 0});  // pitch, speed, loudness, list entry
    // Needed for calls whose trailing letters Tune redraws, last letter first: {2, 1, 0} turns the
    // tail of DL1ABC into C, B, A from the right, so the call stays the same. K1A has three
    // characters and takes no draws.
    random.Push(callDraws);
    random.Push(0);  // CQ template
    // Letters are offsets from A and digits stand for themselves: 9 is J, 15 is P, then 4 and 2,
    // 11 is L and 17 is R, giving JP42LR.
    if (kind == 1) random.Push({9, 15, 4, 2, 11, 17});
    if (kind == 0) random.Push(0);
    random.Push({0, 0});  // report, answer
    form->TuneClick();
    // A leftover draw would be taken by the next tick and shift its choices. ASSERT leaves only
    // TuneIn, so the calling test still runs on after a failure here.
    ASSERT_EQ(random.Remaining(), 0u);
  }

  // One tick with the draws given; returns the bounds asked for. Every draw must be used.
  std::vector<int> Tick(const std::vector<int>& draws = {}) {
    // Forgets the bounds that Tune or an earlier tick asked for, so the returned list belongs to
    // this tick alone. An empty list therefore proves that nothing was drawn.
    random.ClearBounds();
    for (int d : draws) random.Push(d);
    // A transmission is recognised by the device being opened during the tick, not by a changed
    // SendText. Sending the same CQ twice in a row thus still counts as two.
    const int openings = waveOut.OpenCount();
    form->TimerTimer();
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(random.Remaining(), 0u) << "a scripted draw was not made";
    started = waveOut.OpenCount() > openings;
    if (started) sent.push_back(form->SendText);
    return random.Bounds();
  }

  void Reply(const char* text) { form->edReply->setText(QString::fromLatin1(text)); }
  std::string ReplyBox() const { return FromQString(form->edReply->text()); }
  std::string Status() const { return form->SimpleText(); }
  // The row must exist, since item() returns null for an index outside the list.
  std::string LogLine(int index) const { return FromQString(form->lbLog->item(index)->text()); }
  // StartTime counts in days, so seconds are divided down to a fraction of a day. The offset is
  // from the start, not from the last call: At(30) followed by At(90) stands at 90 seconds.
  // Negative values put the clock before the start.
  void At(double secondsAfterStart) { clock.Set(form->StartTime + secondsAfterStart / SecsPerDay); }

  // The texts started by the ticks so far, in order.
  std::vector<std::string> sent;
  // Describes the latest Tick only; the next one overwrites it.
  bool started = false;
};

// One row per decision. The rows show the priorities: a match or a "?" acts even while the timeout
// runs, whereas a CQ, "? " or repeated report waits until it has run out.
TEST_F(TimerTest, EachStateActsOnTheReplyAsTheTableSays) {
  // Designated initialisers must follow the order of declaration, so a new field has to be placed
  // where the rows can name it in sequence. A row that names no other field describes a station
  // waiting for its call, timeout expired, with an empty box.
  struct Case {
    const char* what;
    std::uint8_t state = qsAwaitCall;
    // The value before the tick. The decision uses it before the countdown: with 1 the tick still
    // waits, although it leaves 0 behind.
    int timeout = 0;
    const char* reply = "";
    int kind = 1;
    // The marker can't be -1, because that is a real combo box index meaning no exchange.
    int kindAtTick = -2;  // -2: as at Tune
    bool workedBefore = false;
    std::vector<int> draws = {};
    // A bound of n admits draws 0 to n-1, so {5} means a choice among five closings. Left empty,
    // the row demands that the tick draws nothing.
    std::vector<int> bounds = {};
    const char* sent = nullptr;  // nullptr: nothing is started
    std::uint8_t newState = qsAwaitCall;
    const char* replyAfter = nullptr;  // nullptr: as before
  };
  // clang-format off
  const Case cases[] = {
      {.what = "call copied", .reply = "K1A", .sent = kAnswer, .newState = qsAnswering, .replyAfter = ""},
      {.what = "call in lower case", .reply = "k1a", .sent = kAnswer, .newState = qsAnswering, .replyAfter = ""},
      {.what = "call copied before the timeout", .timeout = 4, .reply = "K1A", .sent = kAnswer,
       .newState = qsAnswering, .replyAfter = ""},
      {.what = "call worked before", .reply = "k1a", .workedBefore = true,
       .sent = "  MYCALL SRI OM QSO BEFORE GL   TEST TEST DE K1A K1A ", .newState = qsSending, .replyAfter = ""},
      {.what = "? draw 0", .reply = "?", .draws = {0}, .bounds = {2}, .sent = "  K1A ", .newState = qsSending,
       .replyAfter = ""},
      {.what = "? draw 1", .reply = "?", .draws = {1}, .bounds = {2}, .sent = "  K1A K1A ",
       .newState = qsSending, .replyAfter = ""},
      {.what = "? before the timeout", .timeout = 3, .reply = "?", .draws = {0}, .bounds = {2},
       .sent = "  K1A ", .newState = qsSending, .replyAfter = ""},
      {.what = "first ? of several", .reply = "?K1A?", .draws = {1}, .bounds = {2}, .sent = "  K1A K1A ",
       .newState = qsSending, .replyAfter = "K1A?"},
      {.what = "timeout, empty box", .sent = kCQ, .newState = qsSending},
      {.what = "timeout, other text draw 0", .reply = "W1XYZ", .draws = {0}, .bounds = {3}, .sent = kCQ,
       .newState = qsSending},
      {.what = "timeout, other text draw 1", .reply = "W1XYZ", .draws = {1}, .bounds = {3}, .sent = kCQ,
       .newState = qsSending},
      {.what = "timeout, other text draw 2", .reply = "W1XYZ", .draws = {2}, .bounds = {3}, .sent = "? ",
       .newState = qsSending},
      {.what = "a blank behind the call", .reply = "K1A ", .draws = {2}, .bounds = {3}, .sent = "? ",
       .newState = qsSending},
      {.what = "waiting, empty box", .timeout = 3},
      {.what = "waiting, other text", .timeout = 1, .reply = "K1A "},

      {.what = "exchange copied", .state = qsAwaitExchange, .reply = "JP42LR", .draws = {0}, .bounds = {5},
       .sent = "TU GL CQ TEST DE K1A ", .newState = qsSending, .replyAfter = ""},
      {.what = "locator in lower case", .state = qsAwaitExchange, .timeout = 7, .reply = "jp42lr",
       .draws = {1}, .bounds = {5}, .sent = "RR TU TEST TEST DE K1A K1A ", .newState = qsSending,
       .replyAfter = ""},
      {.what = "closing 2", .state = qsAwaitExchange, .reply = "JP42LR", .draws = {2}, .bounds = {5},
       .sent = "QSL TU K1A ", .newState = qsSending, .replyAfter = ""},
      {.what = "closing 3", .state = qsAwaitExchange, .reply = "JP42LR", .draws = {3}, .bounds = {5},
       .sent = "RR 73 GL CQ TEST K1A ", .newState = qsSending, .replyAfter = ""},
      {.what = "closing 4", .state = qsAwaitExchange, .reply = "JP42LR", .draws = {4}, .bounds = {5},
       .sent = "RR GL K1A TEST ", .newState = qsSending, .replyAfter = ""},
      {.what = "serial copied", .state = qsAwaitExchange, .reply = "001", .kind = 0, .draws = {0},
       .bounds = {5}, .sent = "TU GL CQ TEST DE K1A ", .newState = qsSending, .replyAfter = ""},
      {.what = "exchange ?", .state = qsAwaitExchange, .timeout = 9, .reply = "JP?", .sent = " 599 JP42LR ",
       .newState = qsAnswering, .replyAfter = "JP"},
      {.what = "wrong locator", .state = qsAwaitExchange, .timeout = 9, .reply = "JP42LX",
       .sent = "  LOC IS JP42LR JP42LR QSL? ", .newState = qsAnswering},
      {.what = "wrong serial", .state = qsAwaitExchange, .reply = "002", .kind = 0,
       .sent = "  NUM IS 001 001  QSL? ", .newState = qsAnswering},
      {.what = "correction by the kind at the tick", .state = qsAwaitExchange, .reply = "JP42LX",
       .kindAtTick = 0, .sent = "  NUM IS JP42LR JP42LR  QSL? ", .newState = qsAnswering},
      {.what = "exchange timeout draw 0", .state = qsAwaitExchange, .reply = "JP4", .draws = {0}, .bounds = {3},
       .sent = kCQ, .newState = qsSending},
      {.what = "exchange timeout draw 1", .state = qsAwaitExchange, .draws = {1}, .bounds = {3},
       .sent = " 599 JP42LR  599 JP42LR ", .newState = qsAnswering},
      {.what = "exchange timeout draw 2", .state = qsAwaitExchange, .reply = "JP42LR ", .draws = {2},
       .bounds = {3}, .sent = " 599 JP42LR  599 JP42LR ", .newState = qsAnswering},
      {.what = "serial timeout", .state = qsAwaitExchange, .reply = "01", .kind = 0, .draws = {1},
       .bounds = {3}, .sent = " 599 001  599 001 ", .newState = qsAnswering},
      {.what = "a blank behind the exchange, waiting", .state = qsAwaitExchange, .timeout = 5,
       .reply = "JP42LR ", .newState = qsAwaitExchange},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one window, so each brings in a fresh station. Tune also stops the text the
    // previous row started, which would otherwise still be under way.
    TuneIn(c.kind);
    // Changed after Tune on purpose: the exchange stays JP42LR, while the wording of a correction
    // follows the box as it stands at the tick, giving "NUM IS" with a locator.
    if (c.kindAtTick != -2) form->cbExchange->setCurrentIndex(c.kindAtTick);
    // Rows that copy the exchange log K1A as worked. Without this, a later row that sends the call
    // would get the notice instead of the answer.
    form->WorkedCalls.clear();
    if (c.workedBefore) form->WorkedCalls.push_back("K1A");
    // Set by hand after TuneIn, because Tune itself puts the form in qsAwaitCall with a timeout of
    // 0.
    form->QsoState = c.state;
    form->ReplyTimeout = c.timeout;
    Reply(c.reply);
    // Selects the first character so that the check below can see the selection go when a "?" is
    // removed.
    form->edReply->setSelection(0, 1);
    const std::string before = form->SendText;

    EXPECT_EQ(Tick(c.draws), c.bounds);
    EXPECT_EQ(form->QsoState, c.newState);
    // The countdown runs on each tick, including one that starts a text, and stops at 0.
    EXPECT_EQ(form->ReplyTimeout, std::max(c.timeout - 1, 0));
    EXPECT_EQ(ReplyBox(), c.replyAfter ? c.replyAfter : c.reply);
    if (c.sent) {
      EXPECT_TRUE(started);
      EXPECT_EQ(form->SendText, c.sent);
      EXPECT_EQ(form->SendPos, 1);
    } else {
      EXPECT_FALSE(started);
      EXPECT_EQ(form->SendText, before);
    }
    // Only the removal of a "?" must leave the caret ready for more typing: "?K1A?" becomes "K1A?"
    // with the caret at 4, and "JP?" becomes "JP" with it at 2.
    if (std::string(c.reply).find('?') != std::string::npos) {
      EXPECT_EQ(form->edReply->cursorPosition(), static_cast<int>(ReplyBox().size()))
          << "caret at the end";
      EXPECT_FALSE(form->edReply->hasSelectedText());
    }
  }
}

// Tries both sending states against expired and running timeouts and against replies that would
// act in a waiting state. The reply must survive untouched, as it is judged after the text ends.
TEST_F(TimerTest, TicksWhileSendingOnlyCountDown) {
  TuneIn();
  for (std::uint8_t state : {qsSending, qsAnswering})
    for (int timeout : {0, 1, 10})
      for (const char* reply : {"", "K1A", "?", "JP42LR", "JP42LX"}) {
        SCOPED_TRACE(std::to_string(state) + " " + std::to_string(timeout) + " " + reply);
        form->QsoState = state;
        form->ReplyTimeout = timeout;
        Reply(reply);
        // Read anew in each round, since this loop runs on one Tune and nothing in it may alter
        // the prepared text.
        const std::string before = form->SendText;
        EXPECT_TRUE(Tick().empty()) << "no draw";
        EXPECT_FALSE(started);
        EXPECT_EQ(form->QsoState, state);
        EXPECT_EQ(form->ReplyTimeout, std::max(timeout - 1, 0));
        EXPECT_EQ(ReplyBox(), reply);
        EXPECT_EQ(form->SendText, before);
      }
}

// The form begins in qsSending although nothing is playing. In that state ticks don't act, so an
// empty box brings no CQ before a station has been prepared.
TEST_F(TimerTest, BeforeTheFirstTuneTicksDoNothing) {
  Reply("");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Tick().empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(form->QsoState, qsSending);
  EXPECT_EQ(form->lbLog->count(), 0);
}

TEST_F(TimerTest, AWholeContactFromCQToTheWorkedBeforeNotice) {
  TuneIn();
  Tick();  // the first tick after Tune calls at once
  EXPECT_EQ(form->QsoState, qsSending);
  // A tick only starts a text; the move to a waiting state and the new timeout come with its end.
  // Leaving this out would keep the form in qsSending and make the following ticks idle.
  PlayToEnd();
  EXPECT_EQ(form->QsoState, qsAwaitCall);
  // Four ticks take this from 4 to 0 without acting, and the next one finds 0 and calls.
  EXPECT_EQ(form->ReplyTimeout, 4);
  // Silence: the fifth tick after the end calls again.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(sent.size(), 1u);
  Tick();
  EXPECT_EQ(sent.size(), 2u);

  // A call typed while the station sends is judged once the text has ended.
  Reply("k1a");
  Tick();
  EXPECT_EQ(form->QsoState, qsSending);
  PlayToEnd();
  Tick();
  EXPECT_EQ(form->QsoState, qsAnswering);
  EXPECT_EQ(ReplyBox(), "");
  PlayToEnd();
  EXPECT_EQ(form->QsoState, qsAwaitExchange);
  EXPECT_EQ(form->ReplyTimeout, 10);

  Reply("JP42LR");
  At(30);
  // Draw 3 picks the closing "RR 73 GL CQ TEST K1A ". The same tick logs the contact, updates the
  // status line and clears the way for the next call.
  Tick({3});
  EXPECT_EQ(form->QsoState, qsSending);
  EXPECT_EQ(form->lbLog->count(), 1);
  EXPECT_EQ(LogLine(0), "   1 9:05 AM K1A        599 599 JP42LR");
  // The new line becomes current without being selected, so the two are checked separately.
  EXPECT_EQ(form->lbLog->currentRow(), 0);
  EXPECT_TRUE(form->lbLog->selectedItems().isEmpty());
  // One contact in 30 seconds makes 3600 / 30 = 120 an hour.
  EXPECT_EQ(Status(), "1 contacts. Rate: 120 contacts / hr. Time remaining: 60 mins.");
  EXPECT_EQ(form->WorkedCalls, std::vector<std::string>{"K1A"});

  // The same station calls again after its closing text; its call now gets the notice.
  PlayToEnd();
  EXPECT_EQ(form->QsoState, qsAwaitCall);
  Reply("K1A");
  Tick();
  EXPECT_EQ(form->QsoState, qsSending);
  // The call matched at once, yet the tick still counted down from 4 to 3. The end of the notice
  // sets a fresh timeout.
  EXPECT_EQ(form->ReplyTimeout, 3);
  PlayToEnd();
  EXPECT_EQ(form->QsoState, qsAwaitCall) << "it keeps waiting for a call";
  EXPECT_EQ(form->lbLog->count(), 1) << "never logged twice";

  EXPECT_EQ(sent,
            (std::vector<std::string>{kCQ, kCQ, kAnswer, "RR 73 GL CQ TEST K1A ",
                                      "  MYCALL SRI OM QSO BEFORE GL   TEST TEST DE K1A K1A "}));
}

// A tick consumes one "?" and starts one repeat, and the rest wait in the box until that text has
// ended. Draw 0 sends the call once, draw 1 twice.
TEST_F(TimerTest, RepeatsForEachQuestionMark) {
  TuneIn();
  Reply("??");
  Tick({0});
  EXPECT_EQ(ReplyBox(), "?");
  PlayToEnd();
  Tick({1});
  EXPECT_EQ(ReplyBox(), "");
  PlayToEnd();

  // The call with a "?" behind it: one repeat, then the call matches.
  Reply("K1A?");
  // "K1A?" is not equal to the call, so the "?" is handled first. What remains matches at the next
  // tick after the repeat.
  Tick({0});
  EXPECT_EQ(ReplyBox(), "K1A");
  PlayToEnd();
  Tick();
  EXPECT_EQ(form->QsoState, qsAnswering);
  PlayToEnd();

  // In state 4 each "?" brings the report again.
  Reply("?");
  Tick();
  PlayToEnd();
  // The repeated report passes through qsAnswering, so its end leads back to waiting for the
  // exchange, not for a call.
  EXPECT_EQ(form->QsoState, qsAwaitExchange);
  EXPECT_EQ(sent,
            (std::vector<std::string>{"  K1A ", "  K1A K1A ", "  K1A ", kAnswer, " 599 JP42LR "}));
}

// A wrong exchange stays in the box, unlike a right one, so it is judged again after each
// correction. "JP42LX" is as long as the right locator and is corrected at once, while "JP4" and
// "JP42LR " in the table above wait for the timeout.
TEST_F(TimerTest, AWrongExchangeLeftInTheBoxIsCorrectedAfterEachEnd) {
  TuneIn();
  form->QsoState = qsAwaitExchange;
  Reply("JP42LX");
  for (int i = 0; i < 3; ++i) {
    Tick();
    EXPECT_EQ(form->QsoState, qsAnswering);
    Tick();  // nothing while it sends
    PlayToEnd();
    EXPECT_EQ(form->QsoState, qsAwaitExchange);
    EXPECT_EQ(form->ReplyTimeout, 10);
  }
  EXPECT_EQ(sent, std::vector<std::string>(3, "  LOC IS JP42LR JP42LR QSL? "));
  Reply("JP42LR");
  Tick({0});
  EXPECT_EQ(form->lbLog->count(), 1);
}

// The two texts read the own call at different moments: the answer is composed by Tune, the notice
// by the tick that sends it.
TEST_F(TimerTest, TheNoticeTakesTheOwnCallAsItStandsNow) {
  TuneIn();
  form->edUrCall->setText("DL0AB");
  Reply("K1A");
  Tick();
  EXPECT_EQ(form->SendText, kAnswer) << "the answer keeps the call it got at Tune";
  form->WorkedCalls.push_back("K1A");
  // Puts the form back to waiting without finishing the contact; together with the entry in
  // WorkedCalls this is enough to reach the notice.
  form->QsoState = qsAwaitCall;
  Reply("K1A");
  Tick();
  EXPECT_EQ(form->SendText, "  DL0AB SRI OM QSO BEFORE GL   TEST TEST DE K1A K1A ");
}

// The comparison with the call comes before the timeout rule for an empty box. With an empty call
// the box matches straight away, so the CQ that silence would normally bring is not sent.
TEST_F(TimerTest, AnEmptyCallMatchesAnEmptyBox) {
  TuneIn(1, "");
  // The template's spaces remain around the two missing calls, hence three blanks at the end.
  EXPECT_EQ(form->CQText, "TEST TEST DE   ");
  Reply("");
  Tick();  // answers at once, no CQ first
  EXPECT_EQ(form->QsoState, qsAnswering);
  PlayToEnd();
  Reply("JP42LR");
  At(30);
  Tick({2});
  // The call column keeps its ten characters even when blank, so the reports stay aligned.
  EXPECT_EQ(LogLine(0), "   1 9:05 AM            599 599 JP42LR");
  PlayToEnd();
  // Logged once, the empty box keeps giving the notice after each of its texts.
  for (int i = 0; i < 2; ++i) {
    Tick();
    EXPECT_EQ(form->QsoState, qsSending);
    PlayToEnd();
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"  MYCALL RR 599 JP42LR 599 JP42LR BK ", "QSL TU  ",
                                            "  MYCALL SRI OM QSO BEFORE GL   TEST TEST DE   ",
                                            "  MYCALL SRI OM QSO BEFORE GL   TEST TEST DE   "}));
}

// Matching the call empties the box, and an empty box equals an empty exchange. The contact is
// therefore logged at the first tick after the answer ends, with nothing typed.
TEST_F(TimerTest, AnEmptyExchangeIsLoggedAtTheFirstTick) {
  TuneIn(-1);
  ASSERT_EQ(form->ExchangeText, "");
  Reply("K1A");
  Tick();
  EXPECT_EQ(form->SendText, "  MYCALL RR 599  599  BK ");
  PlayToEnd();
  At(30);
  Tick({0});
  // The blank before the missing exchange stays at the end of the line.
  EXPECT_EQ(LogLine(0), "   1 9:05 AM K1A        599 599 ");
}

// The rows share one log, so the numbers run on from 1 to 3. A line is the number in four places,
// the time, the call padded or cut to ten characters, the reports and the exchange.
TEST_F(TimerTest, LogLineLayout) {
  const struct {
    const char* call;
    std::initializer_list<int> callDraws;
    double secondsAfterStart;
    const char* line;
    // clang-format off
  } cases[] = {
      {"K1A", {}, 30, "   1 9:05 AM K1A        599 599 JP42LR"},
      {"K1ABCDEF123", {}, 30 * 60, "   2 9:35 AM K1ABCDEF12 599 599 JP42LR"},  // cut to 10
      // An evening start: the short time's width follows the locale.
      {"DL1ABC", {2, 1, 0}, 12.5 * 3600, "   3 9:35 PM DL1ABC     599 599 JP42LR"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    TuneIn(1, c.call, c.callDraws);
    form->QsoState = qsAwaitExchange;
    Reply(kLocator);
    At(c.secondsAfterStart);
    // At 12.5 hours the contest would be over and the tick would ask to close the window. Moving
    // the start to one minute before now avoids that, and it must follow At, which reads
    // StartTime.
    if (c.secondsAfterStart > 3600)
      form->StartTime = clock.Now() - 60 / SecsPerDay;  // contest goes on
    Tick({2});
    const int n = form->lbLog->count();
    EXPECT_EQ(LogLine(n - 1), c.line);
    EXPECT_EQ(form->lbLog->currentRow(), n - 1);
  }
}

// The contact count comes from the lines in the log, not from WorkedCalls: nine earlier lines plus
// the new one after 450 seconds give 10 * 3600 / 450 = 80 an hour. The limit includes the hour
// itself, so 59:59 goes on and 60:00 ends the contest.
TEST_F(TimerTest, StatusLineAndContestEnd) {
  // The window has to be visible first, or the later check that it was closed would prove nothing.
  form->show();
  const struct {
    double secondsAfterStart;
    int linesBefore;
    const char* status;
    bool over;
    // clang-format off
  } cases[] = {
      {30, 0, "1 contacts. Rate: 120 contacts / hr. Time remaining: 60 mins.", false},
      {7 * 60 + 30, 9, "10 contacts. Rate: 80 contacts / hr. Time remaining: 53 mins.", false},
      {59 * 60 + 59, 0, "1 contacts. Rate: 1 contacts / hr. Time remaining: 1 mins.", false},
      {10, 2, "3 contacts. Rate: 1080 contacts / hr. Time remaining: 60 mins.", false},
      // Halves go to the even neighbour: 12.5 and 1.5.
      {24 * 60, 4, "5 contacts. Rate: 12 contacts / hr. Time remaining: 36 mins.", false},
      {40 * 60, 0, "1 contacts. Rate: 2 contacts / hr. Time remaining: 20 mins.", false},
      // A clock set back to the start: no division by 0, the rate shows 0.
      {0, 0, "1 contacts. Rate: 0 contacts / hr. Time remaining: 60 mins.", false},
      // Set back before the start: the formulas' negative rate and more than 60 minutes.
      {-120, 0, "1 contacts. Rate: -30 contacts / hr. Time remaining: 62 mins.", false},
      {60 * 60, 0, "1 contacts. Rate: 1 contacts / hr. Time remaining: 0 mins.", true},
      {62 * 60, 3, "4 contacts. Rate: 4 contacts / hr. Time remaining: -2 mins.", true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    form->lbLog->clear();
    for (int i = 0; i < c.linesBefore; ++i) form->lbLog->addItem(QStringLiteral("earlier"));
    form->WorkedCalls.clear();
    // A row that ends the contest stops the timer. Starting it without an argument keeps the long
    // interval from SetUp, so no tick of its own interferes.
    form->Timer->start();
    TuneIn();
    form->QsoState = qsAwaitExchange;
    Reply(kLocator);
    At(c.secondsAfterStart);
    const int dialogs = DialogsSeen();
    // Arranged before the tick because the dialog opens within it, and the tick does not return
    // until it is answered.
    if (c.over) AnswerNextDialog(ClickButton("&No"));
    // The end of the contest is decided before the closing text is chosen, so no draw is made
    // then; otherwise one of five closings is drawn.
    EXPECT_EQ(Tick(c.over ? std::vector<int>{} : std::vector<int>{0}),
              c.over ? std::vector<int>{} : std::vector<int>{5});
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(form->lbLog->count(), c.linesBefore + 1);
    EXPECT_EQ(form->WorkedCalls, std::vector<std::string>{"K1A"});
    EXPECT_EQ(started, !c.over) << "no closing text at the end";
    EXPECT_EQ(form->Timer->isActive(), !c.over);
    // With no closing text started, the state is left as it was.
    EXPECT_EQ(form->QsoState, c.over ? qsAwaitExchange : qsSending);
    EXPECT_EQ(DialogsSeen(), dialogs + (c.over ? 1 : 0)) << "the window was asked to close";
    if (c.over) {
      EXPECT_EQ(LastDialog().text.toStdString(), "Contest over! Save log to file?");
      EXPECT_FALSE(form->isVisible());
      EXPECT_EQ(form->lbLog->count(), c.linesBefore + 1) << "No writes nothing";
      // Shows the window again for the next row, which needs it visible to see it close.
      form->show();
    }
  }
}

// The hour is tested only when a contact is logged. At 75 minutes the station still calls CQ and
// answers, and the timer runs on.
TEST_F(TimerTest, TicksGoOnPastTheHourUntilAContactIsLogged) {
  TuneIn();
  At(75 * 60);
  Tick();
  EXPECT_EQ(form->SendText, kCQ);
  PlayToEnd();
  Reply("K1A");
  Tick();
  PlayToEnd();
  EXPECT_EQ(form->QsoState, qsAwaitExchange);
  EXPECT_TRUE(form->Timer->isActive());
}

// Takes the serial exchange through real ends of text instead of setting the state by hand. Ninety
// seconds after a 9:05 start the log shows 9:06, and draw 4 picks the last closing.
TEST_F(TimerTest, SerialContactThroughTheDevice) {
  TuneIn(0);
  Reply("K1A");
  Tick();
  EXPECT_EQ(form->SendText, kSerialAnswer);
  PlayToEnd();
  Reply("001");
  At(90);
  Tick({4});
  EXPECT_EQ(LogLine(0), "   1 9:06 AM K1A        599 599 001");
  EXPECT_EQ(form->SendText, "RR GL K1A TEST ");
}
}  // namespace
