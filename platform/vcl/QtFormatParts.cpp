/*
 * Breaks a Qt format into a list of parts that can be edited, and builds a format from such a
 * list. Neighbouring literal pieces are merged while splitting, so a caller finds all the text
 * between two fields in one part. Joining quotes each literal afresh, so the result may be spelled
 * differently from the original.
 */
#include "QtFormatParts.h"

namespace {
bool IsFieldLetter(QChar c) {
  static const QString letters = QStringLiteral("dMyhHmszaApPt");
  return letters.contains(c);
}
}  // namespace

std::vector<TQtFormatPart> SplitQtFormat(const QString& Format) {
  std::vector<TQtFormatPart> parts;
  auto literal = [&parts](const QString& text) {
    if (parts.empty() || parts.back().IsField)
      parts.push_back({false, QChar(), text});
    else
      parts.back().Text += text;
  };
  for (qsizetype i = 0; i < Format.size();) {
    const QChar c = Format[i];
    if (c == u'\'') {
      if (i + 1 < Format.size() && Format[i + 1] == u'\'') {  // '' is one quote
        literal(QStringLiteral("'"));
        i += 2;
        continue;
      }
      // An unclosed quote takes the rest of the format; i then lands past the end, which stops the
      // outer loop.
      qsizetype end = i + 1;
      QString text;
      while (end < Format.size()) {
        if (Format[end] == u'\'') {
          if (end + 1 < Format.size() && Format[end + 1] == u'\'') {
            text += u'\'';
            end += 2;
            continue;
          }
          break;
        }
        text += Format[end++];
      }
      literal(text);
      i = end + 1;
    } else if (IsFieldLetter(c)) {
      qsizetype end = i;
      while (end < Format.size() && Format[end] == c) ++end;
      // A run holds one letter only, so "AP" becomes two fields, A and P, which join to "AP"
      // again.
      parts.push_back({true, c, Format.mid(i, end - i)});
      i = end;
    } else {
      literal(QString(c));
      ++i;
    }
  }
  return parts;
}

QString JoinQtFormat(const std::vector<TQtFormatPart>& Parts) {
  QString out;
  for (const TQtFormatPart& p : Parts) {
    if (p.IsField) {
      out += p.Text;
    } else {
      QString quoted = p.Text;
      // Quotes inside a literal are doubled, as the splitter expects: o'clock becomes 'o''clock'.
      quoted.replace(u'\'', QStringLiteral("''"));
      out += u'\'' + quoted + u'\'';
    }
  }
  return out;
}
