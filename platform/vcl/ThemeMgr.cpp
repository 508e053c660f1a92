/*
 * Polishes the windows and controls that exist at the time of the call; those created later are
 * not covered.
 */
#include "ThemeMgr.h"

#include <QApplication>
#include <QWidget>

TThemeManager::TThemeManager(QObject* Owner) : QObject(Owner) {}

void TThemeManager::CollectForms() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    window->ensurePolished();
    for (QWidget* control : window->findChildren<QWidget*>()) control->ensurePolished();
  }
}
