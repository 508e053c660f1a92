/*
 * Draws the style's focus frame on top of what Qt has painted, for a focused button and for a
 * focused list with no current line. The focus handlers repaint the list's viewport, since its
 * frame comes and goes with the focus.
 */
#include "StdCtrls.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

void TButton::paintEvent(QPaintEvent* Event) {
  QPushButton::paintEvent(Event);
  if (!hasFocus()) return;
  QStyleOptionButton button;
  initStyleOption(&button);
  QStyleOptionFocusRect focus;
  // Copies only the common part, such as state and palette; the rectangle is replaced next.
  focus.QStyleOption::operator=(button);
  focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
  focus.backgroundColor = palette().color(QPalette::Button);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void TListBox::paintEvent(QPaintEvent* Event) {
  QListWidget::paintEvent(Event);
  if (!hasFocus() || currentIndex().isValid()) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this);
  // A font height of 16 and a margin of 1 give a frame 18 pixels high.
  focus.rect = QRect(0, 0, viewport()->width(), fontMetrics().height() + 2 * margin);
  focus.backgroundColor = palette().color(QPalette::Base);
  QPainter painter(viewport());
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void TListBox::focusInEvent(QFocusEvent* Event) {
  QListWidget::focusInEvent(Event);
  viewport()->update();
}

void TListBox::focusOutEvent(QFocusEvent* Event) {
  QListWidget::focusOutEvent(Event);
  viewport()->update();
}
