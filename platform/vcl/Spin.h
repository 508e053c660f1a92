#pragma once
// A spin box with the whole-number semantics of TSpinEdit: the value is what the text reads as,
// even outside the range, until the focus leaves or a button or arrow key steps it.
#include <QAbstractSpinBox>
#include <optional>

class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // The range. Equal ends (both 0 at first) mean no range, as in TSpinEdit. Changing the range
  // leaves the text as it is; the next step, SetValue or focus loss brings it in.
  int MinValue() const { return minValue_; }
  void SetMinValue(int MinValue) {
    minValue_ = MinValue;
    update();
  }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int MaxValue) {
    maxValue_ = MaxValue;
    update();
  }
  int Increment() const { return increment_; }
  void SetIncrement(int Increment) { increment_ = Increment; }

  // The whole number that the text reads as now, even outside the range; MinValue when the text
  // is no whole number (empty, a lone sign, a decimal separator in it, too large for int).
  int Value() const;
  // Brought into the range at once; raises Change only when the text changes.
  void SetValue(int Value);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The buttons, Up and Down: from the current value by Increment, then brought into the range.
  void stepBy(int steps) override;

 signals:
  // Every change of the text: typing, stepping, SetValue, the correction on leaving.
  void Change();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& pos) const override;

 private:
  // The text as a whole number, saturated far beyond int; none when it is no whole number.
  std::optional<long long> WholeNumber() const;
  int InRange(long long value) const;
  bool IsAccepted(QChar c) const;

  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
};
