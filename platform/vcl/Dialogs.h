#pragma once
// The message dialogs. Each is a QMessageBox without a parent, centred on the screen and
// application-modal; it runs its own event loop, so timers and posted events go on being
// handled while it is open.
#include <exception>
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// A set of buttons: mbYes | mbNo.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(TMsgDlgBtn button) : bits_(1u << button) {}
  constexpr bool Contains(TMsgDlgBtn button) const { return (bits_ & (1u << button)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TMsgDlgButtons operator|(TMsgDlgButtons other) const {
    return FromBits(bits_ | other.bits_);
  }

 private:
  static constexpr TMsgDlgButtons FromBits(unsigned bits) {
    TMsgDlgButtons set;
    set.bits_ = bits;
    return set;
  }
  unsigned bits_ = 0;
};

constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b) { return TMsgDlgButtons(a) | b; }

// Results: the button chosen.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Captions "Warning", "Error", "Information", "Confirm" with the matching icon. Buttons stand in
// the order Yes, No, OK, Cancel, as "&Yes", "&No", "OK", "Cancel" (Y and N work with or without
// Alt). The default button (Enter) is OK, else Yes; Esc and closing the box choose Cancel, else
// No, else OK. An empty set gives one OK. HelpCtx is accepted and not used.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// A plain box with no icon and one OK button; an empty caption is the application's title.
int MessageBox(const std::string& Text, const std::string& Caption = {});

// The error box for a failed event handler: the message followed by a period unless it ends in
// one, the application's title as caption, the error icon and one OK button. The message is read
// as UTF-8, the encoding of file names, which it may hold; the other boxes take the program's
// Latin-1 strings.
void ShowException(const std::exception& E);
