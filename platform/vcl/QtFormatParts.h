#pragma once
// Splits a Qt date-time format ("h:mm AP", "HH 'h' mm") into fields and literal text, so that
// the short time format can be read for its separator and cut down to hours and minutes.
#include <QString>
#include <vector>

struct TQtFormatPart {
  bool IsField;  // a run of one format letter, or literal text
  QChar Letter;  // the field's letter as written (fields only)
  QString Text;  // the run as written, or the literal text without its quotes
};

std::vector<TQtFormatPart> SplitQtFormat(const QString& Format);
QString JoinQtFormat(const std::vector<TQtFormatPart>& Parts);
