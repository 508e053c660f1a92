#pragma once
#include <QObject>
#include <string>
#include <vector>

// An unsorted string list: entries keep the order they were added in, repeats and
// empty strings included.
using TStringList = std::vector<std::string>;

// A non-visual component whose only job is to own one string list, offered as its
// property Strings. Like every component it is destroyed with its owner.
class TStringHolder : public QObject {
  Q_OBJECT

 public:
  explicit TStringHolder(QObject* Owner = nullptr);
  ~TStringHolder() override;

  // Reading gives the owned list itself, never a copy.
  TStringList& Strings() { return strings_; }
  const TStringList& Strings() const { return strings_; }
  // Writing copies the given entries into the owned list; the caller keeps its list.
  void SetStrings(const TStringList& Value);

 private:
  TStringList strings_;
};

// Fills the holder's list in place, as the window does when it is built: empties it through
// Strings() and appends every built-in call-sign entry in order.
void LoadBuiltInCalls(TStringHolder& Holder);
