// Tune: brings in a new simulated station and prepares every text it sends or expects.
#include "MainForm.h"

#include "Spin.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {
const char* const kCQTemplates[7] = {
    "TEST TEST DE %s %s ",
    "CQ TEST CQ TEST %s %s K ",
    "%s %s TEST ",
    "TEST DE %s %s # ",
    "CQ TEST %s ",
    "TEST %s %s TEST ",
    "CQ CQ TEST DE %s %s # ",
};
const char* const kAnswerFirst[7] = {" RR", " TU", " RR", " TU", " RR", "", ""};
const char* const kAnswerLast[7] = {" BK ", " ", " ", " QSL? ", " OK? ", " ", " #"};

// A list whose every entry equals the own call and none can change would draw forever; after
// this many passes the last call drawn stands.
constexpr int kMaxCallDraws = 1000;

std::string FillTemplate(const char* pattern, const std::string& call) {
  std::string text;
  for (const char* c = pattern; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      text += call;
      ++c;
    } else {
      text += *c;
    }
  }
  return text;
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

char RandomChar(IRandom& Random, char Lo, char Hi) {
  return static_cast<char>(Lo + Random.Random(Hi - Lo + 1));
}

void TMorseMain::TuneClick() {
  StopSending();

  Frequency = sePitch->Value() - 49 + rng_.Random(100);

  // The box reads its text unchecked while it is being edited: keep the station at or above
  // the keyer's slowest speed.
  const int speedWpm = std::max(seSpeed->Value(), kMinSpeedWpm + 1);
  const int stationWpm = speedWpm - 1 + rng_.Random(3);
  BuildToneTable();
  DotLength = kDotSamplesAtOneWpm / stationWpm;

  edReply->setFocus();

  const TStringList& calls = strCalls->Strings();
  const std::string ownCall = OwnCall();
  for (int pass = 1;; ++pass) {
    const int i = rng_.Random(static_cast<int>(calls.size()));
    StationCall = calls.empty() ? std::string() : calls[i];
    const int length = static_cast<int>(StationCall.size());
    const auto slash = StationCall.find('/');
    const int slashPos = slash == std::string::npos ? 0 : static_cast<int>(slash) + 1;
    if (slashPos < length - 3)
      for (int pos = length; pos >= length - 2; --pos)
        if (IsUpperLetter(StationCall[pos - 1])) StationCall[pos - 1] = RandomChar(rng_, 'A', 'Z');
    if (!SameText(ownCall, StationCall) || pass == kMaxCallDraws) break;
  }

  CQText = FillTemplate(kCQTemplates[rng_.Random(7)], StationCall);

  const int exchangeKind = cbExchange->currentIndex();
  if (exchangeKind == 0) {
    // Whole ten-second periods since the start, counted in whole milliseconds as the contest
    // clock is; a clock set back counts as the start itself.
    const std::int64_t periods = std::llround((clock_.Now() - StartTime) * MSecsPerDay) / 10000;
    const int n =
        periods <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(periods, INT_MAX - 1001));
    ExchangeText = std::to_string(1001 + rng_.Random(n)).substr(1);
  } else if (exchangeKind == 1) {
    ExchangeText.clear();
    for (auto [lo, hi] :
         {std::pair{'A', 'Z'}, {'A', 'Z'}, {'0', '9'}, {'0', '9'}, {'A', 'Z'}, {'A', 'Z'}})
      ExchangeText += RandomChar(rng_, lo, hi);
  }

  AnswerText = ownCall;

  const int report = rng_.Random(3);
  ReportText = (report == 0 ? " 599 " : " 5NN ") + ExchangeText;
  if (report == 2 && cbExchange->currentIndex() == 0) {
    // The cut numbers: 0 as T, then 9 as N, in the first three characters of the exchange.
    const std::size_t end = std::min<std::size_t>(ReportText.size(), 8);
    for (std::size_t i = 5; i < end; ++i)
      if (ReportText[i] == '0') ReportText[i] = 'T';
    for (std::size_t i = 5; i < end; ++i)
      if (ReportText[i] == '9') ReportText[i] = 'N';
  }

  const int answer = rng_.Random(7);
  AnswerText += kAnswerFirst[answer] + ReportText + ReportText + kAnswerLast[answer];

  QsoState = qsAwaitCall;
  ReplyTimeout = 0;
}
