/*
 * Shows the message boxes through RunBox, which builds a QMessageBox from a button set and returns
 * the result code of the button chosen. MessageDlg picks icon and caption by dialog type, while
 * MessageBox and ShowException pass a single OK. kButtons ties each button id to its label and
 * result, and its order is the order in which the buttons are added.
 */
#include "Dialogs.h"

#include "Forms.h"
#include "SysUtils.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace {
struct Button {
  TMsgDlgBtn id;
  const char* text;
  int result;
};
constexpr Button kButtons[] = {{mbYes, "&Yes", mrYes},
                               {mbNo, "&No", mrNo},
                               {mbOK, "OK", mrOk},
                               {mbCancel, "Cancel", mrCancel}};

QString BoxText(QString t) {
  // Pairs go first: if lone CRs were replaced before them, each CR LF would become two line
  // breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t;
}

int RunBox(QMessageBox::Icon icon, const std::string& caption, const QString& text,
           TMsgDlgButtons buttons) {
  // added.front() below relies on there being at least one button.
  if (buttons.Empty()) buttons = mbOK;
  QMessageBox box;
  box.setIcon(icon);
  box.setWindowTitle(ToQString(caption));
  // Without this Qt guesses the format, and a message that looks like HTML would be rendered as
  // such.
  box.setTextFormat(Qt::PlainText);
  box.setText(BoxText(text));
  box.setWindowModality(Qt::ApplicationModal);

  // ActionRole keeps the buttons in the order added under every desktop's button layout; the
  // roles of Yes and No would let GNOME and KDE layouts put No first.
  std::vector<std::pair<QPushButton*, const Button*>> added;
  auto find = [&added](TMsgDlgBtn id) -> QPushButton* {
    for (auto& [pushButton, button] : added)
      if (button->id == id) return pushButton;
    return nullptr;
  };
  for (const Button& b : kButtons)
    if (buttons.Contains(b.id))
      added.emplace_back(box.addButton(QString::fromLatin1(b.text), QMessageBox::ActionRole), &b);

  // No with Cancel has neither OK nor Yes, so No, the first one added, becomes the default.
  QPushButton* defaultButton = find(mbOK)    ? find(mbOK)
                               : find(mbYes) ? find(mbYes)
                                             : added.front().first;
  QPushButton* escapeButton = find(mbCancel) ? find(mbCancel)
                              : find(mbNo)   ? find(mbNo)
                                             : find(mbOK);
  box.setDefaultButton(defaultButton);
  // A set of Yes alone leaves escapeButton null, and Esc then chooses Yes.
  box.setEscapeButton(escapeButton ? escapeButton : defaultButton);

  // The return value of exec is no use here, because buttons added by text have no standard code;
  // the clicked button is looked up instead.
  box.exec();
  for (auto& [pushButton, button] : added)
    if (box.clickedButton() == pushButton) return button->result;
  return mrCancel;
}
}  // namespace

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
               int /*HelpCtx*/) {
  switch (DlgType) {
    case mtWarning:
      return RunBox(QMessageBox::Warning, "Warning", ToQString(Msg), Buttons);
    case mtError:
      return RunBox(QMessageBox::Critical, "Error", ToQString(Msg), Buttons);
    case mtInformation:
      return RunBox(QMessageBox::Information, "Information", ToQString(Msg), Buttons);
    case mtConfirmation:
      return RunBox(QMessageBox::Question, "Confirm", ToQString(Msg), Buttons);
  }
  // Reached only by a DlgType outside the four enumerators.
  return RunBox(QMessageBox::NoIcon, ApplicationTitle(), ToQString(Msg), Buttons);
}

int MessageBox(const std::string& Text, const std::string& Caption) {
  return RunBox(QMessageBox::NoIcon, Caption.empty() ? ApplicationTitle() : Caption,
                ToQString(Text), mbOK);
}

void ShowException(const std::exception& E) {
  std::string message = E.what();
  // An empty message becomes a single period; it is tested first because back() needs a character.
  if (message.empty() || message.back() != '.') message += '.';
  // The message may name a file, and file names are UTF-8.
  RunBox(QMessageBox::Critical, ApplicationTitle(), QString::fromUtf8(message), mbOK);
}
