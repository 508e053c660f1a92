#include "Spin.h"

#include "Forms.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <climits>

namespace {
bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  lineEdit()->setText(QStringLiteral("0"));
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    update();  // the buttons' enabled state follows the text
    emit Change();
  });
}

std::optional<long long> TSpinEdit::WholeNumber() const {
  const QString text = lineEdit()->text();
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  constexpr long long kSaturated = 10LL * INT_MAX;  // beyond int either way; kept from overflowing
  long long value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = std::min(value * 10 + (c - u'0'), kSaturated);
  }
  return negative ? -value : value;
}

int TSpinEdit::Value() const {
  const std::optional<long long> number = WholeNumber();
  return number && *number >= INT_MIN && *number <= INT_MAX ? static_cast<int>(*number) : minValue_;
}

int TSpinEdit::InRange(long long value) const {
  if (minValue_ != maxValue_) {
    if (value < minValue_) return minValue_;
    if (value > maxValue_) return maxValue_;
  }
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void TSpinEdit::SetValue(int Value) { lineEdit()->setText(QString::number(InRange(Value))); }

void TSpinEdit::stepBy(int steps) {
  SetValue(InRange(static_cast<long long>(Value()) + static_cast<long long>(steps) * increment_));
  selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  if (minValue_ == maxValue_) return StepUpEnabled | StepDownEnabled;
  StepEnabled enabled = StepNone;
  if (Value() < maxValue_) enabled |= StepUpEnabled;
  if (Value() > minValue_) enabled |= StepDownEnabled;
  return enabled;
}

bool TSpinEdit::IsAccepted(QChar c) const {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || locale().decimalPoint().contains(c);
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
  // Pasted text is held to the characters that may be typed; the range is not checked here.
  return std::all_of(input.begin(), input.end(), [this](QChar c) { return IsAccepted(c); })
             ? QValidator::Acceptable
             : QValidator::Invalid;
}

bool TSpinEdit::event(QEvent* event) {
  // Claim Enter before the window's shortcuts and default button see it.
  if (event->type() == QEvent::ShortcutOverride && IsEnter(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QAbstractSpinBox::event(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    MessageBeep();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    event->accept();  // only the arrow keys step
    return;
  }
  const QString text = event->text();
  const bool shortcut =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!shortcut && !text.isEmpty() && text[0].isPrint() &&
      !std::all_of(text.begin(), text.end(), [this](QChar c) { return IsAccepted(c); })) {
    MessageBeep();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // Only leaving the box for another control of the window applies the range; the window
  // losing its activation, or a context menu opening, leaves the text as typed.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  // A number too large for int is still a number: it goes to the nearer end like any other.
  const std::optional<long long> number = WholeNumber();
  if (!number)
    SetValue(minValue_);
  else if (InRange(*number) != *number)
    lineEdit()->setText(QString::number(InRange(*number)));
}

QSize TSpinEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(fontMetrics());
  int widthPx = 0;
  for (int v : {minValue_, maxValue_})
    widthPx = std::max(widthPx, metrics.horizontalAdvance(QString::number(v) + u' '));
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                   QSize(widthPx + 2, lineEdit()->sizeHint().height()), this);
}

QSize TSpinEdit::minimumSizeHint() const { return sizeHint(); }
