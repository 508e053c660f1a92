// The once-a-second tick: judges the reply box, decides what the station sends next, logs
// contacts and keeps the contest clock.
#include "MainForm.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>

void TMorseMain::RemoveFirstQuestionMark() {
  std::string reply = ReplyText();
  // The reply must hold a '?', as TimerTimer checks beforehand: with none, find returns npos and
  // erase throws std::out_of_range.
  reply.erase(reply.find('?'), 1);
  edReply->setText(ToQString(reply));
  edReply->deselect();
  edReply->setCursorPosition(static_cast<int>(reply.size()));
}

void TMorseMain::TimerTimer() {
  auto contains = [this](char c) { return ReplyText().find(c) != std::string::npos; };
  auto send = [this](std::string text, std::uint8_t state) {
    SendText = std::move(text);
    QsoState = state;
    SendPos = 1;
    StartSending();
  };

  if (QsoState == qsAwaitCall) {
    if (SameText(ReplyText(), StationCall)) {
      edReply->clear();
      if (std::find(WorkedCalls.begin(), WorkedCalls.end(), StationCall) != WorkedCalls.end())
        send("  " + OwnCall() + " SRI OM QSO BEFORE GL   " + CQText, qsSending);
      else
        send("  " + AnswerText, qsAnswering);
    } else if (contains('?')) {
      RemoveFirstQuestionMark();
      StopSending();
      send(rng_.Random(2) == 0 ? "  " + StationCall + " "
                               : "  " + StationCall + " " + StationCall + " ",
           qsSending);
    } else if (ReplyTimeout == 0) {
      if (ReplyText().empty())
        send(CQText, qsSending);
      else
        send(rng_.Random(3) < 2 ? CQText : std::string("? "), qsSending);
    }
  } else if (QsoState == qsAwaitExchange) {
    if (SameText(ReplyText(), ExchangeText)) {
      LogContact();
    } else if (contains('?')) {
      RemoveFirstQuestionMark();
      StopSending();
      send(ReportText + " ", qsAnswering);
    } else if (ReplyText().size() == ExchangeText.size()) {
      if (cbExchange->currentIndex() == 1)
        send("  LOC IS " + ExchangeText + " " + ExchangeText + " QSL? ", qsAnswering);
      else
        send("  NUM IS " + ExchangeText + " " + ExchangeText + "  QSL? ", qsAnswering);
    } else if (ReplyTimeout == 0) {
      if (rng_.Random(3) == 0)
        send(CQText, qsSending);
      else
        send(ReportText + " " + ReportText + " ", qsAnswering);
    }
  }

  if (ReplyTimeout > 0) --ReplyTimeout;
}

void TMorseMain::LogContact() {
  edReply->clear();
  const TDateTime now = clock_.Now();
  // Both times are whole milliseconds; their difference in days is not exact in floating point
  // (an hour may come out a hair short of 60 minutes), so the clock counts in milliseconds.
  const std::int64_t elapsedMs = std::llround((now - StartTime) * MSecsPerDay);
  const std::int64_t minutesRemaining = 60 - elapsedMs / 60000;
  const int n = lbLog->count() + 1;

  lbLog->addItem(ToQString(PadLeft(std::to_string(n), 4) + " " + ShortTimeString(now, QLocale()) +
                           " " + PadRight(StationCall, 10) + " 599 599 " + ExchangeText));
  QListWidgetItem* line = lbLog->item(n - 1);
  lbLog->selectionModel()->setCurrentIndex(lbLog->indexFromItem(line),
                                           QItemSelectionModel::NoUpdate);
  lbLog->scrollToItem(line);

  // n / E / 24 with E in days, as one division of whole numbers so that a half stays a half
  // and rounds to even. A clock set back to the start shows a rate of 0 rather than divide by 0.
  const std::int64_t rate = elapsedMs != 0 ? static_cast<std::int64_t>(std::nearbyint(
                                                 n * 3600000.0 / static_cast<double>(elapsedMs)))
                                           : 0;
  SetSimpleText(std::to_string(n) + " contacts. Rate: " + std::to_string(rate) +
                " contacts / hr. Time remaining: " + std::to_string(minutesRemaining) + " mins.");
  WorkedCalls.push_back(StationCall);

  if (minutesRemaining <= 0) {
    Timer->stop();
    close();
    return;
  }
  static const char* const kPrefixes[5] = {"TU GL CQ TEST DE ", "RR TU ", "QSL TU ",
                                           "RR 73 GL CQ TEST ", "RR GL "};
  const int closing = rng_.Random(5);
  std::string text = kPrefixes[closing];
  switch (closing) {
    case 1:
      text += CQText;
      break;
    case 4:
      text += StationCall + " TEST ";
      break;
    default:
      text += StationCall + " ";
  }
  SendText = text;
  SendPos = 1;
  QsoState = qsSending;
  StartSending();
}
