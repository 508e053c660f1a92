#pragma once
// The standard controls where Qt's own need more: a push button and a list box that always show
// the keyboard focus in the desktop's style.
#include <QListWidget>
#include <QPushButton>

// Some styles (Fusion among them) mark a default button and a focused one alike, so that the
// focus on the default button cannot be seen: this one draws the style's focus frame on top.
class TButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* Event) override;
};

// A list box marks the focus on its current line; one with no line shows the style's focus frame
// where the first line would stand.
class TListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
};
