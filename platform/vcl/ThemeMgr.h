#pragma once
// Lets the application's windows draw in the desktop's own style. Qt already takes the style
// that the desktop's platform theme names (unless the user chose one with -style or
// QT_STYLE_OVERRIDE), so this only has every window polished with the application's style.
#include <QObject>

class TThemeManager : public QObject {
  Q_OBJECT
 public:
  explicit TThemeManager(QObject* Owner);
  // Takes over every window of the application and its controls.
  void CollectForms();
};
