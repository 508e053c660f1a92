#include "Stringhl.h"

#include "CallList.h"

TStringHolder::TStringHolder(QObject* Owner) : QObject(Owner) {}

TStringHolder::~TStringHolder() = default;

void TStringHolder::SetStrings(const TStringList& Value) { strings_ = Value; }

void LoadBuiltInCalls(TStringHolder& Holder) {
  // The loader goes through the read side only, as for any stored list property.
  TStringList& list = Holder.Strings();
  list.clear();
  for (const std::string& entry : BuiltInCallSigns()) list.push_back(entry);
}
