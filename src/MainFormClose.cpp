// The close of the window: the question whether to save the log, and the log file.
#include "MainForm.h"

#include "Classes.h"
#include "Dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

// Ends the contest session: sending stops first, and then an empty log, or any answer but Yes,
// leaves without writing. On Yes, SaveLog adds a heading and the status text to the list itself
// and writes the list's lines to a file.
void TMorseMain::FormClose(TCloseAction& /*Action*/) {
  StopSending();
  if (lbLog->count() == 0) return;
  if (MessageDlg("Contest over! Save log to file?", mtConfirmation, TMsgDlgButtons(mbYes) | mbNo,
                 0) != mrYes)
    return;
  SaveLog();
}

void TMorseMain::SaveLog() {
  const TFormatSettings settings = TFormatSettings::FromLocale(QLocale());
  const QStringList header = {windowTitle(), QString(),
                              ToQString("Log for " + OwnCall() + " on " +
                                        FormatDateTime("d mmm yyyy hh:nn", StartTime, settings)),
                              QString()};
  // Inserting at i, counting up from 0, puts the four lines above the first contact in their own
  // order. LogContact numbers by the list's count, so a contact logged after this would get too
  // high a number.
  for (int i = 0; i < header.size(); ++i) lbLog->insertItem(i, header[i]);
  lbLog->addItem(QString());
  lbLog->addItem(ToQString(SimpleText()));

  std::vector<std::string> lines;
  lines.reserve(lbLog->count());
  for (int i = 0; i < lbLog->count(); ++i) lines.push_back(FromQString(lbLog->item(i)->text()));
  // The name takes nothing from the locale.
  const std::string path = ProgramFolder +
                           FormatDateTime("yyyymmddhhnn", StartTime, TFormatSettings::Default()) +
                           ".LOG";
  SaveStringsToFile(lines, path);
}
